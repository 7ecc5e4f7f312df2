#!/usr/bin/env python3
"""The sample document of sample_document.h, through Python's own pickle module.

  document_interop.py check FILE   loads FILE (written by the editor) with the three classes of
                                   __main__ and compares it with the sample: kinds, values, key
                                   and attribute order; the memo's keep is unpickled and compared
  document_interop.py write FILE   writes the sample with protocol 2, sharing objects in memory
                                   so the stream refers back through its memo table
  a third argument "marks" gives the marriage line a divorce mark (rikon) and the parent-child
  line an adoption mark (yoshi), after the line's other attributes
  document_interop.py check-dates FILE CALENDAR NUMERALS
                                   loads FILE as a reader that knows nothing of the date style
                                   would: the sample's keys are there as before, the style after
                                   them; and the style is the one given
  document_interop.py write-dates FILE CALENDAR NUMERALS
                                   writes the sample with the date style given
  document_interop.py dates FILE   prints every box's absid, birth date, its rows, death date and
                                   its rows, one box a line (rows joined by "/")
"""
import pickle
import sys


class Vemmo:
    pass


class Setsuzoku:
    pass


class MemoText:
    pass


CLASSES = (Vemmo, Setsuzoku, MemoText)


def make(cls, fields):
    obj = cls.__new__(cls)
    obj.__dict__.update(fields)
    return obj


def font(size, *styles):
    return ("IPA明朝", size) + styles


def box(absid, kukei, kuid, **changes):
    f = dict(
        type="box", absid=absid, kukei=kukei, skukei=[], lineids=[], memoids=[],
        edit_cancel=False, zoku="", name="", birth="", die="", addr="", tate_zoku="",
        tate_name="", tate_birth="", tate_die="", tate_addr="",
        size_zoku=10, zoku_bold=0, zoku_italic=0, size_name=12, name_bold=0, name_italic=0,
        size_birth=10, birth_bold=0, birth_italic=0, size_die=10, die_bold=0, die_italic=0,
        size_addr=8, addr_bold=0, addr_italic=0,
        dashptn=[], outlinewidth=1, zoku_color="black", name_color="black",
        birth_color="black", die_color="black", addr_color="black", outline_color="black",
        bg_color="#E4E4E4", diagline=0, diagwidth=1, diagptrn=[], diagcolor="black",
        zokufont=font(10), namefont=font(12), birthfont=font(10), diefont=font(10),
        addrfont=font(8), kuid=kuid)
    f.update(changes)  # known names keep their place, new ones follow in the order given
    return f


def line(absid, twoof, frtoids, lineids, linecoords, lineid, **changes):
    f = dict(
        type="line", absid=absid, twoof=twoof, frtoids=frtoids, lineids=lineids,
        linecoords=linecoords, drag_flg=False, dash_ptrn=[], line_width=1,
        line_color="black", lineid=lineid)
    f.update(changes)
    return f


def memo(absid, coords, text, tate, boxid, **changes):
    f = dict(
        type="memo", coords=coords, empty=False, displayed=True, drag_flg=False, absid=absid,
        is_tate=True, memo=text, tatememo=tate, memo_size=8, memo_bold=0, memo_italic=0,
        memofont=font(8), memo_color="black", boxid=boxid)
    f.update(changes)
    return f


