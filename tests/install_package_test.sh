#!/bin/sh
# The Debian package, built from the build tree as the README says: it holds
# exactly what `cmake --install` puts under /usr (the programs, the manual
# pages, the data a game directory is made from), names its version and the
# libraries it needs, and lintian finds no error or warning in it.
# Usage: install_package_test.sh BUILD_DIR CPACK CMAKE
set -u
build=$1 cpack=$2 cmake=$3

fail() {
  echo "FAIL: $*"
  exit 1
}
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/setup-machine.sh installs it)"
done

out=$(mktemp -d /tmp/quintara_package_XXXXXX) || fail "no temporary directory"
trap 'rm -rf "$out"' EXIT

(cd "$build" && "$cpack" -G DEB -B "$out/package") >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  fail "cpack -G DEB failed"
}
set -- "$out"/package/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
deb=$1
echo "== $deb"
dpkg-deb --info "$deb" || fail "dpkg-deb cannot read the package"
echo "== contents"
dpkg-deb --contents "$deb" || fail "dpkg-deb cannot list the package"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quintara ] || fail "Package is '$(field Package)'"
version=$(field Version)
[ -n "$version" ] || fail "no Version"
case "$deb" in */quintara_"$version"_*.deb) ;; *) fail "file name $deb does not carry version $version" ;; esac
changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/quintara/changelog.gz | gzip -dc | head -n 1)
case "$changelog" in "quintara ($version) "*) ;; *) fail "the changelog's entry is not version $version: $changelog" ;; esac
case "$(field Depends)" in *libc6*) ;; *) fail "Depends does not name the C library: '$(field Depends)'" ;; esac

# The package's files are the installation's files.
DESTDIR="$out/stage" "$cmake" --install "$build" --prefix /usr >"$out/install.log" 2>&1 || {
  cat "$out/install.log"
  fail "cmake --install failed"
}
(cd "$out/stage" && find . -type f | sort) >"$out/installed"
dpkg-deb --contents "$deb" | awk '$1 ~ /^-/ { print $6 }' | sort >"$out/packaged"
diff "$out/installed" "$out/packaged" || fail "the package's files differ from the installation's (< installed, > packaged)"
for path in usr/bin/quintara usr/bin/zv_setup usr/bin/zv_edit usr/bin/zv_net usr/bin/quintara-web usr/bin/quintara-newgame \
  usr/share/quintara/QUINTARA.SLB usr/share/quintara/QUINTARA.ANS usr/share/quintara/QUINTARA.ASC \
  usr/share/quintara/DOORINFO.DAT usr/share/man/man6/quintara.6.gz usr/share/man/man8/zv_setup.8.gz \
  usr/share/man/man8/zv_edit.8.gz usr/share/man/man8/zv_net.8.gz usr/share/man/man8/quintara-web.8.gz \
  usr/share/man/man8/quintara-newgame.8.gz \
  usr/share/doc/quintara/copyright usr/share/doc/quintara/changelog.gz; do
  grep -qx "./$path" "$out/packaged" || fail "the package lacks /$path"
done

echo "== lintian"
lintian "$deb" >"$out/lintian.log" 2>"$out/lintian.err"
status=$?
cat "$out/lintian.log"
grep -v "running with root privileges is not recommended" "$out/lintian.err"
[ "$status" -eq 0 ] || fail "lintian ended with status $status"
if grep -Eq '^(E|W): ' "$out/lintian.log"; then
  fail "lintian reports errors or warnings"
fi
echo "ok"
