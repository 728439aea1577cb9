#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Line and branch coverage of our code by the whole test suite:
#   tools/coverage.sh [--files]
# Builds the coverage preset (clang, -fprofile-instr-generate -fcoverage-mapping)
# in build-coverage, runs every test there (each process, the programs the tests
# start included, adds its counts to build-coverage/profiles), and prints the
# figures per folder of src/, the Qt-free core and the window's layers apart.
# --files adds llvm-cov's table per file. build-coverage/html/index.html shows
# every line and branch. Exits non-zero when a test failed (after the figures).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/presets.sh

files=0
case "${1:-}" in
  "") ;;
  --files) files=1 ;;
  *) echo "usage: tools/coverage.sh [--files]" >&2; exit 2 ;;
esac

tools/install-deps.sh coverage
build_preset coverage
dir=$(preset_dir coverage)

# The profile tools must match the compiler that wrote the counts.
major=$(clang++ -dumpversion | cut -d. -f1)
profdata=$(command -v "llvm-profdata-$major" || command -v llvm-profdata)
cov=$(command -v "llvm-cov-$major" || command -v llvm-cov)

rm -rf "$dir/profiles" "$dir/html"
# Left out: the write cut short by RLIMIT_FSIZE, where the limit also cuts
# unsnarv's own profile and the runtime's complaint is one more stderr line.
testsPassed=1
ctest --preset coverage -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -E '^UnpackFault\.WriteFailsHalfwayThroughAFile$' \
  >"$dir/ctest.log" 2>&1 || testsPassed=0
grep -E 'tests passed' "$dir/ctest.log" || true

"$profdata" merge -sparse "$dir"/profiles/*.profraw -o "$dir/coverage.profdata"

# Every program the build made: the tests, the two programs and the tools.
programs=()
while IFS= read -r program; do
  [ "$(head -c 4 "$program" | tr -d '\0')" = $'\x7fELF' ] && programs+=("$program")
done < <(find "$dir" -path "$dir/CMakeFiles" -prune -o -type f -perm -u+x -print | sort)
objects=("${programs[0]}")
for program in "${programs[@]:1}"; do objects+=(-object "$program"); done

# Our code only: the sources below src/ (not the generated moc files).
sourcesOf() { find "$@" \( -name '*.cpp' -o -name '*.h' \) | sort; }
# Inline functions of our headers that a program does not emit still have a
# record there with another hash; llvm-cov warns of them as "mismatched" and
# takes their counts from the programs that do emit them.
report() { "$cov" report -instr-profile="$dir/coverage.profdata" "${objects[@]}" "$@"; }
report $(sourcesOf src) >"$dir/coverage-files.txt"
"$cov" show -format=html -output-dir="$dir/html" -instr-profile="$dir/coverage.profdata" \
  "${objects[@]}" $(sourcesOf src) >/dev/null 2>&1
((files)) && cat "$dir/coverage-files.txt"

# llvm-cov's TOTAL row ends in: lines, missed lines, line %, branches, missed
# branches, branch %.
row() { # name folder...
  local name=$1; shift
  report $(sourcesOf "$@") 2>/dev/null | awk -v name="$name" '$1 == "TOTAL" {
    printf "%-16s %7d %7d %8s %9d %7d %8s\n", name, $(NF-5), $(NF-4), $(NF-3), $(NF-2), $(NF-1), $NF }'
}
core=(base catalog scratch unpack cli)
window=(framework unpackui views app)
printf '%-16s %7s %7s %8s %9s %7s %8s\n' folder lines missed cover branches missed cover
for folder in "${core[@]}"; do row "src/$folder" "src/$folder"; done
row "core (no Qt)" "${core[@]/#/src/}"
echo
for folder in "${window[@]}"; do row "src/$folder" "src/$folder"; done
row "window (Qt)" "${window[@]/#/src/}"
echo
echo "Per file: $dir/coverage-files.txt; every line and branch: $dir/html/index.html"

if ((!testsPassed)); then
  echo "Some tests failed (see $dir/ctest.log); the figures above are of that run." >&2
  exit 1
fi
