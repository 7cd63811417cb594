#!/bin/sh
# Every program that runs guarded file operations carries the door's error
# handler: the handler installs itself for them when its object file is
# linked (door/error_trap.cc), and a program without it would throw a failed
# operation on instead of reporting it. A program defines the one when it
# defines HandleGuardedFailure, the other when it defines ErrorTrap.
# Benchmarks are left out: they time the paths that succeed, and a failed
# operation rightly ends one with the operation's own error.
#
#   guarded_handler_test.sh BIN_DIR
set -eu
bin_dir=$1

defines() {
  nm -C --defined-only "$1" 2>/dev/null | awk '$2 == "T" { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' |
    grep -qxF "$2"
}

status=0
guarded=0
for program in "$bin_dir"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  case $(basename "$program") in *_perftest) continue ;; esac
  head -c 4 "$program" | grep -q 'ELF' || continue
  defines "$program" 'HandleGuardedFailure(platform::RunTimeError const&)' || continue
  guarded=$((guarded + 1))
  if ! defines "$program" 'ErrorTrap(int)'; then
    echo "$(basename "$program") runs guarded operations without the error handler"
    status=1
  fi
done
# The door itself guards its file operations: a count of none means the
# symbols were not read.
if ! defines "$bin_dir/quintara" 'HandleGuardedFailure(platform::RunTimeError const&)'; then
  echo "quintara defines no HandleGuardedFailure: the symbols were not read"
  exit 1
fi
[ $status -eq 0 ] && echo "$guarded programs run guarded operations, each with the error handler"
exit $status
