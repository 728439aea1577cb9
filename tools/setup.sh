#!/usr/bin/env bash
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
    # Each suite runs in the background while the next build compiles: the
    # default build (GCC), the core and the window under AddressSanitizer and
    # UndefinedBehaviorSanitizer (GCC), the whole tree built by clang, and the
    # fuzz targets for a bounded time each (tools/fuzz.sh runs them longer).
    # Each suite's output goes to its folder's ctest.log; the summary follows.
    testJobs=${CTEST_PARALLEL_LEVEL:-$(( ($(nproc) + 2) / 3 ))}
    suites=()
    pids=()
    startSuite() { # preset
      local dir; dir=$(preset_dir "$1")
      ctest --preset "$1" -j "$testJobs" >"$dir/ctest.log" 2>&1 &
      suites+=("$1")
      pids+=($!)
    }
    failed=()
    startSuite default
    for preset in asan clang fuzz; do
      # A build that fails still lets the suites already running finish.
      build_preset "$preset" || { failed+=("$preset (build)"); break; }
      startSuite "$preset"
    done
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
    ;;
esac
