#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   tools/setup.sh run    installs what is missing, builds, opens the demo archive
#   tools/setup.sh test   installs what is missing, builds, runs every test
# Safe to run again; a second run with nothing changed only checks and exits fast.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
shift || true
case "$mode" in run|test|build) ;; *) echo "usage: tools/setup.sh run|test|build" >&2; exit 2 ;; esac

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libgl-dev
  shared-mime-info desktop-file-utils fonts-dejavu-core
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
configure() { # dir, options...
  local dir=$1; shift
  [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo

case "$mode" in
  build) ;;
  run)
    exec build/src/app/vantrel-explorer "$@" build/demo/demo.snarv
    ;;
  test)
    # The core once more under AddressSanitizer and UndefinedBehaviorSanitizer.
    configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTREL_WITH_QT=OFF -DVANTREL_SANITIZE=ON -DVANTREL_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs"
    # The fuzz targets, each for a bounded time (tools/fuzz.sh runs them longer).
    configure build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON \
      -DVANTREL_WITH_QT=OFF -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF
    ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
    ctest --test-dir build --output-on-failure -j "$jobs"
    tools/package.sh --check # the Debian package, built and checked
    ;;
esac
