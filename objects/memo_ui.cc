// Memo texts on the sheet: creation, drawing, dialogs, mouse handling, box links and undo.
#include "objects/memo_ui.h"

#include <algorithm>

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "objects/line_ui.h"
#include "edit/undo.h"
#include "objects/box_ui.h"
#include "objects/memo_dialog.h"
#include "model/vemmo.h"
#include "text/unicode.h"
#include "model/vemmo.h"

namespace vemmo {

namespace {

constexpr const char* now_edit_color = "orange";      // a memo under the pointer
constexpr const char* now_boxmemo_color = "#66cccc";  // the box or memo box-memo mode works on
constexpr const char* style_dialog_color = "blue";    // a memo whose size dialog is open

// A memo's own canvas tag: absid 42 gives "42memo", and current_memo parses this form back into an
// absid.
std::string memo_tag(Absid aid) {
  return std::to_string(aid) + "memo";
}
// The tag added to every text item of a memo linked to a box: box 7 gives "7boxmemo".
std::string boxmemo_tag(Absid box) {
  return std::to_string(box) + "boxmemo";
}

// Splits on '\n' and keeps empty pieces: "a\n\nb" gives {"a", "", "b"}, "a\n" gives {"a", ""}, and
// "" gives one empty piece. Each piece is drawn as its own row.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t nl = s.find('\n', start);
    out.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) return out;
    start = nl + 1;
  }
}

Absid absid_of(const Value& snapshot) {
  // The snapshot's "absid" field is dereferenced without a check, so the snapshot must contain it.
  return detail::whole(*snapshot.as_instance().state.find("absid"));
}

// The [memo absid, box absid] payload of the link records.
Value link_pair(Absid memo, Absid box) {
  return List{{Value(memo), Value(box)}};
}

// Keeps the id list free of duplicates, so remove_id, which erases only the first match, removes
// the id completely.
void add_once(std::vector<Absid>& ids, Absid aid) {
  if (std::find(ids.begin(), ids.end(), aid) == ids.end()) ids.push_back(aid);
}

void remove_id(std::vector<Absid>& ids, Absid aid) {
  auto it = std::find(ids.begin(), ids.end(), aid);
  if (it != ids.end()) ids.erase(it);
}

}  // namespace

Memos::Memos(Editor& ed) : ed_(ed) {
  auto& tk = ed_.tk;
  // One command per event, bound once on the "memo" tag of every memo text: the handler finds
  // the memo through the item under the pointer, as boxes and lines do.
  auto with_memo = [this](auto f) {
    return [this, f](const tk::CallArgs& a) {
      if (auto m = current_memo()) f(*m, a);  // m holds the memo while handlers delete it
    };
  };
  // %x and %y are window coordinates; canvasx and canvasy convert them to sheet coordinates so
  // that presses and drags stay correct when the canvas is scrolled.
  auto sheet_x = [this](const tk::CallArgs& a) { return ed_.canvas->canvasx(a.number(0)); };
  auto sheet_y = [this](const tk::CallArgs& a) { return ed_.canvas->canvasy(a.number(1)); };
  enter_cmd_ =
      tk.command(with_memo([this](MemoText& m, const tk::CallArgs&) { enter(m); }), "memo_enter");
  leave_cmd_ =
      tk.command(with_memo([this](MemoText& m, const tk::CallArgs&) { leave(m); }), "memo_leave");
  press_cmd_ = tk.command(with_memo([this, sheet_x, sheet_y](MemoText& m, const tk::CallArgs& a) {
                            pressed(m, sheet_x(a), sheet_y(a));
                          }),
                          "memo_press");
  motion_cmd_ = tk.command(with_memo([this, sheet_x, sheet_y](MemoText& m, const tk::CallArgs& a) {
                             dragging(m, sheet_x(a), sheet_y(a));
                           }),
                           "memo_motion");
  release_cmd_ = tk.command(with_memo([this](MemoText& m, const tk::CallArgs&) { b1release(m); }),
                            "memo_release");
  double_cmd_ = tk.command(
      with_memo([this](MemoText& m, const tk::CallArgs&) { memo_doubleclick(m); }), "memo_double");
  popup_cmd_ = tk.command(with_memo([this](MemoText& m, const tk::CallArgs& a) {
                            memopop(m, a.integer(0), a.integer(1));
                          }),
                          "memo_popup");

  // The box hooks are installed only when Boxes is present. The destructor clears them, so Boxes
  // is never left calling into a destroyed Memos.
  if (ed_.feature<Boxes>()) {
    ed_.feature<Boxes>()->takeboxmemo = [this](Vemmo& b, double, double) { takeboxmemo(b); };
    ed_.feature<Boxes>()->delete_memo = [this](Absid aid) -> std::optional<Value> {
      auto m = find(aid);
      // Gives the memo's snapshot, or nullopt when the absid is not a registered memo or when
      // deleteme is running during undo.
      return m ? deleteme(*m) : std::nullopt;
    };
    ed_.feature<Boxes>()->memo_setcoords = [this](Absid aid) {
      if (auto m = find(aid)) setcoords(*m);
    };
  }
  // Escape and any press on the menu bar end a waiting box-memo operation.
  auto end_waiting = [this] {
    if (ed_.boxmemo_flg && boxmemo_func) {
      auto f = boxmemo_func;  // the call clears the slot
      f();
    }
  };
  ed_.events.waiting_cancelled.on(end_waiting);
  // The reference dynamic_cast throws std::bad_cast if an object registered as "memo" is not a
  // MemoText.
  ed_.redraw_kind["memo"] = [this](DocObject& o) { redraw(dynamic_cast<MemoText&>(o)); };
  ed_.setcoords_kind["memo"] = [this](DocObject& o) { setcoords(dynamic_cast<MemoText&>(o)); };
  register_undo();
}

