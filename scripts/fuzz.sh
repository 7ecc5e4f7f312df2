#!/usr/bin/env bash
# Builds the document reader's libFuzzer target with clang and runs it for a bounded time.
# Usage: scripts/fuzz.sh [SECONDS]  (default 60). Build folder: $VEMMO_FUZZ_BUILD or fuzz-build/.
# Fails on any crash, leak, timeout, memory blow-up or sanitizer report.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEMMO_FUZZ_BUILD:-$root/fuzz-build}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMMO_FUZZ=ON \
  -DVEMMO_BUILD_TESTS=OFF -DVEMMO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_pickle_reader -j2

work="$build/fuzz/pickle"
mkdir -p "$work/corpus" "$work/artifacts"
rm -rf "$work/seeds"
mkdir -p "$work/seeds"
# Seeds: Python's own streams of the codec test cases, protocols 2, 4 and 5.
python3 "$root/tests/files/pickle_cases.py" write "$work/seeds"

log="$work/fuzz.log"
status=0
"$build/files/fuzz_pickle_reader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds" \
  >"$log" 2>&1 || status=$?
tail -n 15 "$log"
if [ "$status" -ne 0 ] ||
  grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
  echo "fuzz_pickle_reader failed (exit $status); log: $log" >&2
  exit 1
fi
echo "fuzz_pickle_reader: ${seconds}s without a finding"
