#!/usr/bin/env python3
"""Median start-up time of the editor against a plain wish window (the floor), in one run."""
import statistics
import subprocess
import sys
import time

app, floor_script = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 21


def timed(argv):
    t0 = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - t0


# Interleaved, so that both see the same machine state.
ours_t, floor_t = [], []
for _ in range(runs):
    ours_t.append(timed([app]))
    floor_t.append(timed(["wish", floor_script]))
ours, floor = statistics.median(ours_t), statistics.median(floor_t)
print(f"start-up: vemmo_svg {ours * 1000:.1f} ms, wish floor {floor * 1000:.1f} ms, "
      f"ratio {ours / floor:.2f}")
