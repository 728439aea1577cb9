#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz target for longer than the test suite does:
#   tools/fuzz.sh [SECONDS-PER-TARGET] [JOBS]     (defaults: 3600 s, 1 job each)
# The corpora grow in build-fuzz/fuzz/corpus/<target>, each job's output goes to
# build-fuzz/fuzz/logs/<target>/fuzz-N.log; a crash leaves its input as crash-*
# in build-fuzz/fuzz/, ready to become a regression test. Exits non-zero when any
# target failed, naming each.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/presets.sh
seconds=${1:-3600}
jobs=${2:-1}
tools/install-deps.sh fuzz
build_preset fuzz
cd "$(preset_dir fuzz)/fuzz"
fuzzers=()
pids=()
here=$PWD
for fuzzer in *_fuzzer; do
  mkdir -p "corpus/$fuzzer" "logs/$fuzzer"
  ./make-fuzz-seeds "$fuzzer" "corpus/$fuzzer"
  # Each target in a folder of its own, where its jobs write fuzz-N.log;
  # crashes still land here.
  (cd "logs/$fuzzer" && exec "$here/$fuzzer" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$here/" "$here/corpus/$fuzzer") &
  fuzzers+=("$fuzzer")
  pids+=($!)
done
failed=()
for i in "${!fuzzers[@]}"; do
  wait "${pids[$i]}" || failed+=("${fuzzers[$i]}")
done
if ((${#failed[@]})); then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: every target ran ${seconds} s without a failure"
