#!/usr/bin/env bash
# Runs every benchmark of the project against its floor, under a virtual X server.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
run python3 "$here/bench/startup.py" "$build/bench/bench_startup_app" "$here/bench/startup_floor.tcl"
for b in "$build"/bench/bench_*; do
  case "$b" in *bench_startup_app) continue ;; esac
  [ -x "$b" ] && run "$b"
done
for s in "$here"/bench/*.sh; do
  [ -e "$s" ] && bash "$s" "$build"
done
exit 0
