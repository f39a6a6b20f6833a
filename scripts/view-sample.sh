#!/bin/sh
# Builds hytra and opens hytra's own manual, docs/hytra.guide, in the viewer.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target hytra
# The working copy TMPGUIDE is written to the current directory.
mkdir -p "$root/build/sample"
cd "$root/build/sample"
exec "$root/build/hytra" "$root/docs/hytra.guide"
