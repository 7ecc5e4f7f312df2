#!/usr/bin/env bash
# Runs every benchmark of the project against its floor, under a virtual X server.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Start-up to the first idle loop, against a plain wish window.
run python3 "$here/bench/startup.py" "$build/bench/bench_startup_app" "$here/bench/startup_floor.tcl"
# Opening and drawing a large document, against a plain Tk script making the same items.
run "$build/bench/bench_open_draw"
# One zoom step of the large document, against opening and drawing it.
run "$build/bench/bench_zoom"
# Peak memory of the large document, against a plain Tk script making the same items.
run "$build/bench/bench_memory"
# Memory over 10,000 soak steps with undo: the resident set every 1,000 steps.
if [ -x "$build/tests/soak/test_soak" ]; then
  VEMMO_SOAK_MEMORY=1 VEMMO_SOAK_STEPS=10000 run "$build/tests/soak/test_soak" \
    --gtest_filter='SoakTest.SeededStepsKeepTheDocumentWhole' | grep 'soak memory' || true
fi
# SVG export, against Tk's own PostScript export of the same canvas.
run "$build/bench/bench_export"
# The one-page A4 PDF, against Inkscape converting the same SVG to PDF.
run "$build/bench/bench_a4pdf"
# Row insertion, its undo and a box drag step, against plain Tk scripts moving the same items.
run "$build/bench/bench_rowcol"
# Worst cases of hostile files up to 1 MB: time and peak memory of vemmo_doc check and Open.
run "$build/bench/bench_hostile"
# The heirs of the large document's 被相続人, against reading the document.
"$build/bench/bench_heirs"
# 自動配置 of the large document and of Gramps's example database exported as GEDCOM (about
# 2,000 persons), against Graphviz's dot on the same family graphs.
example=/usr/share/doc/gramps/example/gramps/example.gramps
if command -v gramps >/dev/null && [ -f "$example" ] &&
  HOME="$work" gramps -i "$example" -e "$work/example.ged" >/dev/null 2>&1; then
  "$build/bench/bench_arrange" "$work/example.ged"
else
  "$build/bench/bench_arrange"
fi
# The document codec, against python3's own pickle on the same file.
"$build/bench/bench_pickle" --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
python3 "$here/bench/bench_pickle_py.py" bench_pickle_doc.sav --reps 15
