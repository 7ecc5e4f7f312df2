#!/usr/bin/env bash
# Runs every benchmark of the project against its floor, under a virtual X server. Each one
# measures both sides in interleaved pairs; one line a benchmark is printed with the median of
# the pairs' ratios and their spread, which the goals are judged on. Everything the benchmarks
# print goes to bench-details.txt in the build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
details="$build/bench-details.txt"
: >"$details"
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Runs one benchmark: its whole output to the details, its summary lines ("BENCH ...") here.
# Without such a line, its last line stands for it.
bench() {
  local out="$work/out"
  if ! "$@" >"$out" 2>&1; then echo "FAILED: $*" >>"$out"; fi
  cat "$out" >>"$details"
  if grep -q '^BENCH ' "$out"; then
    sed -n 's/^BENCH //p' "$out"
  else
    tail -n 1 "$out"
  fi
}

# Start-up to the first idle loop, against a plain wish window.
bench run python3 "$here/bench/startup.py" "$build/bench/bench_startup_app" "$here/bench/startup_floor.tcl"
# Opening and drawing a large document, against a plain Tk script making the same items.
bench run "$build/bench/bench_open_draw"
# One zoom step of the large document, against opening and drawing it.
bench run "$build/bench/bench_zoom"
# Peak memory of the large document, against a plain Tk script making the same items.
bench run "$build/bench/bench_memory"
# Memory over 10,000 soak steps with undo: the resident set every 1,000 steps (no floor).
if [ -x "$build/tests/soak/test_soak" ]; then
  soak() {
    VEMMO_SOAK_MEMORY=1 VEMMO_SOAK_STEPS=10000 run "$build/tests/soak/test_soak" \
      --gtest_filter='SoakTest.SeededStepsKeepTheDocumentWhole' | grep 'soak memory' || true
  }
  bench soak
fi
# SVG export, against Tk's own PostScript export of the same canvas.
bench run "$build/bench/bench_export"
# The one-page A4 PDF, against Inkscape converting the same SVG to PDF.
bench run "$build/bench/bench_a4pdf"
# Row insertion, its undo and a box drag step, against plain Tk scripts moving the same items.
bench run "$build/bench/bench_rowcol"
# Select all of the large document and one arrow-key step, against a plain Tk script.
bench run "$build/bench/bench_select"
# Worst cases of hostile files up to 1 MB: time and peak memory of vemmo_doc check and Open
# (no floor).
bench run "$build/bench/bench_hostile"
# The heirs of the large document's 被相続人, against reading the document.
bench "$build/bench/bench_heirs"
# 自動配置 of the large document and of Gramps's example database exported as GEDCOM (about
# 2,000 persons), against Graphviz's dot on the same family graphs.
example=/usr/share/doc/gramps/example/gramps/example.gramps
if command -v gramps >/dev/null && [ -f "$example" ] &&
  HOME="$work" gramps -i "$example" -e "$work/example.ged" >/dev/null 2>&1; then
  bench "$build/bench/bench_arrange" "$work/example.ged"
else
  bench "$build/bench/bench_arrange"
fi
# The document codec, against python3's own pickle on the same file.
if [ -x "$build/bench/bench_pickle" ]; then
  bench python3 "$here/bench/pickle_pairs.py" "$build/bench/bench_pickle"
fi
echo "details: $details"
