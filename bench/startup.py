#!/usr/bin/env python3
"""Start-up time of the editor against a plain wish window (the floor): the median of the
ratios of interleaved pairs."""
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


# Interleaved pairs, so that both see the same machine state; which goes first alternates.
ours_t, floor_t = [], []
for i in range(runs):
    if i % 2 == 0:
        ours_t.append(timed([app]))
        floor_t.append(timed(["wish", floor_script]))
    else:
        floor_t.append(timed(["wish", floor_script]))
        ours_t.append(timed([app]))
ours, floor = statistics.median(ours_t), statistics.median(floor_t)
ratios = [a / b for a, b in zip(ours_t, floor_t)]
print(f"start-up: vemmo_svg {ours * 1000:.1f} ms, wish floor {floor * 1000:.1f} ms")
print(f"BENCH start-up: vemmo_svg / wish median {statistics.median(ratios):.3g} "
      f"(spread {min(ratios):.3g}-{max(ratios):.3g} over {runs} pairs)")
