#!/bin/sh
# Builds hytra and runs every test: once in a plain build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer. The benchmarks are built
# too, so that they keep compiling; they are run by hand (bench/README.md).
# A third build scans bytes only one at a time (HYTRA_PLAIN_SCAN), the path
# of machines without SSE2, and runs the tests of the code that scans.
# Last, each fuzz target runs for 20 seconds (scripts/fuzz.sh).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHYTRA_BENCH=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHYTRA_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs")

cmake -S "$root" -B "$root/build-plain" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHYTRA_PLAIN_SCAN=ON >/dev/null
cmake --build "$root/build-plain" -j "$jobs" --target hytra_tests
"$root/build-plain/tests/hytra_tests" --gtest_brief=1 \
  --gtest_filter='ByteScan.*:WorkingCopy.*:SplitWords.*:QuotedText.*:LinkLog.*:Registration.*:RegisterDocument.*:ModelAgreement.*:Corpus.IndexOfEveryDocumentHasOneTopicPerNodeLine'
"$root/scripts/fuzz.sh" 20
