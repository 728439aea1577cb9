#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs from Debian 12 what a purpose needs, only what is missing; the one
# place that knows the project's packages:
#   tools/install-deps.sh PURPOSE...
#     build     the default build: the program, its tests and the benchmarks
#     test      everything tools/setup.sh test builds and runs (the clang
#               builds, the fuzzers, the window under Xvfb and a headless
#               Weston, xdg-open)
#     fuzz      the libFuzzer build alone
#     coverage  tools/coverage.sh
#     bench     bench/run: the default build and the peers it is measured against
#     package   tools/package.sh: the package's build
#     package-check  tools/package.sh --check (lintian, the desktop's validators, man)
#     package-try    tools/package.sh --try (a clean Debian root, the window under Xvfb)
# Packages are installed without their recommendations, so every package a
# script or test calls is named here (xvfb-run needs xauth, for one).
set -euo pipefail

declare -A lists=(
  [toolchain]="cmake ninja-build g++ pkg-config"
  [qt]="qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core"
  [desktop]="shared-mime-info desktop-file-utils"
  [gtest]="libgtest-dev libgmock-dev"
  [benchmark]="libbenchmark-dev"
  [clang]="clang libclang-rt-14-dev"
  [x11]="xvfb xauth x11-utils xdg-utils file"
  [wayland]="weston qt6-wayland"
  [llvm]="llvm-14"
  [peers]="tar libarchive-tools time"
  [deb]="dpkg-dev file"
  [helpers]="xdg-utils shared-mime-info desktop-file-utils qt6-wayland"
  [debcheck]="lintian desktop-file-utils appstream man-db groff"
  [debtry]="debootstrap xvfb xauth x11-utils xdotool imagemagick"
)
declare -A purposes=(
  [build]="toolchain qt desktop gtest benchmark"
  [test]="toolchain qt desktop gtest benchmark clang x11 wayland deb debcheck"
  [fuzz]="toolchain clang"
  [coverage]="toolchain qt desktop gtest clang x11 llvm"
  [bench]="toolchain qt desktop gtest benchmark peers"
  [package]="toolchain qt deb helpers"
  [package-check]="toolchain qt deb helpers debcheck"
  [package-try]="toolchain qt deb helpers debtry"
)

(($#)) || { echo "usage: tools/install-deps.sh build|test|fuzz|coverage|bench|package|package-check|package-try..." >&2; exit 2; }
wanted=()
for purpose in "$@"; do
  [ -n "${purposes[$purpose]:-}" ] || { echo "install-deps: unknown purpose '$purpose'" >&2; exit 2; }
  for list in ${purposes[$purpose]}; do
    wanted+=(${lists[$list]})
  done
done

missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  # An ordinary user without sudo learns what to ask root for, not "command not found".
  command -v sudo >/dev/null || {
    echo "install-deps: missing: ${missing[*]}" >&2
    echo "install-deps: as root: apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  }
  sudo=sudo
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
