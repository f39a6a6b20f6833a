#!/bin/sh
# Installs a build into a fresh prefix and runs what was installed: the
# program's --version, and its --print on the installed manual; the man
# page must be there too.
#
# Usage: install_test.sh CMAKE BUILD-DIR VERSION
set -u
cmake=${1:?usage: install_test.sh CMAKE BUILD-DIR VERSION}
build=${2:?}
version=${3:?}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
. "$(dirname "$0")/checks.sh"

"$cmake" --install "$build" --prefix "$prefix/usr" >/dev/null || { echo "FAIL - cmake --install"; exit 1; }
check "bin/hytra is a program" test -x "$prefix/usr/bin/hytra"
check "the man page is in share/man/man1" test -s "$prefix/usr/share/man/man1/hytra.1"
check "the manual is in share/doc/hytra" test -s "$prefix/usr/share/doc/hytra/hytra.guide"
check "--version" test "$("$prefix/usr/bin/hytra" --version)" = "hytra $version"

# --print writes TMPGUIDE into the current directory.
mkdir "$prefix/work"
printed=$(cd "$prefix/work" && "$prefix/usr/bin/hytra" --print main "$prefix/usr/share/doc/hytra/hytra.guide")
check "--print on the installed manual" test $? = 0
check "--print shows the manual's first topic" sh -c 'printf "%s\n" "$1" | grep -q "viewer for AmigaGuide documents"' sh "$printed"
check "--print shows its links" sh -c 'printf "%s\n" "$1" | grep -q "Starting hytra"' sh "$printed"
checks_passed
