#!/bin/sh
# Installs a build into a fresh prefix, builds the example host on its own
# against that installed tree (find_package(hytra), from a copy of
# examples/host/ outside the source tree) and runs host_test.sh on it with
# the installed manual.
#
# Usage: host_install_test.sh CMAKE BUILD-DIR SOURCE-DIR GENERATOR CXX VERSION LIBDIR
set -u
cmake=${1:?usage: host_install_test.sh CMAKE BUILD-DIR SOURCE-DIR GENERATOR CXX VERSION LIBDIR}
build=${2:?}
source=${3:?}
generator=${4:?}
cxx=${5:?}
version=${6:?}
libdir=${7:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr
tests=$(cd "$(dirname "$0")" && pwd)
. "$tests/checks.sh"

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL - cmake --install"; exit 1; }
for lib in text toolkit terminal guide viewer driver; do
  check "$libdir/libhytra_$lib.a is installed" test -s "$prefix/$libdir/libhytra_$lib.a"
done
check "the public header hytra/hytra.h" test -s "$prefix/include/hytra/hytra.h"
check "the public header hytra/document.h" test -s "$prefix/include/hytra/document.h"
check "the toolkit's headers" test -s "$prefix/include/hytra/toolkit/terminal/terminal_backend.h"
check "no header of the document layer" test ! -e "$prefix/include/hytra/guide"
check "no header of the viewer's own" test ! -e "$prefix/include/hytra/viewer"
check "hytraConfig.cmake" test -s "$prefix/$libdir/cmake/hytra/hytraConfig.cmake"
check "the package's version is $version" \
  grep -qF "set(PACKAGE_VERSION \"$version\")" "$prefix/$libdir/cmake/hytra/hytraConfigVersion.cmake"

mkdir "$tmp/src"
cp "$source/examples/host/CMakeLists.txt" "$source/examples/host/host.cpp" "$tmp/src/"
if ! "$cmake" -S "$tmp/src" -B "$tmp/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$tmp/configure.log" 2>&1; then
  cat "$tmp/configure.log"
  echo "FAIL - configuring the host against the installed tree"
  exit 1
fi
if ! "$cmake" --build "$tmp/build" >"$tmp/build.log" 2>&1; then
  cat "$tmp/build.log"
  echo "FAIL - building the host against the installed tree"
  exit 1
fi
commands=$tmp/build/compile_commands.json
check "the host's headers come from the installed tree" grep -qF -- "$prefix/include" "$commands"
check "and from neither the source nor the build tree" \
  sh -c '! grep -qF -e "$1/" -e "$2/" "$3"' sh "$source" "$build" "$commands"
sh "$tests/host_test.sh" "$tmp/build/host" "$prefix/share/doc/hytra/hytra.guide" ||
  failures=$((failures + 1))
checks_passed