Memos::~Memos() {
  if (boxmemo_bind_) ed_.canvas_press.remove(boxmemo_bind_);
  if (ed_.feature<Boxes>()) {
    ed_.feature<Boxes>()->takeboxmemo = nullptr;
    ed_.feature<Boxes>()->delete_memo = nullptr;
    ed_.feature<Boxes>()->memo_setcoords = nullptr;
  }
  // Deletes the seven Tcl commands registered in the constructor.
  for (const auto* c : {&enter_cmd_, &leave_cmd_, &press_cmd_, &motion_cmd_, &release_cmd_,
                        &double_cmd_, &popup_cmd_})
    ed_.tk.delete_command(*c);
}

std::shared_ptr<MemoText> Memos::find(Absid aid) {
  auto* e = ed_.doc.registry.find(aid);
  // Gives null when the absid is unregistered or when its entry is not a MemoText.
  return e ? std::dynamic_pointer_cast<MemoText>(e->obj) : nullptr;
}

std::shared_ptr<MemoText> Memos::current_memo() {
  for (const auto& t : ed_.canvas->gettags("current")) {
    // The memo's own tag is its absid followed by "memo" (a link tag ends in "boxmemo").
    if (t.size() <= 4 || t.compare(t.size() - 4, 4, "memo") != 0) continue;
    // For "42memo" the digits are "42" and find(42) is called. "7boxmemo" leaves "7box", which
    // fails the digit test. The plain "memo" tag has length 4 and was already skipped.
    const std::string digits = t.substr(0, t.size() - 4);
    if (std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
      return find(std::stoll(digits));
  }
  return nullptr;
}

tk::Obj Memos::font(const FontDesc& f) {
  return fonts_.get(f);
}

// The menu target as it is registered now: an undo may have replaced the object since.
std::shared_ptr<MemoText> Memos::target_memo() {
  if (!ed_.cur_insta || ed_.cur_insta->type != "memo") return nullptr;
  return find(ed_.cur_insta->absid);
}

std::shared_ptr<Vemmo> Memos::target_box() {
  if (!ed_.cur_insta || ed_.cur_insta->type != "box" || !ed_.feature<Boxes>()) return nullptr;
  return ed_.feature<Boxes>()->find(ed_.cur_insta->absid);
}

void Memos::fill(const MemoText& m, const std::string& color) {
  // Recolours every text item of the memo at once through its own tag.
  ed_.canvas->itemconfigure(memo_tag(m.absid), {"-fill", color});
}

// ---- creation ----

void Memos::add_memotext(double cx, double cy) {
  const bool adding = boxmemo_on() && boxmemo_mode_ == BoxMemoMode::adding;
  // Memos are made only in "Tex" mode or while box-memo adding waits.
  if (ed_.mode() != "Tex" && !adding) return;
  auto closest = ed_.canvas->find_closest(cx, cy);
  if (!closest.empty()) {
    auto tags = ed_.canvas->gettags(closest.front());
    // If the item nearest the press is memo text, at whatever distance, no memo is made.
    if (std::find(tags.begin(), tags.end(), "memo") != tags.end()) return;
  }
  std::optional<Absid> boxid;
  if (adding)
    if (auto b = target_box()) boxid = b->absid;
  auto m = make_memo(cx, cy, boxid);
  // Only a memo that got text is recorded as ADD and registered; the snapshot is taken before the
  // append.
  if (!m->empty) {
    ed_.undolist.push({"ADD", "MEMO", snapshot(*m)});
    ed_.doc.registry.append(m, 0, m->absid);
    ed_.set_modified();
  }
  // Calling addboxmemo with boxmemo_flg still set ends adding mode, so one "add linked memo"
  // command makes at most one memo.
  if (adding && boxmemo_on()) addboxmemo();
}

std::shared_ptr<MemoText> Memos::make_memo(double mx, double my, std::optional<Absid> boxid) {
  auto m = std::make_shared<MemoText>();
  m->coords = {mx, my};
  m->set_font_size_style(ed_.doc.tatefont);
  m->boxid = boxid;
  // The dialog runs before the absid is taken, so a memo that gets no text uses up no number.
  // Because m.memo starts empty here, memo_edit pushes no record.
  memo_edit(*m);
  if (!m->empty) {
    m->absid = ed_.doc.registry.getabsid();
    memo_show(*m);
    set_tag_bind(*m);
    // Adds the new id to the box's memo list; memo_show has already given the items the box's link
    // tag, because boxid was set earlier.
    if (boxid && ed_.feature<Boxes>())
      if (auto b = ed_.feature<Boxes>()->find(*boxid)) add_once(b->memoids, m->absid);
  }
  return m;
}

// ---- drawing ----

void Memos::memo_show(MemoText& m, bool loadjob) {
  auto& c = *ed_.canvas;
  const std::string own = memo_tag(m.absid);
  // In an ordinary redraw, the old items are deleted by tag before the new ones are drawn; loadjob
  // skips that deletion.
  if (!loadjob && m.displayed) c.remove(own);
  m.text_items.clear();
  // One row height in pixels, derived from memo_size; it sets both the line step and the column
  // step.
  const int fh = px(m.memo_size);
  // The words of the memo's items are built once and shared by its rows.
  tk::Options o{tk::lit("-anchor"), tk::lit(m.is_tate ? "n" : "nw"), tk::lit("-fill"),
                tk::short_text(m.memo_color), tk::lit("-tags"),
                tk::Obj{tk::lit("vemmo"), tk::lit("memo"), own}};
  if (m.memofont.set) {
    o.push_back(tk::lit("-font"));
    o.push_back(font(m.memofont));
  }
  o.push_back(tk::lit("-text"));
  // This last slot is the value for -text; each row overwrites it, so all rows share the other
  // option words.
  o.emplace_back();
  auto text = [&](double x, double y, const std::string& s) {
    o.back() = tk::short_text(s);
    // Items are appended in drawing order, so the front item is the one at coords, which setcoords
    // relies on.
    m.text_items.push_back(c.create_text(x, y, o));
  };
  const double x0 = m.coords.at(0), y0 = m.coords.at(1);
  if (m.is_tate) {
    // The first line is the rightmost column; its first piece sits at coords.
    double x = x0;
    // With fh 12, the columns start at x0, x0-13, x0-26 and so on, and the pieces of a column
    // stand at y0, y0+12 and so on.
    for (const auto& col : m.tatememo.cols) {
      double y = y0;
      for (const auto& piece : split_lines(col)) {
        text(x, y, piece);
        y += fh;
      }
      x -= fh + 1;
    }
  } else {
    // The style markers mean nothing in horizontal writing.
    double y = y0;
    for (auto line : split_lines(m.memo)) {
      unicode::erase_all(line, "##");
      unicode::erase_all(line, "＃＃");
      text(x0, y, line);
      y += fh;
    }
  }
  // A linked memo's items also carry the box's tag, so they can be reached through that box's tag.
  if (m.boxid) c.addtag_withtag(boxmemo_tag(*m.boxid), own);
  m.displayed = true;
}

void Memos::redraw(MemoText& m) {
  // Draws without deleting anything first and makes sure the shared bindings exist on the current
  // canvas.
  memo_show(m, true);
  set_tag_bind(m);
}

void Memos::show_chg_font(MemoText& m) {
  // The position is read from the canvas first, because memo_show draws at coords.
  setcoords(m);
  m.set_font_size_style(ed_.doc.tatefont);
  memo_show(m);
}

void Memos::setcoords(MemoText& m) {
  // The first item drawn stands at the anchor.
  if (m.text_items.empty()) return;
  auto c = ed_.canvas->coords(m.text_items.front());
  // This and dragging are the only places here that update coords from the canvas after a move.
  if (c.size() >= 2) m.coords = {c[0], c[1]};
}

Value Memos::snapshot(MemoText& m) {
  setcoords(m);
  return m.to_value();
}

// ---- the dialogs ----

void Memos::memo_edit(MemoText& m) {
  Memo_dialog dlg(ed_.tk, Editor::canvas_path, m.memo, m.is_tate, ed_.doc.tatefont,
                  ed_.chkres.xte.value_or(false));
  dlg.run();
  // Cancel leaves the memo as it was.
  if (!dlg.result) return;
  const auto& r = *dlg.result;
  const bool had_text = !m.memo.empty();
  // Only a memo that already had text gets a record, and only when its text or direction changed.
  // The record holds the state from before the change, as "DEL" when the text was emptied and as
  // "CHG" otherwise.
  if (had_text && (r.text != m.memo || r.tate != m.is_tate)) {
    // A new memo's creation is recorded by its creator.
    ed_.undolist.push({r.text.empty() ? "DEL" : "CHG", "MEMO", snapshot(m)});
    ed_.set_modified();
  }
  m.memo = r.text;
  m.tatememo = Columns{true, r.columns};
  m.is_tate = r.tate;
  if (r.text.empty()) {
    m.empty = true;
    if (m.absid != 0) deleteme(m);  // the record above stands for the deletion
  } else {
    m.empty = false;
  }
}

void Memos::memo_dblclk_sub(MemoText& m) {
  // The position is read before the dialog, so a memo that was dragged is redrawn where it now
  // stands. An emptied memo has already been deleted by memo_edit, so it is not drawn.
  setcoords(m);
  memo_edit(m);
  if (!m.empty) memo_show(m);
}

void Memos::fontsize(MemoText& m) {
  setcoords(m);
  // The memo shows in blue while the size dialog is open; the fill after the dialog restores its
  // own colour whether OK or Cancel was pressed.
  fill(m, style_dialog_color);
  const MemoFontSize current{m.memo_size, m.memo_bold, m.memo_italic, m.memo_color};
  MemoFontSize_dialog dlg(ed_.tk, Editor::root, current, ed_.doc.tatefont);
  dlg.run();
  if (dlg.result) {
    const MemoFontSize& r = *dlg.result;
    // The defaulted operator== compares size, bold, italic and colour, so a record is pushed only
    // when at least one of them changed.
    if (r != current) {
      ed_.undolist.push({"CHG", "MEMO", snapshot(m)});
      ed_.set_modified();
    }
    m.memo_size = r.size;
    m.memo_bold = r.bold;
    m.memo_italic = r.italic;
    m.memo_color = r.color;
    m.set_font_size_style(ed_.doc.tatefont);
    if (m.displayed) memo_show(m);
  }
  fill(m, m.memo_color);
}

// ---- deletion ----

std::optional<Value> Memos::deleteme(MemoText& m) {
  auto keep = find(m.absid);  // the registry may hold the last reference to the memo
  std::optional<Value> snap;
  // During undo no snapshot is taken, so callers that push a "DEL" record only when a snapshot
  // comes back push nothing.
  if (!ed_.undo_flg()) snap = snapshot(m);
  if (m.boxid && ed_.feature<Boxes>())
    if (auto b = ed_.feature<Boxes>()->find(*m.boxid)) remove_id(b->memoids, m.absid);
  ed_.canvas->remove(memo_tag(m.absid));
  m.text_items.clear();
  ed_.doc.registry.remove(m.absid);
  // Disarming here means a later motion event can never drag a deleted memo.
  if (armed_ == m.absid) armed_.reset();
  m.displayed = false;
  m.empty = true;
  return snap;
}

// ---- mouse handling ----

void Memos::set_tag_bind(MemoText&) {
  // The bindings are shared by all memos (see the constructor): made once per canvas.
  if (bound_canvas_ == ed_.canvas.get()) return;
  bound_canvas_ = ed_.canvas.get();
  auto& c = *ed_.canvas;
  c.tag_bind("memo", "<Enter>", enter_cmd_);
  c.tag_bind("memo", "<Leave>", leave_cmd_);
  // Press and motion pass window coordinates (%x %y); the context menu receives screen coordinates
  // (%X %Y) for placing the popup.
  c.tag_bind("memo", "<Button-1>", press_cmd_ + " %x %y");
  c.tag_bind("memo", "<Button1-Motion>", motion_cmd_ + " %x %y");
  c.tag_bind("memo", "<ButtonRelease-1>", release_cmd_);
  c.tag_bind("memo", "<Double-Button-1>", double_cmd_);
  c.tag_bind("memo", ed_.context_menu_event(), popup_cmd_ + " %X %Y");
}

void Memos::enter(MemoText& m) {
  fill(m, now_edit_color);
}

void Memos::leave(MemoText& m) {
  fill(m, m.memo_color);
}

void Memos::pressed(MemoText& m, double x, double y) {
  const std::string mode = ed_.mode();
  if (mode == "Nor") {
    setcoords(m);
    // In standard mode the state from before the drag is kept for the MOV record, the press point
    // is stored, and this memo becomes the only one that may be dragged.
    m.keep = m.to_value(false);
    m.x = x;
    m.y = y;
    armed_ = m.absid;
  } else if (mode == "Del") {
    if (auto snap = deleteme(m)) {
      ed_.undolist.push({"DEL", "MEMO", std::move(*snap)});
      ed_.set_modified();
    }
  }
}

void Memos::dragging(MemoText& m, double x, double y) {
  // evx and evy are updated in every mode, before the checks for mode and arming.
  m.evx = x;
  m.evy = y;
  if (ed_.mode() != "Nor" || armed_ != m.absid) return;
  m.drag_flg = true;
  // Press at (100,50), move to (104,53): the items move by (4,3), and x and y become (104,53), so
  // the next motion is measured from there.
  m.xmov = x - *m.x;
  m.ymov = y - *m.y;
  ed_.canvas->move_items(m.text_items, *m.xmov, *m.ymov);
  *m.x += *m.xmov;
  *m.y += *m.ymov;
  setcoords(m);
}

void Memos::b1release(MemoText& m) {
  if (ed_.mode() != "Nor") return;
  armed_.reset();
  // A plain click without motion records nothing; a drag records the state kept at the press, so
  // undo can move the memo back.
  if (m.drag_flg && m.keep) {
    ed_.undolist.push({"MOV", "MEMO", *m.keep});
    ed_.set_modified();
  }
  m.drag_flg = false;
}

void Memos::memo_doubleclick(MemoText& m) {
  // In "Tex" mode a double-click does nothing here.
  if (ed_.mode() == "Tex") return;
  memo_dblclk_sub(m);
}

void Memos::memopop(MemoText& m, long x_root, long y_root) {
  const std::string mode = ed_.mode();
  if (ed_.feature<Lines>() && ed_.feature<Lines>()->pending_one()) return;
  // There is no popup while box-memo mode waits.
  if (ed_.boxmemo_flg) return;
  // The toggle entry's label depends on the memo: a linked memo offers "通常メモに変更", an unlinked one
  // "連動メモに変更".
  ed_.tk.call({Editor::memo_pop_menu, "entryconfigure", Editor::memopop_iboxmemo, "-label",
               m.boxid ? "通常メモに変更" : "連動メモに変更"});
  // cur_insta is set to the registered object, which the menu commands find again through
  // target_memo.
  ed_.cur_insta = find(m.absid);
  ed_.post_popup(Editor::memo_pop_menu, x_root, y_root, ed_.cur_insta.get());
}

// ---- box-linked memos ----

bool Memos::boxmemo_on() const {
  // Both the editor's flag and a mode other than off are needed.
  return ed_.boxmemo_flg && boxmemo_mode_ != BoxMemoMode::off;
}

void Memos::end_boxmemo_mode() {
  ed_.boxmemo_flg = false;
  boxmemo_func = nullptr;
  boxmemo_mode_ = BoxMemoMode::off;
}

void Memos::addboxmemo() {
  // This works as a toggle: a second call, or boxmemo_func from Escape, removes the press handler,
  // gives the box back its bg_color and ends the mode. Starting the mode needs a target box.
  if (ed_.boxmemo_flg) {
    if (boxmemo_bind_) ed_.canvas_press.remove(boxmemo_bind_);
    boxmemo_bind_ = 0;
    if (auto b = target_box()) ed_.canvas->itemconfigure(b->kuid, {"-fill", b->bg_color});
    end_boxmemo_mode();
    return;
  }
  auto b = target_box();
  if (!b) return;
  ed_.boxmemo_flg = true;
  boxmemo_func = [this] { addboxmemo(); };
  boxmemo_mode_ = BoxMemoMode::adding;
  boxmemo_bind_ = ed_.canvas_press.add([this](double x, double y) { add_memotext(x, y); });
  ed_.canvas->itemconfigure(b->kuid, {"-fill", now_boxmemo_color});
}

void Memos::chgboxmemo() {
  // Also a toggle: ending linking mode gives the memo back its own colour.
  if (ed_.boxmemo_flg) {
    if (auto m = target_memo()) fill(*m, m->memo_color);
    end_boxmemo_mode();
    return;
  }
  auto m = target_memo();
  if (!m) return;
  // An unlinked memo enters linking mode and waits for a box to call takeboxmemo. A linked memo is
  // unlinked at once and recorded as BOXOUT.
  if (!m->boxid) {
    ed_.boxmemo_flg = true;
    boxmemo_func = [this] { chgboxmemo(); };
    boxmemo_mode_ = BoxMemoMode::linking;
    fill(*m, now_boxmemo_color);
    return;
  }
  const Absid mid = m->absid, bid = *m->boxid;
  remove_id(ed_.doc.registry.insta<Vemmo>(bid).memoids, mid);
  ed_.canvas->dtag(memo_tag(mid), boxmemo_tag(bid));
  m->boxid.reset();
  ed_.undolist.push({"BOXOUT", "MEMO", link_pair(mid, bid)});
  tk::show_info(ed_.tk, "メモ", "通常メモに変更しました。");
  ed_.set_modified();
}

void Memos::takeboxmemo(Vemmo& b) {
  // This acts only in standard mode while linking waits.
  if (ed_.mode() != "Nor" || !boxmemo_on() || boxmemo_mode_ != BoxMemoMode::linking) return;
  auto m = target_memo();
  if (!m) return;
  add_once(b.memoids, m->absid);
  m->boxid = b.absid;
  ed_.canvas->addtag_withtag(boxmemo_tag(b.absid), memo_tag(m->absid));
  ed_.undolist.push({"BOXIN", "MEMO", link_pair(m->absid, b.absid)});
  // Because boxmemo_flg is still set here, this call ends linking mode and gives the memo back its
  // colour.
  chgboxmemo();
  tk::show_info(ed_.tk, "メモ", "連動メモに変更しました。");
  ed_.set_modified();
}

// ---- the memo menu ----

void Memos::memoedit() {
  if (auto m = target_memo()) memo_dblclk_sub(*m);
}

void Memos::memosize() {
  if (auto m = target_memo()) fontsize(*m);
}

void Memos::memodelete() {
  // Deletes the memo the same way a press in "Del" mode does, with a DEL record.
  auto m = target_memo();
  if (!m) return;
  if (auto snap = deleteme(*m)) {
    ed_.undolist.push({"DEL", "MEMO", std::move(*snap)});
    ed_.set_modified();
  }
}

// ---- undo ----

void Memos::restore_deleted_memo(const Value& snap) {
  // Rebuilds the memo from the snapshot, draws it without deleting anything, registers it under
  // its saved absid and relinks it into its box's memo list. Both DEL undo and restore by type use
  // this.
  auto m = MemoText::from_value(snap);
  redraw(*m);
  ed_.doc.registry.append(m, 0, m->absid);
  if (m->boxid) add_once(ed_.doc.registry.insta<Vemmo>(*m->boxid).memoids, m->absid);
}

void Memos::register_undo() {
  Undo& u = *ed_.feature<Undo>();
  u.on("ADD", "MEMO", [this](const UndoRecord& r) {
    // An ADD is undone by deleting the memo; during undo deleteme returns no snapshot.
    deleteme(ed_.doc.registry.insta<MemoText>(absid_of(r.data)));
  });
  u.on("CHG", "MEMO", [this](const UndoRecord& r) {
    auto restored = MemoText::from_value(r.data);
    auto& reg = ed_.doc.registry;
    // The rebuilt memo replaces the object in its existing registry entry, so its position in the
    // registry is kept; the old items are removed by tag before the redraw.
    auto& entry = reg.entries()[reg.vemmo_idx(restored->absid)];
    ed_.canvas->remove(memo_tag(restored->absid));
    entry.obj = restored;
    redraw(*restored);
  });
  u.on("MOV", "MEMO", [this](const UndoRecord& r) {
    auto& m = ed_.doc.registry.insta<MemoText>(absid_of(r.data));
    std::vector<double> back;
    detail::decode(*r.data.as_instance().state.find("coords"), back);
    setcoords(m);  // where it stands now
    // Moves the items by the difference between the saved position and the current one: saved
    // (100,50) with current (140,80) moves them by (-40,-30).
    ed_.canvas->move_items(m.text_items, back.at(0) - m.coords.at(0),
                           back.at(1) - m.coords.at(1));
    m.coords = back;
  });
  u.on("DEL", "MEMO", [this](const UndoRecord& r) { restore_deleted_memo(r.data); });
  u.on_restore("MemoText", [this](const Value& snap) { restore_deleted_memo(snap); });
  auto pair_of = [](const UndoRecord& r) {
    const auto& ids = r.data.items();
    // Reads the [memo, box] pair written by link_pair.
    return std::pair{detail::whole(ids.at(0)), detail::whole(ids.at(1))};
  };
  u.on("BOXIN", "MEMO", [this, pair_of](const UndoRecord& r) {
    auto [mid, bid] = pair_of(r);
    // BOXIN is undone by unlinking; BOXOUT below is undone by relinking the memo to the box.
    ed_.doc.registry.insta<MemoText>(mid).boxid.reset();
    remove_id(ed_.doc.registry.insta<Vemmo>(bid).memoids, mid);
    ed_.canvas->dtag(memo_tag(mid), boxmemo_tag(bid));
    tk::show_info(ed_.tk, "undo", "連動メモへの変更を取り消しました。（→通常メモ）");
  });
  u.on("BOXOUT", "MEMO", [this, pair_of](const UndoRecord& r) {
    auto [mid, bid] = pair_of(r);
    ed_.doc.registry.insta<MemoText>(mid).boxid = bid;
    add_once(ed_.doc.registry.insta<Vemmo>(bid).memoids, mid);
    ed_.canvas->addtag_withtag(boxmemo_tag(bid), memo_tag(mid));
    tk::show_info(ed_.tk, "undo", "通常メモへの変更を取り消しました。（→連動メモ）");
  });
}

}  // namespace vemmo
