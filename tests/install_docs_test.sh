#!/bin/sh
# The manual pages, the reference for the programs' words and variables,
# cover every command-line word the door lists on its help screen (screen
# 10, `quintara ?`) and every environment variable the programs read; the
# guides point there rather than keep a copy of the tables.
# Usage: install_docs_test.sh SOURCE_DIR
set -u
src=$1
failed=0
missing() {
  echo "MISSING: $*"
  failed=1
}

words=$(grep -o '{F 14}[^{]*{P' "$src/screens/010.scr" | sed 's/^{F 14}//; s/{P$//')
[ -n "$words" ] || { echo "FAIL: no words found on screen 10: update this test"; exit 1; }
variables=$(grep -rhoE --include='*.cc' --exclude='*_test.cc' '(GetEnv|EnvVar)\("[A-Z_]+"\)' \
  "$src/platform" "$src/door" "$src/game" "$src/league" "$src/setup" "$src/editor" |
  sed -E 's/.*\("([A-Z_]+)"\)/\1/' | sort -u)
[ -n "$variables" ] || { echo "FAIL: no environment variables found in the sources: update this test"; exit 1; }

# The pages as a reader sees them: each word and variable is the tag of an
# entry of its own, at the start of a line.
render() { LC_ALL=C.UTF-8 MANWIDTH=80 groff -man -Tutf8 -P-c -P-b -P-u "$1" 2>/dev/null; }
door_page=$(render "$src/man/quintara.6")
for word in $words; do
  printf '%s\n' "$door_page" | grep -qE "^ {7}$(printf '%s' "$word" | sed 's/[?]/[?]/g')( |$)" ||
    missing "the word $word in quintara(6)"
done
for variable in $variables; do
  for page in quintara.6 zv_setup.8 zv_edit.8; do
    render "$src/man/$page" | grep -qw "$variable" || missing "$variable in $page"
  done
  printf '%s\n' "$door_page" | grep -qE "^ {7}$variable$" || missing "an entry for $variable in quintara(6)"
done
[ "$failed" -eq 0 ] && echo "ok: words $(echo $words), variables $(echo $variables)"
exit "$failed"
