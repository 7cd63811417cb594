#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages).
set -euo pipefail
pkgs=(cmake g++ make pkgconf libgtest-dev libgmock-dev libtelnet-dev libsodium-dev faketime socat inetutils-telnet groff-base dpkg-dev file lintian binkd
  chromium python3-html5lib tidy)
missing=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y "${missing[@]}" || { $sudo apt-get update && $sudo apt-get install -y "${missing[@]}"; }
fi
