#!/usr/bin/env bash
# Times `unsnarv ARCHIVE -d DIR` against GNU `tar -xf` on the same paths and bytes:
# 10,000 small files (0..8 KiB in 100 folders) and one file of 1 GiB.
#   bench/extract-vs-tar.sh [BUILD_DIR] [RUNS]     (defaults: build, 3)
# Works below bench/out/extract (about 5 GiB at its peak) and removes it at the end.
# Both tools read warm caches and write into the page cache; nothing is synced.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}

# /usr/bin/time reports the peak resident memory.
if [ ! -x /usr/bin/time ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -qq --no-install-recommends time
fi

cmake --build "$build" --target unsnarv make-bench-archive >/dev/null
unsnarv=$(realpath "$build/src/cli/unsnarv")
generate=$(realpath "$build/bench/make-bench-archive")
work=bench/out/extract
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# Seconds (nanosecond clock) and peak KiB of one run into a fresh directory.
measure() { # target-dir command...
  local target=$1; shift
  rm -rf "$target"; mkdir -p "$target"
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" "$@"
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) $(cat "$work/rss")"
}

best() { # prints "best-ms peak-KiB" over $runs runs of: target-dir command...
  local bestMs="" peak=0 ms rss
  for ((i = 0; i < runs; i++)); do
    read -r ms rss < <(measure "$@")
    if [ -z "$bestMs" ] || [ "$ms" -lt "$bestMs" ]; then bestMs=$ms; fi
    if [ "$rss" -gt "$peak" ]; then peak=$rss; fi
  done
  echo "$bestMs $peak"
}

printf '%-7s %12s %12s %8s %14s %14s\n' layout unsnarv-ms tar-ms ratio unsnarv-KiB tar-KiB
for layout in small big; do
  "$generate" "$layout" "$work/$layout.snarv" "$work/$layout-tree"
  tar -cf "$work/$layout.tar" -C "$work/$layout-tree" .

  read -r uMs uKiB < <(best "$work/u" "$unsnarv" -q "$work/$layout.snarv" -d "$work/u")
  read -r tMs tKiB < <(best "$work/t" tar -xf "$work/$layout.tar" -C "$work/t")

  # Both must have written exactly the generated tree.
  diff -r "$work/$layout-tree" "$work/u" >/dev/null || { echo "unsnarv wrote something else" >&2; exit 1; }
  diff -r "$work/$layout-tree" "$work/t" >/dev/null || { echo "tar wrote something else" >&2; exit 1; }
  rm -rf "$work/u" "$work/t" "$work/$layout-tree" "$work/$layout.snarv" "$work/$layout.tar"

  ratio=$(awk -v u="$uMs" -v t="$tMs" 'BEGIN { printf "%.2f", (t > 0 ? u / t : 0) }')
  printf '%-7s %12s %12s %8s %14s %14s\n' "$layout" "$uMs" "$tMs" "$ratio" "$uKiB" "$tKiB"
done
echo "ratio = unsnarv time / tar time (best of $runs runs); KiB = peak resident memory"
