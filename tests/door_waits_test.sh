#!/bin/sh
# The visit waits for input in one place: the caller's line's wait
# (WaitForInputOrLoss, door/caller_line.cc), which returns at once for a
# caller who has gone and whose loss is not yet acted on. No other code of
# the door, the league or the game calls the waiter's Wait itself (its
# Sleep, a pause that input does not cut short, stays free to use).
#
#   door_waits_test.sh SOURCE_DIR
set -eu
source_dir=$1
status=0
found=0
for file in "$source_dir"/door/*.cc "$source_dir"/league/*.cc "$source_dir"/game/*.cc; do
  case $(basename "$file") in *_test.cc) continue ;; esac
  if grep -n 'waiter->Wait(' "$file" >/dev/null; then
    if [ "$file" = "$source_dir/door/caller_line.cc" ]; then
      found=1
    else
      grep -n 'waiter->Wait(' "$file" | sed "s|^|$(basename "$file"):|"
      echo "  waits for input without looking at the caller's line: call WaitForInputOrLoss"
      status=1
    fi
  fi
done
if [ $found -eq 0 ]; then
  echo "door/caller_line.cc waits nowhere: the check reads the wrong files"
  exit 1
fi
[ $status -eq 0 ] && echo "the visit waits for input only through the caller's line"
exit $status
