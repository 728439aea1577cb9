#!/usr/bin/env bash
# Runs every fuzz target for longer than the test suite does:
#   tools/fuzz.sh [SECONDS-PER-TARGET] [JOBS]     (defaults: 3600 s, 1 job each)
# The corpora grow in build-fuzz/fuzz/corpus/<target>; a crash leaves its input
# as crash-* in build-fuzz/fuzz/, ready to become a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
jobs=${2:-1}
tools/setup.sh build
[ -f build-fuzz/build.ninja ] || cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON -DVANTREL_WITH_QT=OFF -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF
cmake --build build-fuzz -j "$(nproc)"
cd build-fuzz/fuzz
for fuzzer in *_fuzzer; do
  mkdir -p "corpus/$fuzzer"
  ./make-fuzz-seeds "$fuzzer" "corpus/$fuzzer"
  "./$fuzzer" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "corpus/$fuzzer" &
done
wait
