// A memo text as a document object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/registry.h"
#include "model/value.h"
#include "model/field_codec.h"
#include "model/font_desc.h"
#include "model/box_style.h"

namespace vemmo {

struct MemoText : DocObject {
  MemoText() : DocObject("memo") {}

  std::vector<double> coords;  // anchor: the first text item's position
  bool empty = true;           // no text yet, or deleted
  bool displayed = false;      // its items are on the canvas
  bool drag_flg = false;
  // absid comes from DocObject; it is handed out when the memo first gets text.
  bool is_tate = true;  // vertical writing
  std::string memo;     // the text, trimmed, lines joined by "\n"
  Columns tatememo;     // its vertical form, one text per column
  int memo_size = size_me;
  int memo_bold = 0;
  int memo_italic = 0;
  FontDesc memofont;
  std::string memo_color = "black";
  std::optional<Absid> boxid;  // the linked box; stored as None when unlinked
  // Set by presses and drags; kept once set.
  std::optional<Value> keep;  // snapshot at the last press (without its own keep)
  std::optional<double> x, y, evx, evy, xmov, ymov;
  Dict extra;
  // The text items as last drawn, in the order made (the first stands at coords); not stored.
  std::vector<long> text_items;

  void canvas_items(std::vector<CanvasId>& out) const override {
    out.insert(out.end(), text_items.begin(), text_items.end());
  }

  template <typename F>
  void fields(F&& f) {
    f("type", type);
    f("coords", coords);
    f("empty", empty);
    f("displayed", displayed);
    f("drag_flg", drag_flg);
    f("absid", absid);
    f("is_tate", is_tate);
    f("memo", memo);
    f("tatememo", tatememo);
    f("memo_size", memo_size);
    f("memo_bold", memo_bold);
    f("memo_italic", memo_italic);
    f("memofont", memofont);
    f("memo_color", memo_color);
    // boxid is written by to_value: None when unlinked.
    f("keep", keep);
    f("x", x);
    f("y", y);
    f("evx", evx);
    f("evy", evy);
    f("xmov", xmov);
    f("ymov", ymov);
  }

  void set_font_size_style(const std::string& tatefont) {
    memofont = set_font_sub(tatefont, memo_size, memo_bold, memo_italic);
  }

  // keep_field: whether the snapshot carries the memo's own keep (a press snapshot does not).
  Value to_value(bool keep_field = true) const;
  static std::shared_ptr<MemoText> from_value(const Value& v);
};

}  // namespace vemmo
