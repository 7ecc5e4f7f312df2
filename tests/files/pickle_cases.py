#!/usr/bin/env python3
"""Reference streams from Python's own pickle module for the document file codec tests.

  pickle_cases.py write DIR   writes DIR/<case>.p2, .p4 and .p5 (protocols 2, 4 and 5)
  pickle_cases.py check DIR   loads DIR/<case>.cc, written by our writer, and compares it with
                              the case: kinds, values, key order and field order

The cases mirror the table in test_pickle.cc. For the cases whose protocol 2 bytes must equal
ours, every equal text (and byte string) is made one object first, as our writer shares them.
"""
import math
import pickle
import sys


class Vemmo:
    pass


class Setsuzoku:
    pass


class MemoText:
    pass


CLASSES = (Vemmo, Setsuzoku, MemoText)


def make(cls, **fields):
    obj = cls.__new__(cls)
    for name, value in fields.items():
        setattr(obj, name, value)
    return obj


def document():
    box = make(
        Vemmo, type="box", absid=1, kukei=[50.0, 50.0, 130.0, 200.0], skukei=[], lineids=[2],
        memoids=[3], edit_cancel=False, zoku="長男", name="相続 太郎", birth="昭和10年1月1日",
        die="令和5年2月3日", addr="東京都千代田区1-1", tate_zoku="長\n男",
        tate_name=["相\n続", "太\n郎"], tate_birth="昭\n和", tate_die="令\n和",
        tate_addr=["東\n京"], size_zoku=10, zoku_bold=0, zoku_italic=0, size_name=12,
        name_bold=1, dashptn=[], outlinewidth=1, zoku_color="black", name_color="black",
        outline_color="black", bg_color="#E4E4E4", diagline=0, diagwidth=1, diagptrn=[4, 2],
        diagcolor="black", zokufont=("IPA明朝", 10), namefont=("IPA明朝", 12, "bold"), kuid=17)
    line = make(
        Setsuzoku, type="line", absid=2, twoof="oyako", frtoids=[1, 4], lineids=[],
        linecoords=[90.0, 200.0, 90.0, 240.0, 230.0, 240.0], drag_flg=False, dash_ptrn=[],
        line_width=1, line_color="black", lineid=21, movtarget=["x", 1])
    memo = make(
        MemoText, type="memo", coords=[300.0, 60.0], empty=False, displayed=True,
        drag_flg=False, absid=3, is_tate=True, memo="メモ", tatememo=["メ\nモ"], memo_size=8,
        memo_bold=0, memo_italic=1, memofont=("IPA明朝", 8, "italic"), memo_color="black",
        boxid=1, keep=b"\x80\x02}q\x00.", x=301.5, y=61)
    return {
        "vemmolist": [[box, 17, 1], [line, 21, 2], [memo, 0, 3], [make(Vemmo), 0, 4]],
        "absidnow": 5, "dispfontname": "IPA明朝", "xmax": 2000, "ymax": 2400,
        "boxstyles": [[10, 0, 0], [12, 1, 0], [[], 1, "black", "#E4E4E4"],
                      [0, 1, [], "black"], ["black"] * 5]}


def shared():
    numbers = [1, 2]
    text = "a shared text longer than fifteen bytes"
    holder = {"x": numbers}
    box = make(Vemmo, dashptn=numbers, absid=1)
    # "first" and "boxes" put the list and the box inside others before they are referred to.
    return {"first": [[numbers]], "boxes": [box], "a": numbers, "b": numbers,
            "c": [numbers, holder, holder], "t": [text, text], "again": box}


