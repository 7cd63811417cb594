#!/bin/sh
# Every span is measured on the clock that never jumps: the programs read
# the system's clocks in platform/clock.cc alone, and read the local time
# of day (which daylight saving and the sysop move) only where it is shown
# or stored. A place that needs a span uses platform::Stopwatch or
# platform::Deadline; a new place that shows or stores the time of day is
# added below with what it does with it.
#
#   clock_reads_test.sh SOURCE_DIR
set -eu
source_dir=$1

# The files that read the time of day, and what for.
time_of_day_readers="
platform/clock.cc       the clock itself: a date and a time of day of one moment
door/start_up.cc        the log-in line's time
door/utilities.cc       the times the log, the notes and the failure report give (TimeOfDay)
door/time_budget.cc     where the visit's time starts and, in multi-node operation, the midnight it ends before
formats/hands_record.cc part of the month's shuffle seed
net/net_spool.cc        the times the network's log gives, and the least sequence number of a packet made now
"

# The files besides platform/clock.cc that read a system clock themselves,
# and what for.
system_clock_readers="
platform/posix_file_system.cc  the age of a temporary file, against its time stamp on the system's calendar clock
"

listed() {
  echo "$2" | awk -v f="$1" '$1 == f { found = 1 } END { exit !found }'
}

status=0
checked=0
for folder in platform formats door league game console setup editor net tools; do
  [ -d "$source_dir/$folder" ] || continue
  for file in "$source_dir/$folder"/*.cc "$source_dir/$folder"/*.h; do
    [ -f "$file" ] || continue
    case $(basename "$file") in
      *_test.cc | test_*.h | *_fixture.h | *_test_support.h | key_script.h) continue ;;
    esac
    name="$folder/$(basename "$file")"
    checked=$((checked + 1))
    if [ "$name" != platform/clock.cc ] && ! listed "$name" "$system_clock_readers" &&
      grep -nE 'clock_gettime|gettimeofday|steady_clock|system_clock|high_resolution_clock|localtime|CLOCK_[A-Z]|[^_[:alnum:]]time\((nullptr|NULL|0)\)' "$file" >/dev/null; then
      echo "$name reads a system clock: read the time through platform/clock.h"
      status=1
    fi
    case $name in
      platform/clock.h) continue ;;  # declares the reading
    esac
    if grep -nE 'SecondsSinceMidnight\(\)|ReadClock\(' "$file" >/dev/null && ! listed "$name" "$time_of_day_readers"; then
      echo "$name reads the local time of day:"
      grep -nE 'SecondsSinceMidnight\(\)|ReadClock\(' "$file" | sed 's/^/  /'
      echo "  a span is measured with platform::Stopwatch or platform::Deadline; a time of day that is"
      echo "  shown or stored is listed in tests/clock_reads_test.sh with what it is for"
      status=1
    fi
  done
done
if [ "$checked" -lt 100 ]; then
  echo "only $checked files found under $source_dir"
  exit 1
fi
if ! grep -q 'SecondsSinceMidnight()' "$source_dir/platform/clock.cc"; then
  echo "platform/clock.cc reads no time of day: the scan looks for the wrong name"
  exit 1
fi
[ $status -eq 0 ] && echo "$checked files: the system's clocks are read in platform/clock.cc; the time of day only where it is shown or stored"
exit $status
