#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One entry point for a fresh Debian 12 machine:
#   tools/setup.sh run    installs what is missing, builds, opens the demo archive
#   tools/setup.sh test   installs what is missing, builds, runs every test
#   tools/setup.sh build  installs what is missing, builds the default preset
# Safe to run again; every run configures each build folder from its preset in
# CMakePresets.json (tools/presets.sh), then builds what changed.
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL, when set, limit the jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/presets.sh

mode=${1:-run}
shift || true
case "$mode" in
  run|build) tools/install-deps.sh build ;;
  test) tools/install-deps.sh test ;;
  *) echo "usage: tools/setup.sh run|test|build" >&2; exit 2 ;;
esac

build_preset default

case "$mode" in
  build) ;;
  run)
    exec build/src/app/vantrel-explorer "$@" build/demo/demo.snarv
    ;;
  test)
    # Five suites, each built with warnings as errors: the default build (GCC),
    # the core and the window under AddressSanitizer and
    # UndefinedBehaviorSanitizer (GCC), the whole tree built by clang, the core
    # and unsnarv built without Qt (GCC), and the fuzz targets for a bounded
    # time each
    # (tools/fuzz.sh runs them longer). Everything is built first, so that no
    # compiler competes with the tests that race a thread against the program;
    # then the suites run side by side, each with a share of the cores, its
    # output in its folder's ctest.log, and the summary follows.
    for preset in asan clang core fuzz; do
      build_preset "$preset"
    done
    testJobs=${CTEST_PARALLEL_LEVEL:-$(( ($(nproc) + 2) / 3 ))}
    suites=()
    pids=()
    for preset in default asan clang core fuzz; do
      ctest --preset "$preset" -j "$testJobs" >"$(preset_dir "$preset")/ctest.log" 2>&1 &
      suites+=("$preset")
      pids+=($!)
    done
    failed=()
    for i in "${!suites[@]}"; do
      log=$(preset_dir "${suites[$i]}")/ctest.log
      if wait "${pids[$i]}"; then
        echo "== ${suites[$i]}: $(grep -E 'tests passed' "$log" | tail -n 1) ($(grep -E '^Total Test time' "$log" | sed 's/.*= *//'))"
      else
        echo "== ${suites[$i]}: FAILED ($log)"
        cat "$log"
        failed+=("${suites[$i]}")
      fi
    done
    if ((${#failed[@]})); then
      echo "Failed suites: ${failed[*]}" >&2
      exit 1
    fi
    tools/package.sh --check # the Debian package, built and checked
    ;;
esac
