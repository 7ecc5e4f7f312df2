// The heirs window, the share memos and the kind of diagram.
#include "export/heirs_ui.h"

#include <algorithm>
#include <memory>

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "edit/redo.h"
#include "edit/undo.h"
#include "export/ichiran_ui.h"
#include "family/family.h"
#include "family/share_words.h"
#include "model/memo_text.h"
#include "model/vemmo.h"
#include "objects/memo_ui.h"
#include "text/tategaki.h"

namespace vemmo {

namespace {

// Tags the undo records add_share_memos pushes; the constructor registers the handler that
// restores them.
constexpr const char* kUndoOp = "HEIRMEMO";
// Added to the box's kukei[3] to place the memo: kukei[3] = 120 puts the memo at 124.
constexpr double kMemoGap = 4;  // between a box's bottom edge and its share memo

// The relationship and the label joined by a full-width space, the label alone when there is no
// relationship, and an empty string for an id no person has.
std::string who(const family::Family& fam, Absid a) {
  const family::Person* p = fam.find(a);
  if (p == nullptr) return "";
  std::string zoku = p->zoku;
  return (zoku.empty() ? std::string() : zoku + "　") + p->label();
}

// Without a share, the undetermined text; otherwise the share's words followed by its text in
// full-width brackets.
std::string share_text(const family::Heir& h) {
  if (!h.share) return "未確定";
  return family::share_words(*h.share) + "（" + h.share->text() + "）";
}

}  // namespace

// chosen_var 0 matches no decedent, so decedent() starts with the first one; the two kind
// variables start as show_kind shows the default kind.
HeirsUi::HeirsUi(Editor& ed) : ed_(ed) {
  ed_.tk.call({"set", chosen_var, 0});
  ed_.tk.call({"set", setsumei_var, 1});
  ed_.tk.call({"set", ichiran_var, 0});
  select_cmd_ = ed_.tk.command(
      [this](const tk::CallArgs&) {
        // An empty selection gives -1, which show_row treats as clearing the mark.
        auto sel = ed_.tk.to_longs(ed_.tk.call({std::string(window) + ".list", "curselection"}));
        show_row(sel.empty() ? -1 : sel.front());
      },
      "heirs");
  choose_cmd_ = ed_.tk.command([this](const tk::CallArgs&) { fill(); }, "heirs");
  copy_cmd_ = ed_.tk.command([this](const tk::CallArgs&) { copy(); }, "heirs");
  close_cmd_ = ed_.tk.command([this](const tk::CallArgs&) { close(); }, "heirs");
  // One step puts back the whole document it was taken from.
  if (Undo* u = ed_.feature<Undo>())
    u->on(kUndoOp, "ALL", [this](const UndoRecord& r) { Redo(ed_).restore(r.data); });
}

// Runs the setcoords_kind function registered for each object's type, skipping types without one,
// before callers build the family from the entries.
void HeirsUi::bring_positions() {
  for (auto& e : ed_.doc.registry.entries()) {
    auto it = ed_.setcoords_kind.find(e.obj->type);
    if (it != ed_.setcoords_kind.end()) it->second(*e.obj);
  }
}

// The radio buttons' choice while it still names a decedent, otherwise the first one: chosen 0 or
// the id of a deleted box gives the first.
std::optional<Absid> HeirsUi::decedent(const family::Family& fam) const {
  const auto all = fam.decedents();
  if (all.empty()) return std::nullopt;
  const long chosen = ed_.tk.integer({"set", chosen_var});
  for (const auto* p : all)
    if (p->absid == static_cast<Absid>(chosen)) return p->absid;
  return all.front()->absid;
}

// ---- the window ----

void HeirsUi::open() {
  bring_positions();
  const family::Family fam = family::Family::of(ed_.doc.registry.entries());
  const auto all = fam.decedents();
  if (all.empty()) {
    tk::show_info(ed_.tk, kTitle, "被相続人のボックスがありません（続柄に「被相続人」と書きます）。");
    return;
  }
  auto& tk = ed_.tk;
  const std::string w = window;
  // The window is built only on the first open; later opens raise it and refill it.
  if (tk.integer({"winfo", "exists", w}) == 0) {
    tk.call({"toplevel", w});
    tk.call({"wm", "title", w, kTitle});
    tk.call({"wm", "transient", w, Editor::root});
    // The window manager's close, the close button and Escape all run close(), which also removes
    // the canvas mark.
    tk.call({"wm", "protocol", w, "WM_DELETE_WINDOW", close_cmd_});
    tk.call({"frame", w + ".choice"});
    tk.call({"listbox", w + ".list", "-width", 80, "-height", 14, "-activestyle", "none",
             "-yscrollcommand", tk::Obj{w + ".sb", "set"}, "-exportselection", 0});
    tk.call({"scrollbar", w + ".sb", "-orient", "vertical", "-command",
             tk::Obj{w + ".list", "yview"}});
    tk.call({"frame", w + ".buttons"});
    tk.call({"button", w + ".buttons.copy", "-text", "コピー", "-command", copy_cmd_});
    tk.call({"button", w + ".buttons.close", "-text", "閉じる", "-command", close_cmd_});
    tk.call({"pack", w + ".buttons.copy", w + ".buttons.close", "-side", "left", "-padx", 6,
             "-pady", 6});
    tk.call({"grid", w + ".choice", "-row", 0, "-column", 0, "-columnspan", 2, "-sticky", "w"});
    tk.call({"grid", w + ".list", "-row", 1, "-column", 0, "-sticky", "nsew"});
    tk.call({"grid", w + ".sb", "-row", 1, "-column", 1, "-sticky", "ns"});
    tk.call({"grid", w + ".buttons", "-row", 2, "-column", 0, "-columnspan", 2});
    tk.call({"grid", "rowconfigure", w, 1, "-weight", 1});
    tk.call({"grid", "columnconfigure", w, 0, "-weight", 1});
    tk.call({"bind", w + ".list", "<<ListboxSelect>>", select_cmd_});
    tk.call({"bind", w, "<Escape>", close_cmd_});
  } else {
    tk.call({"raise", w});
  }
  // With several 被相続人, one radio button each at the top.
  for (const auto& child : tk.to_strings(tk.call({"winfo", "children", w + ".choice"})))
    tk.call({"destroy", child});
  if (all.size() > 1) {
    tk.call({"label", w + ".choice.l", "-text", "被相続人："});
    tk.call({"pack", w + ".choice.l", "-side", "left", "-padx", 4});
    // `all` is non-empty here, so decedent() has a value; writing it back selects the radio button
    // of the fallback decedent as well.
    const Absid current = *decedent(fam);
    tk.call({"set", chosen_var, static_cast<long>(current)});
    for (const auto* p : all) {
      const std::string rb = w + ".choice.d" + std::to_string(p->absid);
      tk.call({"radiobutton", rb, "-text", p->label(), "-variable", chosen_var, "-value",
               static_cast<long>(p->absid), "-command", choose_cmd_});
      tk.call({"pack", rb, "-side", "left", "-padx", 4});
    }
  }
  fill();
  tk.call({"focus", w + ".list"});
}

// rows_ and row_box_ grow in step, one box id per row and 0 for a heading; run again when another
// decedent is chosen.
void HeirsUi::fill() {
  bring_positions();
  // The rows may change, so a mark left on a box from an old row is removed.
  ed_.canvas->remove(mark_tag);
  const family::Family fam = family::Family::of(ed_.doc.registry.entries());
  rows_.clear();
  row_box_.clear();
  auto row = [&](std::string text, Absid box) {
    rows_.push_back(std::move(text));
    row_box_.push_back(box);
  };
  if (auto d = decedent(fam)) {
    const family::Heirs r = family::heirs_of(fam, *d);
    row("被相続人　" + who(fam, *d), *d);
    row("【相続人】", 0);
    if (r.heirs.empty()) row("　（なし）", 0);
    for (const auto& h : r.heirs)
      row("　" + who(fam, h.absid) + "　" + share_text(h) + "　" + h.basis, h.absid);
    if (!r.excluded.empty()) row("【相続人とならない人】", 0);
    for (const auto& x : r.excluded) row("　" + who(fam, x.absid) + "　" + x.reason, x.absid);
    if (!r.undetermined.empty()) row("【未確定】", 0);
    for (const auto& u : r.undetermined) row("　" + who(fam, u.absid) + "　" + u.reason, u.absid);
  }
  const std::string list = std::string(window) + ".list";
  // rows_ is rebuilt even without the window, so listing() still has current text.
  if (ed_.tk.integer({"winfo", "exists", list}) == 0) return;
  ed_.tk.call({list, "delete", 0, "end"});
  for (const auto& text : rows_) ed_.tk.call({list, "insert", "end", text});
}

std::string HeirsUi::listing() const {
  std::string out;
  // Every row ends with a newline, the last one included.
  for (const auto& r : rows_) out += r + "\n";
  return out;
}

void HeirsUi::copy() {
  ed_.tk.call({"clipboard", "clear", "-displayof", window});
  // "--" keeps a listing that starts with "-" from being read as an option.
  ed_.tk.call({"clipboard", "append", "-displayof", window, "--", listing()});
}

void HeirsUi::close() {
  ed_.canvas->remove(mark_tag);
  ed_.tk.call({"destroy", window});
}

void HeirsUi::show_row(long index) {
  ed_.canvas->remove(mark_tag);
  // Headings (id 0) and indexes outside the rows only clear the mark.
  if (index < 0 || index >= static_cast<long>(row_box_.size()) || row_box_[index] == 0) return;
  show_listed_box(ed_, row_box_[index], mark_tag);
}

// ---- the share memos ----

void HeirsUi::add_share_memos() {
  Memos* memos = ed_.feature<Memos>();
  if (memos == nullptr) return;
  bring_positions();
  const family::Family fam = family::Family::of(ed_.doc.registry.entries());
  const auto d = decedent(fam);
  if (!d) {
    tk::show_info(ed_.tk, kMemoTitle, "被相続人のボックスがありません（続柄に「被相続人」と書きます）。");
    return;
  }
  const family::Heirs r = family::heirs_of(fam, *d);
  std::vector<const family::Heir*> shared;
  for (const auto& h : r.heirs)
    if (h.share) shared.push_back(&h);
  if (shared.empty()) {
    tk::show_info(ed_.tk, kMemoTitle, "法定相続分の決まる相続人がいません。");
    return;
  }
  ed_.cancel_waiting();
  // The snapshot is taken before the earlier memos are deleted, so undo brings them back too.
  Value before = Redo(ed_).capture();

  // The memos an earlier run added: linked to a box and starting with the head.
  std::vector<std::shared_ptr<MemoText>> earlier;
  for (const auto& e : ed_.doc.registry.entries())
    if (auto m = std::dynamic_pointer_cast<MemoText>(e.obj))
      if (m->boxid && m->memo.starts_with(kMemoHead)) earlier.push_back(m);
  // Deleted only after the scan, so the registry is not changed while it is being walked; a rerun
  // replaces the memos instead of adding more.
  for (auto& m : earlier) memos->deleteme(*m);

  for (const family::Heir* h : shared) {
    auto* e = ed_.doc.registry.find(h->absid);
    auto b = e ? std::dynamic_pointer_cast<Vemmo>(e->obj) : nullptr;
    // Entries that are not boxes, or boxes without four kukei values, get no memo; the undo record
    // is pushed even if none gets one.
    if (!b || b->kukei.size() != 4) continue;
    auto m = std::make_shared<MemoText>();
    m->coords = {b->kukei[0], b->kukei[3] + kMemoGap};
    m->set_font_size_style(ed_.doc.tatefont);
    // The memo is drawn horizontally, though its vertical columns are filled as well.
    m->is_tate = false;
    m->memo = std::string(kMemoHead) + family::share_words(*h->share);
    m->tatememo = Columns{true, memotatenaka(m->memo)};
    m->empty = false;
    // The memo names its box and the box lists the memo; memoids takes each id once.
    m->boxid = b->absid;
    m->absid = ed_.doc.registry.getabsid();
    memos->memo_show(*m);
    memos->set_tag_bind(*m);
    ed_.doc.registry.append(m, 0, m->absid);
    if (std::find(b->memoids.begin(), b->memoids.end(), m->absid) == b->memoids.end())
      b->memoids.push_back(m->absid);
  }
  ed_.undolist.push({kUndoOp, "ALL", std::move(before)});
  ed_.set_modified();
}

// ---- the kind of diagram ----

void HeirsUi::show_kind() {
  // A document with no kind counts as kSetsumei; exactly one of the two variables is 1.
  const DiagramKind k = ed_.doc.diagram.value_or(DiagramKind::kSetsumei);
  ed_.tk.call({"set", setsumei_var, k == DiagramKind::kSetsumei ? 1 : 0});
  ed_.tk.call({"set", ichiran_var, k == DiagramKind::kIchiran ? 1 : 0});
}

void HeirsUi::choose_kind(DiagramKind kind) {
  // Only an actual change marks the document modified; the variables are refreshed either way.
  if (ed_.doc.diagram != kind) {
    ed_.doc.diagram = kind;
    ed_.set_modified();
  }
  show_kind();
}

}  // namespace vemmo
