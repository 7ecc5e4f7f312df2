// A connection line (marriage or parent-child) as a document object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/registry.h"
#include "model/value.h"
#include "model/field_codec.h"

namespace vemmo {

struct Setsuzoku : DocObject {
  Setsuzoku() : DocObject("line") {}

  std::string twoof;               // "fuhu" (marriage) or "oyako" (parent-child)
  std::vector<Absid> frtoids;      // the two end objects, in pick order
  std::vector<Absid> lineids;      // parent-child lines hung from this marriage line
  std::vector<double> linecoords;  // polyline x0, y0, x1, y1, ...
  bool drag_flg = false;
  std::vector<int> dash_ptrn;
  int line_width = 1;
  std::string line_color = "black";
  long lineid = 0;  // the current canvas item
  // Working values of a segment drag; absent until the first press in standard mode.
  std::optional<double> x, y;
  std::optional<std::vector<double>> keep;
  std::optional<Value> movtarget;  // ["x" or "y", segment index]
  std::optional<double> evx, evy;
  // Marks, stored only once set (0 or 1): a cross of divorce on a marriage line, a double line
  // of adoption on a parent-child line. Readers that do not know them keep or ignore them.
  std::optional<int> rikon, yoshi;
  Dict extra;
  // The canvas items of the marks (not stored): they follow the line's item.
  std::vector<long> markids;

  template <typename F>
  void fields(F&& f) {
    f("type", type);
    f("absid", absid);
    f("twoof", twoof);
    f("frtoids", frtoids);
    f("lineids", lineids);
    f("linecoords", linecoords);
    f("drag_flg", drag_flg);
    f("dash_ptrn", dash_ptrn);
    f("line_width", line_width);
    f("line_color", line_color);
    f("lineid", lineid);
    f("x", x);
    f("y", y);
    f("keep", keep);
    f("movtarget", movtarget);
    f("evx", evx);
    f("evy", evy);
    f("rikon", rikon);
    f("yoshi", yoshi);
  }

  void canvas_items(std::vector<CanvasId>& out) const override {
    if (lineid != 0) out.push_back(lineid);
    out.insert(out.end(), markids.begin(), markids.end());
  }
  // The mark this kind of line can carry is set.
  bool has_rikon() const { return twoof == "fuhu" && rikon.value_or(0) != 0; }
  bool has_yoshi() const { return twoof == "oyako" && yoshi.value_or(0) != 0; }

  void addlineid(Absid lid) { lineids.push_back(lid); }
  void dellineid(Absid lid);

  Value to_value() const;
  static std::shared_ptr<Setsuzoku> from_value(const Value& v);
};

}  // namespace vemmo
