#!/bin/sh
# Every include between folders follows the layers of CMakeLists.txt: a
# file includes headers of its own folder and of the layers its folder may
# use, never one above or beside it. (The layer checks of the build catch
# a call that crosses a layer; this catches an include that only uses a
# type or an inline function.) And only platform/ includes the system's
# interfaces.
#
#   layer_includes_test.sh SOURCE_DIR
set -eu
source_dir=$1

# The folders a folder's files may include besides their own; "*" for any.
# screens/ holds no code: its one header, the screens' names, is made from
# the screen sources at build time.
may_use() {
  case $1 in
    platform) echo "" ;;
    formats) echo "platform" ;;
    door) echo "screens formats platform" ;;
    league) echo "door net screens formats platform" ;;
    game) echo "league door net screens formats platform" ;;
    console) echo "formats platform" ;;
    setup) echo "console net screens formats platform" ;;
    editor) echo "console screens formats platform" ;;
    net) echo "formats platform" ;;
    web) echo "net formats platform" ;;
    tools) echo "console formats platform" ;;
    tests | bench) echo "*" ;;
    *) echo "unknown" ;;
  esac
}

status=0
checked=0
for folder in platform formats door league game console setup editor net web tools tests bench; do
  [ -d "$source_dir/$folder" ] || continue
  allowed=$(may_use "$folder")
  for file in "$source_dir/$folder"/*.cc "$source_dir/$folder"/*.h; do
    [ -f "$file" ] || continue
    checked=$((checked + 1))
    for included in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"/]*\)\/.*/\1/p' "$file" | sort -u); do
      [ "$included" = "$folder" ] && continue
      [ "$allowed" = "*" ] && continue
      case " $allowed " in
        *" $included "*) ;;
        *)
          echo "$folder/$(basename "$file") includes $included/: $folder may use only: ${allowed:-nothing}"
          status=1
          ;;
      esac
    done
  done
done
# Only the platform layer calls the operating system: no other program
# code includes a system interface header (tests may, to drive the real
# programs).
for folder in formats door league game console setup editor net web tools; do
  [ -d "$source_dir/$folder" ] || continue
  for file in "$source_dir/$folder"/*.cc "$source_dir/$folder"/*.h; do
    [ -f "$file" ] || continue
    case $(basename "$file") in
      *_test.cc | test_*.h | *_fixture.h | *_test_support.h | key_script.h) continue ;;
    esac
    for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file"); do
      case $header in
        unistd.h | fcntl.h | termios.h | poll.h | signal.h | pty.h | dirent.h | sys/* | netinet/* | arpa/* | netdb.h)
          echo "$folder/$(basename "$file") includes <$header>: only platform/ calls the operating system"
          status=1
          ;;
      esac
    done
  done
done
# Inside a folder, its parts stand in an order too: a part (name.h with
# name.cc) uses another when either of its files includes the other's
# header, and no part uses, through any chain, a part that uses it. A
# circle means neither can be read, tested or changed without the other.
# Prints each circle of DIR's parts (whose includes name FOLDER/) on a line.
circles_in() {
  dir=$1 folder=$2
  for file in "$dir"/*.cc "$dir"/*.h; do
    [ -f "$file" ] || continue
    name=$(basename "$file")
    case $name in
      *_test.cc | test_*.h | *_fixture.h | *_test_support.h | key_script.h) continue ;;
    esac
    part=${name%.*}
    # Every part stands in the order, even one that uses nothing.
    echo "$part $part"
    sed -n "s/^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$folder\/\([^\"/]*\)\.h\".*/\1/p" "$file" |
      while read -r used; do
        [ "$used" = "$part" ] || echo "$part $used"
      done
  done | tsort 2>&1 >/dev/null | awk '
    /input contains a loop/ { if (loop != "") print loop; loop = ""; next }
    /^tsort: / { sub(/^tsort: /, ""); loop = loop == "" ? $0 : loop " -> " $0 }
    END { if (loop != "") print loop }'
}

# The check itself must see a circle where there is one.
planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
printf '#include "x/b.h"\n' >"$planted/a.cc"
printf '#include "x/c.h"\n' >"$planted/b.h"
printf '#include "x/a.h"\n' >"$planted/c.cc"
printf '#include "x/a.h"\n' >"$planted/d.cc"
if [ "$(circles_in "$planted" x)" != "a -> b -> c" ]; then
  echo "the circle check misses the planted circle a -> b -> c: got '$(circles_in "$planted" x)'"
  exit 1
fi

for folder in platform formats door league game console setup editor net web tools; do
  [ -d "$source_dir/$folder" ] || continue
  circles_in "$source_dir/$folder" "$folder" | while read -r circle; do
    echo "$folder/: its parts include each other in a circle: $circle"
  done | grep . && status=1
done
if [ "$checked" -lt 100 ]; then
  echo "only $checked files found under $source_dir"
  exit 1
fi
[ $status -eq 0 ] && echo "$checked files: every include between folders follows the layers, no folder's parts include each other in a circle, only platform/ calls the system"
exit $status
