#!/bin/sh
# Installs the Debian packages that building and testing hytra need, when
# they are missing. Runs apt-get as root, or through sudo.
set -e
# libarchive-dev reads archives; libarchive-tools (bsdtar) and jlha-utils
# (lha) make the archives that the tests and benchmarks read.
packages="g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev googletest libbenchmark-dev tmux mandoc clang libclang-rt-14-dev libarchive-dev libarchive-tools jlha-utils"
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then as_root=""; else as_root="sudo"; fi
echo "Installing:$missing"
$as_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq $missing
