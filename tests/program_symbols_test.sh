#!/bin/sh
# A program carries no code of the libraries it must not link: no global
# function or variable that one of them defines is defined in the program.
#
#   program_symbols_test.sh "LIBRARY..." PROGRAM...
#
# The door library's own entry points must be among the symbols read from
# the libraries, so the check cannot pass on an empty list.
set -eu
libraries=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The global functions and data (text, data, bss, read-only) an object file,
# archive or program defines, demangled, one a line.
defined() {
  nm -C --defined-only "$1" | awk '$2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}

for library in $libraries; do
  defined "$library"
done | sort -u > "$work/forbidden"

for name in 'StartUp()' 'KeyBrd(int, int, int, int, int, int, int)' 'ErrorTrap(int)' 'Session'; do
  if ! grep -qxF "$name" "$work/forbidden"; then
    echo "the libraries do not define $name: the symbol list was not read"
    exit 1
  fi
done

status=0
for program in "$@"; do
  defined "$program" | sort -u > "$work/program"
  comm -12 "$work/forbidden" "$work/program" > "$work/both"
  if [ -s "$work/both" ]; then
    echo "$(basename "$program") contains $(wc -l < "$work/both") symbols of $libraries, among them:"
    head -n 20 "$work/both"
    status=1
  else
    echo "$(basename "$program"): none of the $(wc -l < "$work/forbidden") symbols of the door's libraries"
  fi
done
exit $status
