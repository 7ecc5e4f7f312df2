#!/usr/bin/env python3
"""The document codec against Python's C pickle, in interleaved pairs of runs.

  pickle_pairs.py BENCH_PICKLE [--pairs N]

Each pair runs bench_pickle once (Google Benchmark, its own iteration count) and
bench_pickle_py.py once (10 calls), which goes first alternating; the ratios ours / Python's
are reported as their median and spread. The document is bench_pickle_doc.sav in the current
folder, written on the first run.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DOC = "bench_pickle_doc.sav"


def ours(binary):
    out = subprocess.run([binary, "--doc=" + DOC, "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    times = {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}
    return times["BM_Decode"], times["BM_Encode"]


def python():
    out = subprocess.run([sys.executable, os.path.join(HERE, "bench_pickle_py.py"), DOC,
                          "--reps", "1"], check=True, capture_output=True, text=True).stdout
    loads = float(re.search(r"pickle\.loads\s+([0-9.]+) ms", out).group(1))
    dumps = float(re.search(r"pickle\.dumps\s+([0-9.]+) ms", out).group(1))
    return loads, dumps


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--pairs", type=int, default=9)
    args = ap.parse_args()
    decode, encode = [], []
    for i in range(args.pairs):
        if i % 2 == 0:
            a, b = ours(args.binary), python()
        else:
            b = python()
            a = ours(args.binary)
        print(f"pickle: decode {a[0]:.2f} ms, pickle.loads {b[0]:.2f} ms; "
              f"encode {a[1]:.2f} ms, pickle.dumps {b[1]:.2f} ms")
        decode.append(a[0] / b[0])
        encode.append(a[1] / b[1])
    for what, r in (("decode / pickle.loads", decode), ("encode / pickle.dumps", encode)):
        print(f"BENCH pickle: {what} median {statistics.median(r):.3g} "
              f"(spread {min(r):.3g}-{max(r):.3g} over {len(r)} pairs)")


if __name__ == "__main__":
    main()
