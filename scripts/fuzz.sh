#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time: the document reader,
# and the whole load path (reader, mapping and the checks before Open draws).
# Usage: scripts/fuzz.sh [SECONDS]  (default 60 per target). Build folder: $VEMMO_FUZZ_BUILD or
# fuzz-build/. Fails on any crash, leak, timeout, memory blow-up or sanitizer report.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEMMO_FUZZ_BUILD:-$root/fuzz-build}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMMO_FUZZ=ON \
  -DVEMMO_BUILD_TESTS=OFF -DVEMMO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_pickle_reader fuzz_document_load -j2

status=0
# fuzz TARGET NAME: runs one target on its own corpus and seeds; prints its verdict and exits
# non-zero on a finding.
fuzz() {
  local target="$1" work="$build/fuzz/$2"
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -rf "$work/seeds"
  mkdir -p "$work/seeds"
  # Seeds: Python's own streams of the codec test cases (protocols 2, 4 and 5) and a real
  # document as Python's pickle writes it.
  python3 "$root/tests/files/pickle_cases.py" write "$work/seeds"
  python3 "$root/tests/files/document_interop.py" write "$work/seeds/sample.sav"
  local log="$work/fuzz.log" rc=0
  "$build/files/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds" \
    >"$log" 2>&1 || rc=$?
  echo "== $target"
  tail -n 15 "$log"
  if [ "$rc" -ne 0 ] ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
    echo "$target failed (exit $rc); log: $log" >&2
    return 1
  fi
  echo "$target: ${seconds}s without a finding"
}
# Both targets at once when there is a core for each, so a long run takes half the time.
if [ "$(nproc)" -ge 2 ]; then
  fuzz fuzz_pickle_reader pickle >"$build/fuzz-pickle.out" 2>&1 & reader=$!
  fuzz fuzz_document_load document >"$build/fuzz-document.out" 2>&1 & load=$!
  wait "$reader" || status=1
  wait "$load" || status=1
  cat "$build/fuzz-pickle.out" "$build/fuzz-document.out"
else
  fuzz fuzz_pickle_reader pickle || status=1
  fuzz fuzz_document_load document || status=1
fi
exit "$status"
