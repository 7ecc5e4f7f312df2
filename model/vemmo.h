// The person box: its fields as a document object, independent of drawing.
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

struct CopyBuf;

struct Vemmo : DocObject {
  Vemmo() : DocObject("box") {}
  // A new box on a cell, styled from the default style record.
  Vemmo(const std::vector<double>& zahyo, const BoxStyleRecord& style);

  std::vector<double> kukei;   // rectangle [x0, y0, x1, y1], refreshed from the canvas
  std::vector<double> skukei;  // shadow rectangle while dragging; empty otherwise
  std::vector<Absid> lineids;  // lines ending at this box
  std::vector<Absid> memoids;  // memos linked to this box
  bool edit_cancel = false;    // the last text dialog was cancelled
  std::string zoku, name, birth, die, addr;
  std::string tate_zoku;
  Columns tate_name;
  std::string tate_birth, tate_die;
  Columns tate_addr;
  int size_zoku = 0, size_name = 0, size_birth = 0, size_die = 0, size_addr = 0;
  int zoku_bold = 0, name_bold = 0, birth_bold = 0, die_bold = 0, addr_bold = 0;
  int zoku_italic = 0, name_italic = 0, birth_italic = 0, die_italic = 0, addr_italic = 0;
  std::vector<int> dashptn;
  int outlinewidth = 1;
  std::string zoku_color, name_color, birth_color, die_color, addr_color;
  std::string outline_color, bg_color;
  int diagline = no_diag;
  int diagwidth = 1;
  std::vector<int> diagptrn;
  std::string diagcolor;
  FontDesc zokufont, namefont, birthfont, diefont, addrfont;
  long kuid = 0;  // the rectangle item
  // The items of the texts and of the diagonals as last drawn; not stored.
  std::vector<long> text_items, diag_items;
  // Set by the first drag and kept from then on.
  std::optional<long> skuid;
  std::optional<double> x, y, evx, evy, xmov, ymov;
  Dict extra;  // attributes of a stored object that no field takes; written back unchanged

  // Visits every field in the order the constructor makes them.
  template <typename F>
  void fields(F&& f);

  void canvas_items(std::vector<CanvasId>& out) const override {
    if (kuid != 0) out.push_back(kuid);
    out.insert(out.end(), text_items.begin(), text_items.end());
    out.insert(out.end(), diag_items.begin(), diag_items.end());
  }

  void addlineid(Absid lid) { lineids.push_back(lid); }
  void dellineid(Absid lid);
  // Copies the style fields from a record (creation) or a looks result (the looks dialog).
  void style_from(const BoxStyleRecord& r);
  void get_result(const BoxLooksResult& r);
  BoxLooksResult looks() const;
  BoxStyleRecord style_record() const;
  // The clipboard's copy of this box; and taking texts, style or both (a paste option) from one.
  CopyBuf copy_buf() const;
  void from_buf_without_style(const CopyBuf& buf);
  void from_buf_style(const CopyBuf& buf);
  void paste_from(const CopyBuf& buf, int opt);
  // The five font fields for the display font family.
  void set_font_size_style(const std::string& tatefont);
  // The five texts in dialog order.
  std::array<std::string, 5> human() const { return {zoku, name, birth, die, addr}; }

  Value to_value() const;  // a snapshot: class, fields and any extra attributes
  static std::shared_ptr<Vemmo> from_value(const Value& v);
};

template <typename F>
void Vemmo::fields(F&& f) {
  f("type", type);
  f("absid", absid);
  f("kukei", kukei);
  f("skukei", skukei);
  f("lineids", lineids);
  f("memoids", memoids);
  f("edit_cancel", edit_cancel);
  f("zoku", zoku);
  f("name", name);
  f("birth", birth);
  f("die", die);
  f("addr", addr);
  f("tate_zoku", tate_zoku);
  f("tate_name", tate_name);
  f("tate_birth", tate_birth);
  f("tate_die", tate_die);
  f("tate_addr", tate_addr);
  f("size_zoku", size_zoku);
  f("zoku_bold", zoku_bold);
  f("zoku_italic", zoku_italic);
  f("size_name", size_name);
  f("name_bold", name_bold);
  f("name_italic", name_italic);
  f("size_birth", size_birth);
  f("birth_bold", birth_bold);
  f("birth_italic", birth_italic);
  f("size_die", size_die);
  f("die_bold", die_bold);
  f("die_italic", die_italic);
  f("size_addr", size_addr);
  f("addr_bold", addr_bold);
  f("addr_italic", addr_italic);
  f("dashptn", dashptn);
  f("outlinewidth", outlinewidth);
  f("zoku_color", zoku_color);
  f("name_color", name_color);
  f("birth_color", birth_color);
  f("die_color", die_color);
  f("addr_color", addr_color);
  f("outline_color", outline_color);
  f("bg_color", bg_color);
  f("diagline", diagline);
  f("diagwidth", diagwidth);
  f("diagptrn", diagptrn);
  f("diagcolor", diagcolor);
  f("zokufont", zokufont);
  f("namefont", namefont);
  f("birthfont", birthfont);
  f("diefont", diefont);
  f("addrfont", addrfont);
  f("kuid", kuid);
  f("skuid", skuid);
  f("x", x);
  f("y", y);
  f("evx", evx);
  f("evy", evy);
  f("xmov", xmov);
  f("ymov", ymov);
}

}  // namespace vemmo
