#!/bin/sh
# Every command line the README, the guides (docs/*.md) and the manual pages
# show, run as written
# after the README's install: each finds the program it names and the
# program runs (it may then stop for want of a caller, a drop file or a
# terminal, as the example's set-up would give it), and every path to an
# installed program that a host's configuration example names exists.
#
# The README's install (`cmake --install build`, prefix /usr/local) and the
# Debian package's (/usr) are staged under one directory; the examples'
# places are mapped into it: /usr/bin and /usr/local/bin to the staged
# programs, /srv/bbs/doors/quintara to a game directory made with the
# installed quintara-newgame, /var/www to a directory beside it (none made),
# /path/to/quintara to the source tree and its build.
# Usage: documented_commands_test.sh BUILD_DIR SOURCE_DIR CMAKE_COMMAND
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
cmake=$3
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

scratch=$(mktemp -d /tmp/quintara_doc_commands.XXXXXX) || exit 1
trap 'rm -rf "$scratch"' EXIT
stage=$scratch/stage
for prefix in /usr /usr/local; do
  DESTDIR=$stage "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; echo "FAIL: the install into $prefix"; exit 1; }
done

# The code blocks of the README and the guides (lines indented by four or
# more blanks, or fenced) and
# the .nf blocks of the manual pages, one command line each.
blocks() {
  for page in "$src/README.md" "$src"/docs/*.md; do
    [ -f "$page" ] || continue
    awk '/^```/{fence=!fence; next} fence || /^    +[^ -]/{sub(/^ +/, ""); print}' "$page"
  done
  for page in "$src"/man/*.[1-8]; do
    awk '/^\.nf/{p=1; next} /^\.fi/{p=0} p' "$page" | sed 's/\\-/-/g; s/\\e/\\/g'
  done
}

# The command a line runs: a crontab's five time fields, binkd's `exec "..."`
# and a `/bin/sh -c '...'` wrapper are taken off; what is left is run by sh.
command_of() {
  printf '%s\n' "$1" | sed -E \
    -e 's/^([0-9*,\/-]+ +){5}//' \
    -e 's/^exec "([^"]*)".*/\1/' \
    -e "s/^(\\/bin\\/)?sh -c '(.*)'\$/\\2/" \
    -e 's/ +# .*$//'
}

# Whether a command starts one of the project's programs.
runs_ours() {
  printf '%s\n' "$1" | grep -qE "(^|&& |exec |; )([A-Z_]+=[^ ]+ )*([^ ]*/)?(quintara|zv_setup|zv_edit|zv_net|quintara-web|quintara-newgame)( |\$)"
}

# A fresh game directory as quintara-newgame makes it, with the demo site's
# configuration and drop file, under a scratch directory of its own.
fresh_game() {
  game=$1/doors/quintara
  mkdir -p "$1/doors"
  "$stage/usr/bin/quintara-newgame" "$game" </dev/null >/dev/null 2>&1
  cp "$src/demo/QUINTARA.CFG" "$src/demo/DOORINFO.DAT" "$src/demo/DOOR.SYS" "$game/"
}

map_places() {
  printf '%s\n' "$1" | sed \
    -e "s|/srv/bbs/doors/quintara|$2/doors/quintara|g" \
    -e "s|/var/www/|$2/www/|g" \
    -e "s|/tmp/quintara-demo.XXXXXX|$2/doors/quintara|g" \
    -e "s|/usr/local/bin/|$stage/usr/local/bin/|g" \
    -e "s|/usr/bin/|$stage/usr/bin/|g" \
    -e "s|/path/to/quintara/build/|$build/|g" \
    -e "s|/path/to/quintara|$src|g"
}

count=0
blocks | sort -u >"$scratch/lines"
while IFS= read -r line; do
  cmd=$(command_of "$line")
  runs_ours "$cmd" || continue
  case "$cmd" in
    *cmake*) continue ;;  # the install itself, done above
  esac
  count=$((count + 1))
  dir=$scratch/run$count
  mkdir -p "$dir"
  # A command that makes the game directory itself gets none made for it.
  case "$cmd" in
    *quintara-newgame* | mkdir*) mkdir -p "$dir/doors" ;;
    *) fresh_game "$dir" ;;
  esac
  mapped=$(map_places "$cmd" "$dir")
  # A line without a cd of its own is run in the game directory, where the
  # README's text has the sysop standing.
  here=$dir
  [ -d "$dir/doors/quintara" ] && here=$dir/doors/quintara
  (
    cd "$here" || exit 125
    PATH=$stage/usr/local/bin:/usr/bin:/bin
    export PATH
    unset QUINTARA_CONSOLE QUINTARA_COMDEV
    exec timeout 5 sh -c "$mapped" </dev/null >"$dir/out" 2>"$dir/err"
  )
  # A program still running after the time given (a door on a serial line,
  # waiting for its caller) was found and started: that is all that counts.
  status=$?
  if [ "$status" -eq 126 ] || [ "$status" -eq 127 ] ||
    grep -qE "(not found|No such file or directory|can't cd|Permission denied)\$" "$dir/err"; then
    fail "status $status: $line"
    sed 's/^/    /' "$dir/err" | head -5
  fi
done <"$scratch/lines"
[ "$count" -gt 10 ] || fail "only $count command lines found in the README, the guides and the manual pages: update this test"

# Paths to the programs that hosts' configuration examples name.
dir=$scratch/paths
fresh_game "$dir"
for path in $(blocks | grep -oE '(/usr(/local)?/bin|/srv/bbs/doors/quintara)/(quintara|zv_setup|zv_edit|zv_net|quintara-web|quintara-newgame)\b' | sort -u); do
  mapped=$(map_places "$path" "$dir")
  [ -x "$mapped" ] || fail "$path is named as a program but is none after the install"
done

[ "$failed" -eq 0 ] && echo "ok: $count command lines run"
exit "$failed"
