#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer (in build-fuzz/) and runs
# each for a while, all at once, from its seeds in fuzz/seeds/ and, for the
# document targets, the real documents of the corpus when one is there
# ($HYTRA_CORPUS, ../shared/corpus beside the repository, or
# /work/shared/corpus). Exits 1 when a target finds a crash or a broken
# invariant; the input is then in build-fuzz/findings/TARGET/, to be fixed
# and saved in tests/data/fuzz/TARGET/, which the test suite replays.
#
# Usage: fuzz.sh [SECONDS]   (20 by default, for each target)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build="$root/build-fuzz"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ is not installed; no fuzzing" >&2
  exit 1
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHYTRA_FUZZ=ON -DHYTRA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_words fuzz_document fuzz_topics fuzz_keys \
  fuzz_links fuzz_layout fuzz_paths fuzz_archive

corpus=""
for dir in "${HYTRA_CORPUS:-}" "$root/../shared/corpus" /work/shared/corpus; do
  if [ -n "$dir" ] && [ -d "$dir" ]; then
    corpus=$dir
    break
  fi
done
[ -n "$corpus" ] && echo "fuzz.sh: seeds include the corpus in $corpus"

mkdir -p "$build/tmp"
pids=""
for target in words document topics keys links layout paths archive; do
  # New inputs go to the first folder; the seeds are only read.
  work="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  seeds=""
  for dir in "$root/fuzz/seeds/$target" "$root/tests/data/fuzz/$target"; do
    [ -d "$dir" ] && seeds="$seeds $dir"
  done
  max_len=4096
  case $target in
    archive) max_len=65536 ;;
    document | topics | links | layout)
      max_len=16384
      [ -n "$corpus" ] && seeds="$seeds $corpus"
      ;;
  esac
  # shellcheck disable=SC2086
  TMPDIR="$build/tmp" ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" $seeds \
    >"$build/fuzz-$target.log" 2>&1 &
  pids="$pids $!:$target"
done

failed=0
for entry in $pids; do
  pid=${entry%%:*}
  target=${entry#*:}
  if wait "$pid"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$target.log" |
      grep -o '[0-9]*$' || echo "?")
    echo "fuzz $target: no finding in $seconds s ($runs runs)"
  else
    failed=1
    echo "fuzz $target: FOUND a crash or a broken invariant; see $build/fuzz-$target.log" >&2
    grep -E 'invariant broken|ERROR|SUMMARY|Test unit written' "$build/fuzz-$target.log" >&2 || true
  fi
done
rm -rf "$build/tmp"
exit "$failed"