# name -> (object, protocol 2 bytes equal to ours)
CASES = {
    "settings": ({"subfontname": "IPA明朝"}, True),
    "ints": ([0, 1, 255, 256, 65535, 65536, -1, -128, -129, -256, -65536, 2**31 - 1, -2**31,
              2**31, -2**31 - 1, 2**32, -2**32, 2**40 + 5, -2**47, 2**55, -2**55, 2**63 - 1,
              -2**63, -2**63 + 1, 0x7fffffffffff00ff], True),
    "floats": ([0.0, -0.0, 1.5, -2.25, 1e300, 5e-324, math.inf, -math.inf, 3.141592653589793,
                12.0], True),
    "atoms": ([None, True, False, [None, True]], True),
    "texts": (["", "a", "black", "日本語の名前", "改行\nあり", "😀", "x" * 300, "black",
               "IPA明朝", "日本語の名前", "é"], True),
    "bytes": ([b"\x00\x01\xff\x80", bytes(range(256)), b"\x00\x01\xff\x80", b"ab", "ab"], True),
    "bytes_edge": ([b"", b"z", b""], False),
    "tuples": ([(), (1,), (1, "a"), (1, 2, 3), (1, 2, 3, 4), ("IPA明朝", 10, "bold", "italic"),
                ([1], {"a": 2}), ((),)], True),
    "containers": ({"empty_list": [], "empty_dict": {}, "one": [1], "one_dict": {"k": "v"},
                    "nested": {"a": [[1, 2], [3, [4, [5]]]], "b": {"c": {"d": []}}},
                    7: "int key", (1, 2): "tuple key", None: "none key", 2.5: "float key"}, True),
    "batches": ({"l999": list(range(999)), "l1000": list(range(1000)),
                 "l1001": list(range(1001)), "l2500": [str(i % 1300) for i in range(2500)],
                 "d1000": {str(i): i for i in range(1000)},
                 "d1001": {"k%d" % i: i for i in range(1001)},
                 "d2000": {i: None for i in range(2000)}}, True),
    "document": (document(), True),
    "shared": (shared(), False),
}


def canonical(value, blobs):
    """A copy with no shared containers, where equal texts and equal byte strings are one object."""
    kind = type(value)
    if kind is str:
        return sys.intern(value)
    if kind is bytes:
        return blobs.setdefault(value, value)
    if kind is list:
        return [canonical(v, blobs) for v in value]
    if kind is tuple:
        return tuple([canonical(v, blobs) for v in value])
    if kind is dict:
        return {canonical(k, blobs): canonical(v, blobs) for k, v in value.items()}
    if kind in CLASSES:
        return make(kind, **{k: canonical(v, blobs) for k, v in vars(value).items()})
    return value


def difference(ours, ref, path):
    if type(ours) is not type(ref):
        return f"{path}: {type(ours).__name__} instead of {type(ref).__name__}"
    if isinstance(ref, float):
        same = ours == ref and math.copysign(1, ours) == math.copysign(1, ref)
        return None if same else f"{path}: {ours!r} instead of {ref!r}"
    if isinstance(ref, (list, tuple)):
        if len(ours) != len(ref):
            return f"{path}: {len(ours)} items instead of {len(ref)}"
        for i, (a, b) in enumerate(zip(ours, ref)):
            if found := difference(a, b, f"{path}[{i}]"):
                return found
        return None
    if isinstance(ref, CLASSES):
        return difference(vars(ours), vars(ref), f"{path}.__dict__")
    if isinstance(ref, dict):
        if len(ours) != len(ref):
            return f"{path}: {len(ours)} keys instead of {len(ref)}"
        for i, ((ka, va), (kb, vb)) in enumerate(zip(ours.items(), ref.items())):
            if found := difference(ka, kb, f"{path} key {i}") or difference(va, vb, f"{path}[{kb!r}]"):
                return found
        return None
    return None if ours == ref else f"{path}: {ours!r} instead of {ref!r}"


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    if mode == "write":
        for name, (value, same_bytes) in CASES.items():
            first = canonical(value, {}) if same_bytes else value
            with open(f"{folder}/{name}.p2", "wb") as f:
                f.write(pickle.dumps(first, protocol=2))
            for protocol in (4, 5):
                with open(f"{folder}/{name}.p{protocol}", "wb") as f:
                    f.write(pickle.dumps(value, protocol=protocol))
        return 0
    problems = []
    for name, (value, _) in CASES.items():
        with open(f"{folder}/{name}.cc", "rb") as f:
            found = difference(pickle.load(f), value, name)
        if found:
            problems.append(found)
    print("\n".join(problems) if problems else "all cases match")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
