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
if [ "$checked" -lt 100 ]; then
  echo "only $checked files found under $source_dir"
  exit 1
fi
[ $status -eq 0 ] && echo "$checked files: every include between folders follows the layers; only platform/ calls the system"
exit $status
