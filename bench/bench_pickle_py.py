#!/usr/bin/env python3
"""Python's C pickle on the benchmark document, the peer figures for bench_pickle.

  bench_pickle_py.py --write FILE          writes the generated document (protocol 2)
  bench_pickle_py.py FILE [--reps N]       median time of pickle.loads and pickle.dumps(protocol=2)

The document has 1,000 boxes of 58 fields, 1,000 lines and 200 memos, built the way the editor
builds them: field names and constant texts such as "black" are shared objects, typed texts are
not, so the stream refers back to the memo as a real document does.
"""
import argparse
import pickle
import random
import statistics
import time


class Vemmo:
    pass


class Setsuzoku:
    pass


class MemoText:
    pass


KANJI = "相続太郎花子一二三山田川中村木林森東京都大阪府区市町丁目番地昭和平成令和年月日長男女"


def text(rng, lo, hi):
    return "".join(rng.choice(KANJI) for _ in range(rng.randint(lo, hi)))


def vertical(s):
    return "\n".join(s)


def font(size, bold, italic):
    f = ("IPA明朝", size)
    return f + (("bold",) if bold else ()) + (("italic",) if italic else ())


def make_box(rng, absid, col, row):
    b = Vemmo.__new__(Vemmo)
    b.type = "box"
    b.absid = absid
    x, y = 50.0 + 140 * col, 50.0 + 230 * row
    b.kukei = [x, y, x + 80.0, y + 150.0]
    b.skukei = []
    b.lineids = [rng.randint(1, 2200) for _ in range(rng.randint(0, 3))]
    b.memoids = []
    b.edit_cancel = False
    b.zoku, b.name = text(rng, 1, 3), text(rng, 2, 6)
    b.birth, b.die = text(rng, 8, 12), text(rng, 8, 12)
    b.addr = text(rng, 10, 30)
    b.tate_zoku = vertical(b.zoku)
    b.tate_name = [vertical(b.name[:3]), vertical(b.name[3:])]
    b.tate_birth, b.tate_die = vertical(b.birth), vertical(b.die)
    b.tate_addr = [vertical(b.addr[i:i + 10]) for i in range(0, len(b.addr), 10)]
    for part, size in (("zoku", 10), ("name", 12), ("birth", 10), ("die", 10), ("addr", 8)):
        setattr(b, "size_" + part, size)
        setattr(b, part + "_bold", 0)
        setattr(b, part + "_italic", 0)
    b.dashptn = []
    b.outlinewidth = 1
    for part in ("zoku", "name", "birth", "die", "addr", "outline"):
        setattr(b, part + "_color", "black")
    b.bg_color = "#E4E4E4"
    b.diagline, b.diagwidth, b.diagptrn, b.diagcolor = 0, 1, [], "black"
    for part, size in (("zoku", 10), ("name", 12), ("birth", 10), ("die", 10), ("addr", 8)):
        setattr(b, part + "font", font(size, False, False))
    b.kuid = 2 * absid
    b.skuid = 0
    b.x, b.y, b.evx, b.evy, b.xmov, b.ymov = x + 3, y + 7, x + 3.5, y + 7.5, 0, 0
    return b


def make_line(rng, absid):
    s = Setsuzoku.__new__(Setsuzoku)
    s.type = "line"
    s.absid = absid
    s.twoof = "fuhu" if absid % 3 == 0 else "oyako"
    s.frtoids = [rng.randint(1, 1000), rng.randint(1, 1000)]
    s.lineids = []
    x0, y0 = rng.randint(0, 50) * 140 + 90.0, rng.randint(0, 20) * 230 + 200.0
    s.linecoords = [x0, y0, x0, y0 + 40, x0 + 140, y0 + 40, x0 + 140, y0 + 80]
    s.drag_flg = False
    s.dash_ptrn = []
    s.line_width = 1
    s.line_color = "black"
    s.lineid = 2 * absid
    return s


def make_memo(rng, absid):
    m = MemoText.__new__(MemoText)
    m.type = "memo"
    m.coords = [rng.randint(0, 5000) + 0.5, rng.randint(0, 5000) + 0.5]
    m.empty, m.displayed, m.drag_flg = False, True, False
    m.absid = absid
    m.is_tate = True
    m.memo = text(rng, 5, 40)
    m.tatememo = [vertical(m.memo[i:i + 12]) for i in range(0, len(m.memo), 12)]
    m.memo_size, m.memo_bold, m.memo_italic = 8, 0, 0
    m.memofont = font(8, False, False)
    m.memo_color = "black"
    m.boxid = rng.randint(1, 1000) if absid % 2 else None
    m.keep = pickle.dumps(dict(vars(m)), protocol=2)
    m.x, m.y, m.evx, m.evy, m.xmov, m.ymov = 1.0, 2.0, 3.0, 4.0, 0, 0
    return m


def document():
    rng = random.Random(7)
    objects = [make_box(rng, i + 1, i % 40, i // 40) for i in range(1000)]
    objects += [make_line(rng, 1001 + i) for i in range(1000)]
    objects += [make_memo(rng, 2001 + i) for i in range(200)]
    registry = [[o, getattr(o, "kuid", getattr(o, "lineid", 0)), o.absid] for o in objects]
    styles = [[10, 0, 0], [12, 0, 0], [10, 0, 0], [10, 0, 0], [8, 0, 0], [[], 1],
              ["black"] * 6 + ["#E4E4E4"], [0, 1, [], "black"]]
    return {"vemmolist": registry, "absidnow": 2201, "dispfontname": "IPA明朝",
            "xmax": 6000, "ymax": 6000, "boxstyles": styles}


def median_seconds(fn, reps, number):
    times = []
    for _ in range(reps):
        start = time.perf_counter()
        for _ in range(number):
            fn()
        times.append((time.perf_counter() - start) / number)
    return statistics.median(times)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--reps", type=int, default=30)
    ap.add_argument("--number", type=int, default=10)
    args = ap.parse_args()
    if args.write:
        with open(args.file, "wb") as f:
            pickle.dump(document(), f, protocol=2)
        return
    with open(args.file, "rb") as f:
        data = f.read()
    obj = pickle.loads(data)
    load = median_seconds(lambda: pickle.loads(data), args.reps, args.number)
    dump = median_seconds(lambda: pickle.dumps(obj, protocol=2), args.reps, args.number)
    print(f"document: {len(data)} bytes; median of {args.reps} repetitions x {args.number} calls")
    print(f"python pickle.loads  {load * 1e3:8.3f} ms")
    print(f"python pickle.dumps  {dump * 1e3:8.3f} ms")


if __name__ == "__main__":
    main()