def sample(shared=False, marks=False):
    taro = box(
        1, [50.0, 50.0, 130.0, 200.0], 11, lineids=[3], memoids=[5], zoku="長男",
        name="相続　太郎", birth="昭和10年1月1日", addr="東京都千代田区千代田1-1",
        tate_zoku="長\n男", tate_name=["相\n続", "太\n郎"], tate_birth="昭\n和\n一〇\n年",
        tate_addr=["東\n京\n都"], name_bold=1, namefont=font(12, "bold"), skuid=30, x=90.0,
        y=120.0, evx=91.0, evy=121.5, xmov=0.0, ymov=0.0, futuretag="将来の属性")
    hanako = box(2, [330.0, 50.0, 410.0, 200.0], 12, lineids=[3])
    child = box(4, [190.0, 280.0, 270.0, 430.0], 15, lineids=[6])
    fuhu = line(3, "fuhu", [1, 2], [6], [130.0, 125.0, 330.0, 125.0], 13)
    oyako = line(
        6, "oyako", [3, 4], [], [230.0, 125.0, 230.0, 255.0, 230.0, 255.0, 230.0, 280.0], 14,
        dash_ptrn=[4, 2], line_width=2, line_color="#336699", x=230.0, y=200.0,
        keep=[230.0, 125.0, 230.0, 280.0], movtarget=["y", 1], evx=231.0, evy=201.0)
    if marks:
        fuhu.update(rikon=1)
        oyako.update(yoshi=1)
    linked = memo(5, [140.0, 60.0], "備考\nメモ", ["備\n考", "メ\nモ"], 1)
    pressed_fields = memo(
        7, [590.0, 290.0], "押されたメモ", ["押\nさ\nれ\nた\nメ\nモ"], None,
        memo_italic=1, memofont=font(8, "italic"))
    snapshot = make(MemoText, pressed_fields)
    pressed = dict(pressed_fields)
    pressed.update(coords=[600.0, 300.0], keep=pickle.dumps(snapshot, protocol=2), x=601.0,
                   y=301.0, evx=601.0, evy=301.0, xmov=10.0, ymov=10.0)
    styles = [[10, 0, 0], [12, 0, 0], [10, 0, 0], [10, 0, 0], [8, 0, 0], [[], 1],
              ["black"] * 6 + ["#E4E4E4"], [0, 1, [], "black"]]
    if shared:
        # Objects shared in memory are written once and referred to after that.
        styles[5][0] = taro["dashptn"]
        hanako["zokufont"] = hanako["birthfont"] = hanako["diefont"]
        hanako["lineids"] = taro["lineids"]
    objects = [
        (make(Vemmo, taro), 11, 1), (make(Vemmo, hanako), 12, 2),
        (make(Setsuzoku, fuhu), 13, 3), (make(Vemmo, child), 15, 4),
        (make(MemoText, linked), 0, 5), (make(Setsuzoku, oyako), 14, 6),
        (make(MemoText, pressed), 0, 7)]
    return {
        "vemmolist": [[o, cid, aid] for o, cid, aid in objects],
        "absidnow": 8, "dispfontname": "IPA明朝", "xmax": 2800, "ymax": 2400,
        "boxstyles": styles,
    }


def compare(got, want, path, errors):
    if type(got) is not type(want):
        errors.append(f"{path}: {type(got).__name__} instead of {type(want).__name__}")
        return
    if isinstance(want, CLASSES):
        compare(vars(got), vars(want), path + "." + type(want).__name__, errors)
    elif isinstance(want, dict):
        if list(got) != list(want):
            errors.append(f"{path}: keys {list(got)} instead of {list(want)}")
            return
        for k in want:
            compare(got[k], want[k], f"{path}[{k!r}]", errors)
    elif isinstance(want, (list, tuple)):
        if len(got) != len(want):
            errors.append(f"{path}: {len(got)} items instead of {len(want)}")
            return
        for i, (g, w) in enumerate(zip(got, want)):
            compare(g, w, f"{path}[{i}]", errors)
    elif isinstance(want, bytes):
        compare(pickle.loads(got), pickle.loads(want), path + "<keep>", errors)
    elif got != want:
        errors.append(f"{path}: {got!r} instead of {want!r}")


def main():
    cmd, path = sys.argv[1], sys.argv[2]
    marks = sys.argv[3:] == ["marks"]
    if cmd in ("write", "write-dates"):
        doc = sample(shared=True, marks=marks)
        if cmd == "write-dates":
            doc["datestyle"] = {"calendar": sys.argv[3], "numerals": sys.argv[4]}
        with open(path, "wb") as f:
            pickle.dump(doc, f, protocol=2)
        return 0
    with open(path, "rb") as f:
        data = f.read()
    got = pickle.loads(data)
    if cmd == "dates":
        for o, _, _ in got["vemmolist"]:
            if isinstance(o, Vemmo):
                rows = [o.tate_birth.replace("\n", "/"), o.tate_die.replace("\n", "/")]
                print("\t".join([str(o.absid), o.birth, rows[0], o.die, rows[1]]))
        return 0
    errors = []
    if cmd == "check-dates":
        # What an earlier reader takes: the known keys, in their order; the new one after them.
        if list(got)[-1:] != ["datestyle"]:
            errors.append(f"keys {list(got)}: the date style is not the last")
        style = got.pop("datestyle", None)
        want = {"calendar": sys.argv[3], "numerals": sys.argv[4]}
        if style != want:
            errors.append(f"datestyle: {style!r} instead of {want!r}")
    compare(got, sample(marks=marks), "doc", errors)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
