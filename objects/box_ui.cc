// Person boxes on the sheet: drawing, dialog step, mouse handling, deletion and their undo.
#include "objects/box_ui.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/editor.h"
#include "edit/undo.h"
#include "objects/line_ui.h"
#include "model/box_layout.h"
#include "model/document_limits.h"
#include "objects/vemmo_dialog.h"
#include "styles/looks_dialog.h"
#include "text/unicode.h"

namespace vemmo {

namespace {

// The rows of a text, as views into it.
std::vector<std::string_view> split_rows(std::string_view s) {
  std::vector<std::string_view> rows;
  size_t start = 0;
  for (;;) {
    size_t nl = s.find('\n', start);
    rows.push_back(s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) return rows;
    start = nl + 1;
  }
}

// An address column's words; a text that is not UTF-8 is one word.
std::vector<std::string_view> words(std::string_view s) {
  auto w = unicode::split_words_utf8(s);
  return w ? std::move(*w) : std::vector<std::string_view>{s};
}

// The font at the size a text is drawn at.
FontDesc sized(FontDesc f, int size) {
  if (f.set) f.size = size;
  return f;
}

size_t char_count(std::string_view s) {
  auto starts = unicode::char_starts(s);
  return starts ? starts->size() : s.size();
}

// The floored remainder and truncated quotient of the lattice arithmetic.
double snap_step(double ev, int margin, int pitch, int size, double from) {
  double r = std::fmod(ev - margin, pitch);
  if (r < 0) r += pitch;
  if (r > size) return 0;
  return std::trunc((ev - margin) / pitch) * pitch + margin - from;
}

std::string tag(Absid aid, const char* word) {
  return std::to_string(aid) + word;
}

Value move_vector(double dx, double dy) {
  return List{{Value(dx), Value(dy)}};
}

}  // namespace

Boxes::Boxes(Editor& ed) : ed_(ed) {
  auto& tk = ed_.tk;
  // One command per event for all boxes; the binding passes the absid.
  // One command per event, bound once on the "box" tag of every box item: the handler finds
  // the box through the item under the pointer. Per-item bindings would make every deletion of
  // a rectangle scan Tk's whole binding table.
  auto with_box = [this](bool rect_only, auto f) {
    return [this, rect_only, f](const tk::CallArgs& a) {
      if (auto b = current_box(rect_only)) f(*b, a);
    };
  };
  press_cmd_ = tk.command(with_box(true,
                                   [this](Vemmo& b, const tk::CallArgs& a) {
                                     auto keep = find(b.absid);  // the handlers may delete it
                                     double x = ed_.canvas->canvasx(a.number(0));
                                     double y = ed_.canvas->canvasy(a.number(1));
                                     pressed(b, x, y);
                                     if (takeboxmemo) takeboxmemo(b, x, y);
                                     if (idcoords) idcoords(b);
                                   }),
                          "box_press");
  motion_cmd_ = tk.command(with_box(true,
                                    [this](Vemmo& b, const tk::CallArgs& a) {
                                      dragging(b, ed_.canvas->canvasx(a.number(0)),
                                               ed_.canvas->canvasy(a.number(1)));
                                    }),
                           "box_motion");
  release_cmd_ = tk.command(with_box(true, [this](Vemmo& b, const tk::CallArgs&) { b1release(b); }),
                            "box_release");
  // Texts answer to the double click and the context menu too; diagonals to nothing.
  double_cmd_ =
      tk.command(with_box(false, [this](Vemmo& b, const tk::CallArgs&) { vemmo_doubleclick(b); }),
                 "box_double");
  popup_cmd_ = tk.command(
      with_box(false,
               [this](Vemmo& b, const tk::CallArgs& a) { popup(b, a.integer(0), a.integer(1)); }),
      "box_popup");
  register_undo();
  ed_.redraw_kind["box"] = [this](DocObject& o) { redraw(dynamic_cast<Vemmo&>(o)); };
  ed_.setcoords_kind["box"] = [this](DocObject& o) { setcoords(dynamic_cast<Vemmo&>(o)); };
}

Boxes::~Boxes() {
  for (const auto* c : {&press_cmd_, &motion_cmd_, &release_cmd_, &double_cmd_, &popup_cmd_})
    ed_.tk.delete_command(*c);
}

std::shared_ptr<Vemmo> Boxes::find(Absid aid) {
  auto* e = ed_.doc.registry.find(aid);
  return e ? std::dynamic_pointer_cast<Vemmo>(e->obj) : nullptr;
}

tk::Obj Boxes::font(const FontDesc& f) {
  return fonts_.get(f);
}

tk::Options Boxes::text_options(const FontDesc& f, const std::string& color, const char* field,
                                const std::string& atrb) {
  // Words of every box text, made once.
  static const tk::Obj anchor_word("-anchor"), anchor("n"), fill_word("-fill"),
      tags_word("-tags"), font_word("-font"), text_word("-text");
  // The tags as the one text Tk reads them from: no list to make and print again.
  tk::Options o{anchor_word, anchor,    fill_word, tk::short_text(color),
                tags_word,   tk::Obj("vemmo box " + std::string(field) + ' ' + atrb)};
  if (f.set) {
    o.push_back(font_word);
    o.push_back(font(f));
  }
  o.push_back(text_word);
  o.emplace_back();  // the text, set per item
  return o;
}

// ---- creation ----

void Boxes::add_vemmo(double x, double y) {
  if (ed_.mode() != "Box") return;
  auto cell = ed_.vemmo_zahyo(x, y);
  if (!cell) return;
  auto box = make_box(*cell);
  if (!box->edit_cancel) {
    ed_.doc.registry.append(box, box->kuid, box->absid);
    ed_.undolist.push({"ADD", "BOX", snapshot(*box)});
  } else {
    ed_.canvas->remove(box->kuid);
    ed_.canvas->remove(tag(box->absid, "diag"));
  }
}

std::shared_ptr<Vemmo> Boxes::make_box(const Cell& cell, int paste, const CopyBuf* buf) {
  auto box = std::make_shared<Vemmo>(
      std::vector<double>{double(cell[0]), double(cell[1]), double(cell[2]), double(cell[3])},
      ed_.doc.default_box_styles);
  if (paste && buf) box->paste_from(*buf, paste);
  box->set_font_size_style(ed_.doc.tatefont);
  mkkukei(*box);
  if (!ed_.undo_flg()) box->absid = ed_.doc.registry.getabsid();
  show_diagline(*box);
  set_tag_bind(*box);
  // The record of the first dialog is dropped: the creator pushes its own.
  vemmo_edit(*box, paste);
  ed_.set_modified();
  return box;
}

void Boxes::replace_paste(Vemmo& b, const CopyBuf& buf, int opt) {
  b.paste_from(buf, opt);
  show_chg_style(b);
}

// ---- drawing ----

void Boxes::mkkukei(Vemmo& b) {
  // An empty dash and an empty fill are the rectangle's own defaults and are not sent: the
  // item is the same, and Tk parses fewer words for each of a thousand boxes.
  static const tk::Obj tags{tk::lit("vemmo"), tk::lit("box")};
  tk::Options o{tk::lit("-width"), b.outlinewidth, tk::lit("-outline"), b.outline_color,
                tk::lit("-tags"), tags};
  auto dash = drawn_dash(b.dashptn, b.outlinewidth);
  if (!dash.empty()) {
    o.push_back(tk::lit("-dash"));
    o.emplace_back(dash);
  }
  if (!b.bg_color.empty()) {
    o.push_back(tk::lit("-fill"));
    o.emplace_back(b.bg_color);
  }
  b.kuid = ed_.canvas->create_rectangle(b.kukei, o);
}

void Boxes::show_vemmo(Vemmo& b, bool clear) {
  auto& c = *ed_.canvas;
  const std::string atrb = tag(b.absid, "atrb");
  // Deleting by tag scans every item: skip it when the box has no texts yet.
  if (clear) c.remove(atrb);
  b.text_items.clear();
  const double X0 = b.kukei[0], Y0 = b.kukei[1], X1 = b.kukei[2];
  // Texts that would leave the box or run into each other are drawn smaller; the document
  // keeps the sizes chosen.
  const BoxFit fit = fit_box(b);
  const int size_zoku = fit.drawn[0], size_name = fit.drawn[1], size_birth = fit.drawn[2],
            size_die = fit.drawn[3];
  // The words of a field's items are built once and shared by its rows.
  auto text = [&](double x, double y, std::string_view s, tk::Options& o) {
    o.back() = tk::short_text(s);
    b.text_items.push_back(c.create_text(x, y, o));
  };

  // Relationship: one column at the right edge.
  double y = Y0 + 3;
  auto zoku_o = text_options(sized(b.zokufont, size_zoku), b.zoku_color, "zoku", atrb);
  for (const auto& row : split_rows(b.tate_zoku)) {
    text(X1 - size_zoku, y, row, zoku_o);
    y += px(size_zoku);
  }

  // Name: columns centred on the box, the first line rightmost.
  {
    const int fh = px(size_name);
    size_t tct = 0;
    for (const auto& col : b.tate_name.cols) tct = std::max(tct, words(col).size());
    double y0 = Y0 + ysize / 2.0 - std::trunc(static_cast<double>(tct) * fh / 2.0);
    const size_t n = b.tate_name.cols.size();
    double x = X0 + xsize / 2.0;
    if (n >= 2 && n % 2 == 1) x += static_cast<double>((n - 1) / 2) * fh;
    if (n >= 2 && n % 2 == 0) x += static_cast<double>(n / 2) * fh / 2.0;
    auto name_o = text_options(sized(b.namefont, size_name), b.name_color, "name", atrb);
    for (const auto& col : b.tate_name.cols) {
      double yy = y0;
      for (const auto& row : split_rows(col)) {
        text(x, yy, row, name_o);
        yy += fh;
      }
      x -= fh;
    }
  }

  // The birth date shares the right-hand column with the relationship above it.
  dateshow(b, split_rows(b.tate_birth), X1 - size_birth, size_birth, sized(b.birthfont, size_birth),
           "birth", b.birth_color, shown_rows(b.tate_birth) > 0 ? shown_rows(b.tate_zoku) : 0,
           size_zoku);
  dateshow(b, split_rows(b.tate_die), X0 + size_die, size_die, sized(b.diefont, size_die), "die",
           b.die_color);

  // Address: columns in the gap right of the box; blank rows take no place.
  {
    const int fh = px(b.size_addr);
    const size_t n = b.tate_addr.cols.size();
    double x = X1 + fh / 2.0 + (static_cast<double>(n) - 1) * fh + fntsp;
    auto addr_o = text_options(b.addrfont, b.addr_color, "addr", atrb);
    for (const auto& col : b.tate_addr.cols) {
      double yy = Y0 + norkon_ys + fntsp;
      for (const auto& w : words(col)) {
        text(x, yy, w, addr_o);
        yy += fh;
      }
      x -= fh;
    }
  }
}

void Boxes::dateshow(Vemmo& b, const std::vector<std::string_view>& tl, double x, int size,
                     const FontDesc& fnt, const char* dname, const std::string& colorcode,
                     std::size_t zoku_rows, int zoku_size) {
  size_t imx = 0;
  for (const auto& e : tl) imx = std::max(imx, char_count(e));
  const int fn = px(size);
  double y = date_top(b.kukei[1], b.kukei[3], size, tl.size(), imx == 4,
                      zoku_size ? zoku_size : b.size_zoku, zoku_rows);
  auto o = text_options(fnt, colorcode, dname, tag(b.absid, "atrb"));
  auto text = [&](double tx, double ty, std::string_view s) {
    o.back() = tk::short_text(s);
    b.text_items.push_back(ed_.canvas->create_text(tx, ty, o));
  };
  for (const auto& e : tl) {
    // A row of four characters is drawn as two of two.
    auto starts = unicode::char_starts(e);
    if (starts && starts->size() == 4) {
      text(x, y, e.substr(0, (*starts)[2]));
      y += fn;
      text(x + fntsp, y, e.substr((*starts)[2]));
      y += fn;
    } else {
      text(x, y, e);
      y += fn;
    }
  }
}

void Boxes::show_diagline(Vemmo& b, bool clear) {
  if (clear) ed_.canvas->remove(tag(b.absid, "diag"));
  b.diag_items.clear();
  if (b.diagline == no_diag) return;
  auto c = ed_.canvas->coords(b.kuid);
  if (c.size() < 4) return;
  if (b.diagline == both_diag || b.diagline == l_diag) show_diagline_sub(b, c[0], c[3], c[2], c[1]);
  if (b.diagline == both_diag || b.diagline == r_diag) show_diagline_sub(b, c[0], c[1], c[2], c[3]);
}

void Boxes::show_diagline_sub(Vemmo& b, double x0, double y0, double x1, double y1) {
  // No dash is the line item's own default.
  tk::Options o{tk::lit("-width"), b.diagwidth, tk::lit("-fill"), b.diagcolor, tk::lit("-tags"),
                tk::Obj{tk::lit("vemmo"), tk::lit("box"), tk::lit("diag"), tag(b.absid, "diag")}};
  auto dash = drawn_dash(b.diagptrn, b.diagwidth);
  if (!dash.empty()) {
    o.push_back(tk::lit("-dash"));
    o.emplace_back(dash);
  }
  b.diag_items.push_back(ed_.canvas->create_line({x0, y0, x1, y1}, o));
}

void Boxes::redraw(Vemmo& b) {
  mkkukei(b);
  if (auto* e = ed_.doc.registry.find(b.absid)) e->cid = b.kuid;
  // Whoever redraws has deleted the box's old items (undo, load, export).
  show_vemmo(b, false);
  show_diagline(b, false);
  set_tag_bind(b);
}

void Boxes::show_chg_font(Vemmo& b) {
  b.set_font_size_style(ed_.doc.tatefont);
  show_vemmo(b);
}

void Boxes::show_chg_style(Vemmo& b) {
  show_chg_font(b);
  ed_.canvas->itemconfigure(b.kuid, {"-fill", b.bg_color, "-dash",
                                     tk::Obj(drawn_dash(b.dashptn, b.outlinewidth)), "-width",
                                     b.outlinewidth, "-outline", b.outline_color});
  show_diagline(b);
}

void Boxes::set_style(Vemmo& b, const BoxLooksResult& boxlookslist) {
  b.get_result(boxlookslist);
  show_chg_style(b);
}

void Boxes::setcoords(Vemmo& b) {
  auto c = ed_.canvas->coords(b.kuid);
  if (c.size() == 4) b.kukei = c;
}

Value Boxes::snapshot(Vemmo& b) {
  setcoords(b);
  return b.to_value();
}

// ---- the text dialog step ----

std::optional<UndoRecord> Boxes::vemmo_edit(Vemmo& b, int paste) {
  if (paste) {
    show_vemmo(b);
    return std::nullopt;
  }
  auto human = b.human();
  Vemmo_dialog dlg(ed_.tk, Editor::canvas_path, "相続人属性の編集", human, ed_.doc.tatefont,
                   ed_.chkres.xte.value_or(false));
  dlg.fit_note = [&b](const VemmoDialogResult& r) {
    Vemmo typed;
    typed.kukei = b.kukei;
    typed.tate_zoku = r.tate_zoku;
    typed.tate_name = Columns{true, r.tate_name};
    typed.tate_birth = r.tate_birth;
    typed.tate_die = r.tate_die;
    typed.size_zoku = b.size_zoku;
    typed.size_name = b.size_name;
    typed.size_birth = b.size_birth;
    typed.size_die = b.size_die;
    return fit_note(fit_box(typed));
  };
  dlg.run();
  if (!dlg.result) {
    b.edit_cancel = true;
    return std::nullopt;
  }
  const auto& r = *dlg.result;
  std::optional<UndoRecord> record;
  if (r.texts != human) {
    b.edit_cancel = false;
    record = UndoRecord{"CHG", "BOX", snapshot(b)};
    b.zoku = r.texts[0];
    b.name = r.texts[1];
    b.birth = r.texts[2];
    b.die = r.texts[3];
    b.addr = r.texts[4];
    b.tate_zoku = r.tate_zoku;
    b.tate_name = Columns{true, r.tate_name};
    b.tate_birth = r.tate_birth;
    b.tate_die = r.tate_die;
    b.tate_addr = Columns{true, r.tate_addr};
  }
  show_vemmo(b);
  return record;
}

// ---- the looks dialog step ----

std::optional<Value> Boxes::looks_conf(Vemmo& b) {
  static constexpr const char* now_style_color = "lightblue";  // the box being styled
  ed_.canvas->itemconfigure(b.kuid, {"-fill", now_style_color});
  VemmoLooks_dialog dlg(ed_, Editor::canvas_path, "ボックス表示設定",
                        style_record_from_looks(b.looks()));
  dlg.run();
  if (!dlg.result) {
    ed_.canvas->itemconfigure(b.kuid, {"-fill", b.bg_color});
    return std::nullopt;
  }
  // Every confirmed dialog counts as a change, also with the values unchanged.
  std::optional<Value> snap;
  if (!ed_.undo_flg()) snap = snapshot(b);
  b.get_result(*dlg.result);
  show_chg_style(b);
  ed_.set_modified();
  return snap;
}

// ---- mouse handling ----

void Boxes::set_tag_bind(Vemmo&) {
  // The bindings are shared by all boxes (see the constructor): made once per canvas.
  if (bound_canvas_ == ed_.canvas.get()) return;
  bound_canvas_ = ed_.canvas.get();
  auto& c = *ed_.canvas;
  const char* ctx = ed_.context_menu_event();
  c.tag_bind("box", "<Button-1>", press_cmd_ + " %x %y");
  c.tag_bind("box", "<Button1-Motion>", motion_cmd_ + " %x %y");
  c.tag_bind("box", "<ButtonRelease-1>", release_cmd_);
  c.tag_bind("box", "<Double-Button-1>", double_cmd_);
  c.tag_bind("box", ctx, popup_cmd_ + " %X %Y");
}

std::vector<long> Boxes::items_with_memos(const Vemmo& b) {
  std::vector<long> items;
  b.canvas_items(items);
  for (Absid m : b.memoids)
    if (auto* e = ed_.doc.registry.find(m)) e->obj->canvas_items(items);
  return items;
}

std::shared_ptr<Vemmo> Boxes::current_box(bool rect_only) {
  if (auto* e = ed_.current_entry())
    if (auto b = std::dynamic_pointer_cast<Vemmo>(e->obj)) return b;
  if (rect_only) return nullptr;
  for (const auto& t : ed_.canvas->gettags("current")) {
    if (t.size() > 4 && t.compare(t.size() - 4, 4, "atrb") == 0)
      return find(std::stoll(t.substr(0, t.size() - 4)));
  }
  return nullptr;
}

void Boxes::pressed(Vemmo& b, double x, double y) {
  setcoords(b);
  armed_.reset();
  const std::string mode = ed_.mode();
  if (mode == "Nor") {
    // The press that completes a box-memo link is no drag.
    if (ed_.boxmemo_flg) return;
    if (group_press && group_press(b)) return;
    armed_ = b.absid;
    b.skuid = ed_.canvas->create_rectangle(b.kukei, {"-outline", "gray"});
    b.skukei = b.kukei;
    b.x = x;
    b.y = y;
  } else if (mode == "Del") {
    auto list = deleteme(b);
    if (!list.empty()) {
      ed_.undolist.push({"DEL", "BOX", List{std::move(list)}});
      ed_.set_modified();
    }
  }
}

void Boxes::dragging(Vemmo& b, double evx, double evy) {
  b.evx = evx;
  b.evy = evy;
  if (ed_.mode() != "Nor" || !b.x || armed_ != b.absid) return;
  auto& c = *ed_.canvas;
  double xmov = snap_step(evx, xmargin, xttl, xsize, b.kukei[0]);
  double ymov = snap_step(evy, ymargin, yttl, ysize, b.kukei[1]);
  b.xmov = xmov;
  b.ymov = ymov;
  if (xmov != 0 || ymov != 0) {
    auto r = c.coords(b.kuid);
    // Only the drawing occupies a cell; marks shown on the sheet (the page frame) do not.
    auto in_the_way =
        c.find_overlapping(r[0] + xmov + 2, r[1] + ymov + 2, r[2] + xmov - 2, r[3] + ymov - 2);
    std::erase_if(in_the_way, [&c](long id) {
      auto tags = c.gettags(id);
      return std::find(tags.begin(), tags.end(), "vemmo") == tags.end();
    });
    if (in_the_way.empty()) {
      c.move_items(items_with_memos(b), xmov, ymov);
      List data{{List{{Value("BOX"), Value(b.absid), move_vector(-xmov, -ymov)}}}};
      setcoords(b);
      // The linked memos' anchors follow too: row and column commands go by them.
      if (memo_setcoords)
        for (Absid m : b.memoids) memo_setcoords(m);
      if (!b.lineids.empty() && withlines)
        for (auto& e : withlines(b)) data.items.push_back(std::move(e));
      ed_.undolist.push({"MOV", "BOX", std::move(data)});
      ed_.set_modified();
      *b.x += xmov;
      *b.y += ymov;
    }
  } else if (!b.skukei.empty() && b.skuid) {
    auto follow = [](double box_offset, double p) {
      double wanted = std::abs(p) <= 40 ? p : (p >= 0 ? 40 : -40);
      return wanted - box_offset;
    };
    double dx = follow(b.skukei[0] - b.kukei[0], evx - *b.x);
    double dy = follow(b.skukei[1] - b.kukei[1], evy - *b.y);
    c.move(*b.skuid, dx, dy);
    b.skukei = c.coords(*b.skuid);
  }
  setcoords(b);
}

void Boxes::b1release(Vemmo& b) {
  if (armed_ == b.absid) armed_.reset();
  if (ed_.mode() != "Nor") return;
  if (!b.skukei.empty()) {
    if (b.skuid) ed_.canvas->remove(*b.skuid);
    b.skukei.clear();
  }
}

void Boxes::vemmo_doubleclick(Vemmo& b) {
  auto record = vemmo_edit(b);
  if (record && !ed_.undo_flg()) {
    ed_.undolist.push(std::move(*record));
    ed_.set_modified();
  }
}

void Boxes::popup(Vemmo& b, long x_root, long y_root) {
  const std::string mode = ed_.mode();
  if (ed_.feature<Lines>() && ed_.feature<Lines>()->pending_one()) return;
  if (ed_.boxmemo_flg) return;
  ed_.cur_insta = ed_.doc.registry.entries()[ed_.doc.registry.vemmo_idx(b.absid)].obj;
  ed_.post_popup(Editor::popup_menu, x_root, y_root, ed_.cur_insta.get());
}

// ---- deletion ----

std::vector<Value> Boxes::deleteme(Vemmo& b) {
  std::vector<Value> list;
  auto keep = find(b.absid);  // hold the box while its memos and lines go
  if (!b.memoids.empty() && delete_memo) {
    auto memos = b.memoids;
    for (Absid m : memos)
      if (auto snap = delete_memo(m)) list.push_back(std::move(*snap));
  }
  if (!b.lineids.empty() && delline_sub) {
    auto lines = b.lineids;
    for (Absid l : lines) {
      if (!ed_.doc.registry.find(l)) continue;  // an earlier cascade took it
      auto snaps = delline_sub(l);
      if (!ed_.undo_flg())
        for (auto& s : snaps) list.push_back(std::move(s));
    }
  }
  if (!ed_.undo_flg()) list.push_back(snapshot(b));
  ed_.canvas->remove(b.kuid);
  ed_.doc.registry.remove(b.absid);
  ed_.canvas->remove(tag(b.absid, "atrb"));
  ed_.canvas->remove(tag(b.absid, "diag"));
  b.text_items.clear();
  b.diag_items.clear();
  return list;
}

void Boxes::popedit() {
  auto b = std::dynamic_pointer_cast<Vemmo>(ed_.cur_insta);
  if (!b) return;
  auto record = vemmo_edit(*b);
  if (record && !ed_.undo_flg()) {
    ed_.undolist.push(std::move(*record));
    ed_.set_modified();
  }
}

void Boxes::popstyle() {
  auto b = std::dynamic_pointer_cast<Vemmo>(ed_.cur_insta);
  if (!b) return;
  if (auto snap = looks_conf(*b)) ed_.undolist.push({"CHG", "BOX", std::move(*snap)});
}

void Boxes::popdelete() {
  auto b = std::dynamic_pointer_cast<Vemmo>(ed_.cur_insta);
  if (!b) return;
  auto list = deleteme(*b);
  if (!list.empty()) {
    ed_.undolist.push({"DEL", "BOX", List{std::move(list)}});
    ed_.set_modified();
  }
}

// ---- undo ----

void Boxes::register_undo() {
  Undo& u = *ed_.feature<Undo>();
  auto remove_added = [this](const UndoRecord& r) {
    Absid aid = r.data.as_instance().state.find("absid")->as_int();
    deleteme(ed_.doc.registry.insta<Vemmo>(aid));
  };
  u.on("ADD", "BOX", remove_added);
  u.on("PASTE", "BOX", remove_added);
  auto replace = [this](const UndoRecord& r) {
    auto restored = Vemmo::from_value(r.data);
    auto& reg = ed_.doc.registry;
    auto& entry = reg.entries()[reg.vemmo_idx(restored->absid)];
    auto& c = *ed_.canvas;
    // The box goes back to its place in the stacking order, under the memos and lines above it.
    const long below = c.find_below(entry.cid);
    c.remove(entry.cid);
    c.remove(tag(restored->absid, "atrb"));
    c.remove(tag(restored->absid, "diag"));
    entry.obj = restored;
    redraw(*restored);
    if (below != 0) {
      c.raise(restored->kuid, below);
    } else {
      c.lower(restored->kuid);
    }
    c.raise(tag(restored->absid, "diag"), restored->kuid);
    c.raise(tag(restored->absid, "atrb"), restored->kuid);
  };
  u.on("CHG", "BOX", replace);
  u.on("REPLACE", "BOX", replace);
  u.on("MOV", "BOX",
       [this](const UndoRecord& r) { ed_.feature<Undo>()->replay_drag_entries(r.data.items()); });
  u.on_move_entry("BOX", [this](const std::vector<Value>& e) {
    Absid aid = e.at(1).as_int();
    auto& b = ed_.doc.registry.insta<Vemmo>(aid);
    const auto& v = e.at(2).items();
    double dx = v.at(0).as_number(), dy = v.at(1).as_number();
    ed_.canvas->move_items(items_with_memos(b), dx, dy);
    setcoords(b);
    if (memo_setcoords)
      for (Absid m : b.memoids) memo_setcoords(m);
  });
  u.on("DEL", "BOX", [this](const UndoRecord& r) { ed_.feature<Undo>()->restore_deleted(r.data.items()); });
  u.on_restore("Vemmo", [this](const Value& snap) {
    auto box = Vemmo::from_value(snap);
    ed_.doc.registry.append(box, box->kuid, box->absid);
    redraw(*box);
  });
}

}  // namespace vemmo
