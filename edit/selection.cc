// The selection of the standard mode and the commands that act on it.
#include "edit/selection.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "edit/redo.h"
#include "edit/undo.h"
#include "objects/box_ui.h"
#include "objects/line_ui.h"
#include "model/memo_text.h"
#include "objects/memo_ui.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"

namespace vemmo {

namespace {

constexpr const char* kMark = "selmark";  // every highlight item; never "vemmo": never saved
// The rubber-band rectangle, removed by this tag on release.
constexpr const char* kBand = "selband";
constexpr const char* kColor = "#1a6cff";
constexpr double kHandle = 3;  // half the side of a handle square

// A per-object tag such as "sel12" lets unhighlight remove one object's marks and leave the rest.
std::string mark_tag(Absid aid) {
  return "sel" + std::to_string(aid);
}

// The absid before a suffix ("12atrb", "7memo"), when the tag is such.
std::optional<Absid> absid_before(const std::string& t, std::string_view suffix) {
  // The tag must be longer than the suffix and end with it, with only digits before it: "12atrb"
  // gives 12, while "atrb" and "x7memo" give nothing.
  if (t.size() <= suffix.size() || t.compare(t.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  const std::string digits = t.substr(0, t.size() - suffix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(digits);
}

bool is_box(const DocObject& o) { return dynamic_cast<const Vemmo*>(&o) != nullptr; }

// A box's top-left corner as a key of the cells taken.
std::pair<long, long> corner(double x, double y) { return {std::lround(x), std::lround(y)}; }

Value shift_vector(double dx, double dy) { return List{{Value(dx), Value(dy)}}; }

// The cell a box of this top-left corner would occupy is a real cell of the sheet.
bool on_sheet(double x0, double y0, double xmax, double ymax) {
  // The cell holding the box's centre must start exactly at the given corner, so a corner off the
  // cell grid or off the sheet fails.
  auto cell = cell_at(x0 + xsize / 2.0, y0 + ysize / 2.0, xmax, ymax);
  return cell && (*cell)[0] == std::lround(x0) && (*cell)[1] == std::lround(y0);
}

}  // namespace

// SELMOV records are replayed from the entries move_group builds; a replaced document empties the
// set, the copy and any drag without touching the canvas.
Selection::Selection(Editor& ed, std::shared_ptr<Redo> redo) : ed_(ed), redo_(std::move(redo)) {
  if (auto* undo = ed_.feature<Undo>()) {
    undo->on("SELMOV", "ALL",
             [undo](const UndoRecord& r) { undo->replay_move_entries(r.data.items()); });
    // A paste or a group deletion is taken back by the document from before it: every object
    // returns to its place in the document's order.
    for (const char* op : {"SELPASTE", "SELDEL"})
      undo->on(op, "ALL", [this](const UndoRecord& r) { redo_->restore(r.data); });
  }
  ed_.events.sheet_built.on([this] { install_bindings(); });
  ed_.events.document_replaced.on([this] {
    ids_.clear();
    copied_ = {};
    drag_.reset();
  });
  // A redo draws the whole document anew: nothing is left selected.
  ed_.events.waiting_dropped.on([this] { clear(); });
  // An object deleted by any path (a memo emptied in its dialog, a box's lines going with it)
  // leaves the selection and takes its highlight along.
  ed_.doc.registry.removed = [this](Absid aid) {
    if (ids_.erase(aid) != 0 && ed_.canvas) unhighlight(aid);
  };
}

// The registry hook captures this, so it is reset here, and each Tcl command made in
// install_bindings is deleted.
Selection::~Selection() {
  ed_.doc.registry.removed = nullptr;
  for (const auto& c : commands_) ed_.tk.delete_command(c);
}

void Selection::install_bindings() {
  auto& tk = ed_.tk;
  auto& c = *ed_.canvas;
  // Every command name is kept in commands_, for the destructor to delete and for refresh_later to
  // find the last one.
  auto command = [&](auto f, const char* hint) {
    commands_.push_back(tk.command(f, hint));
    return commands_.back();
  };
  // On "vemmo", the first tag of every object's items: these run before the objects' own.
  c.tag_bind("vemmo", "<Button-1>",
             command([this](const tk::CallArgs& a) {
               // %x and %y are window coordinates, turned into sheet coordinates through the
               // canvas; %s is the modifier state.
               item_press(ed_.canvas->canvasx(a.number(0)), ed_.canvas->canvasy(a.number(1)),
                          a.integer(2));
             }, "sel_press") + " %x %y %s");
  c.tag_bind("vemmo", "<Button1-Motion>",
             command([this](const tk::CallArgs& a) {
               item_motion(ed_.canvas->canvasx(a.number(0)), ed_.canvas->canvasy(a.number(1)));
             }, "sel_motion") + " %x %y");
  c.tag_bind("vemmo", "<ButtonRelease-1>",
             command([this](const tk::CallArgs&) { item_release(); }, "sel_release"));

  // A binding tag of its own after the canvas's: it runs after the items' bindings (a press
  // that no object took is on an empty place) and leaves the canvas's own bindings alone.
  constexpr const char* kTag = "VemmoSelection";
  auto tags = tk.to_strings(tk.call({"bindtags", Editor::canvas_path}));
  // Inserted as the second tag in the canvas's list.
  tags.insert(tags.begin() + 1, kTag);
  tk.call({"bindtags", Editor::canvas_path, tk::Obj(tags)});
  auto sheet_point = [this](auto f) {
    return [this, f](const tk::CallArgs& a) {
      f(ed_.canvas->canvasx(a.number(0)), ed_.canvas->canvasy(a.number(1)));
    };
  };
  tk.call({"bind", kTag, "<Button-1>",
           command(sheet_point([this](double x, double y) { sheet_press(x, y); }), "sel_sheet") +
               " %x %y"});
  tk.call({"bind", kTag, "<B1-Motion>",
           command(sheet_point([this](double x, double y) { band_motion(x, y); }), "band_motion") +
               " %x %y"});
  tk.call({"bind", kTag, "<ButtonRelease-1>",
           command(sheet_point([this](double x, double y) { band_release(x, y); }),
                   "band_release") +
               " %x %y"});
  // This must stay the last command made here, because refresh_later schedules commands_.back().
  commands_.push_back(tk.command(
      [this](const tk::CallArgs&) {
        refresh_pending_ = false;
        show();
      },
      "sel_refresh"));
  // A box pressed inside a selection of several objects moves them all: the box's own drag
  // stays off, as it does for Shift and Ctrl clicks, which only pick.
  if (auto* boxes = ed_.feature<Boxes>())
    boxes->group_press = [this](Vemmo&) { return drag_.has_value() || modifier_press_; };
}

// ---- picking ----

const std::set<Absid>& Selection::ids() {
  // Objects that have left the registry are dropped here, so every caller of ids() sees live
  // objects only; code that reads ids_ directly gets no such pruning.
  std::erase_if(ids_, [this](Absid aid) { return !ed_.doc.registry.find(aid); });
  return ids_;
}

std::optional<Absid> Selection::current_object() {
  // The editor's current entry wins; otherwise a tag "12atrb" or "12memo" on the item under the
  // pointer gives 12, with "boxmemo" tags passed over, and a line under the pointer comes last.
  if (auto* e = ed_.current_entry()) return e->absid;
  for (const auto& t : ed_.canvas->gettags("current")) {
    if (auto aid = absid_before(t, "atrb")) return aid;
    if (auto aid = absid_before(t, "boxmemo")) continue;
    if (auto aid = absid_before(t, "memo")) return aid;
  }
  if (auto* lines = ed_.feature<Lines>())
    if (auto l = lines->current_line()) return l->absid;
  return std::nullopt;
}

void Selection::item_press(double x, double y, long state) {
  (void)x;
  (void)y;
  drag_.reset();
  modifier_press_ = false;
  // Outside the standard mode, or while boxmemo_flg is set, a press changes nothing but the
  // refresh of the marks.
  if (ed_.mode() != "Nor" || ed_.boxmemo_flg) return refresh_later();
  auto aid = current_object();
  // A press on an item of no known object leaves item_pressed_ unset, so sheet_press then treats
  // it as a press on an empty place.
  if (!aid || !ed_.doc.registry.find(*aid)) return;
  // This tells sheet_press, which runs next through the selection's binding tag, to ignore this
  // press.
  item_pressed_ = true;
  // Tk's state bits: 1 is Shift and 4 is Control.
  constexpr long kShift = 1, kControl = 4;
  if (state & (kShift | kControl)) {
    modifier_press_ = true;
    toggle(*aid);
    return;
  }
  // Pressing an already chosen object while several are chosen keeps the set as it is; only a box
  // starts a group drag, and a memo or a line does nothing.
  if (contains(*aid) && ids().size() > 1) {
    if (is_box(ed_.doc.registry.vemmo_insta(*aid))) drag_ = Drag{*aid, {}};
    return;
  }
  select_only(*aid);
}

void Selection::item_motion(double x, double y) {
  if (!drag_) {
    refresh_later();  // an object's own drag moves it: its highlight follows
    return;
  }
  auto b = ed_.feature<Boxes>()->find(drag_->box);
  if (!b) return;
  // The cell under the pointer, as a single box snaps to it.
  auto cell = cell_at(x, y, ed_.doc.xmax, ed_.doc.ymax);
  if (!cell) return;
  // dx and dy are the distance from the dragged box's corner to the corner of the cell under the
  // pointer; no change, or a move that move_group refuses, leaves the group where it is.
  const double dx = (*cell)[0] - b->kukei[0], dy = (*cell)[1] - b->kukei[1];
  if (dx == 0 && dy == 0) return;
  // Each accepted step appends its entries, so the single undo record of the whole drag replays
  // every step.
  if (auto entries = move_group(dx, dy))
    for (auto& e : *entries) drag_->entries.push_back(std::move(e));
}

void Selection::item_release() {
  modifier_press_ = false;
  if (!drag_) {
    refresh_later();
    return;
  }
  // A drag that never moved leaves no undo record.
  if (!drag_->entries.empty()) {
    ed_.undolist.push({"SELMOV", "ALL", List{std::move(drag_->entries)}});
    ed_.set_modified();
  }
  drag_.reset();
}

void Selection::sheet_press(double x, double y) {
  if (std::exchange(item_pressed_, false)) return;
  if (ed_.mode() != "Nor" || ed_.boxmemo_flg) return refresh_later();
  // last_click keeps the cell pressed, for paste to try first.
  if (auto cell = cell_at(x, y, ed_.doc.xmax, ed_.doc.ymax)) last_click = *cell;
  clear();
  // add is always false from here, so a band replaces the selection; the rectangle item is made
  // only on the first motion.
  band_ = Band{x, y, false};
}

void Selection::band_motion(double x, double y) {
  if (!band_) return;
  auto& c = *ed_.canvas;
  // Normalized, so a drag up and to the left draws the same rectangle.
  const double x0 = std::min(band_->x, x), y0 = std::min(band_->y, y);
  const double x1 = std::max(band_->x, x), y1 = std::max(band_->y, y);
  if (band_->item == 0) {
    band_->item = c.create_rectangle({x0, y0, x1, y1},
                                     {"-outline", kColor, "-dash", tk::Obj{4, 2}, "-tags", kBand});
  } else {
    c.set_coords(band_->item, {x0, y0, x1, y1});
  }
}

void Selection::band_release(double x, double y) {
  if (!band_) return;
  Band b = *band_;
  band_.reset();
  if (b.item == 0) return;  // a click, not a drag
  ed_.canvas->remove(kBand);
  // Because the press already cleared the selection, a release with no motion ends with nothing
  // chosen.
  select_inside(std::min(b.x, x), std::min(b.y, y), std::max(b.x, x), std::max(b.y, y), b.add);
}

void Selection::select_only(Absid aid) {
  clear();
  ids_.insert(aid);
  highlight(aid);
}

void Selection::toggle(Absid aid) {
  if (ids_.erase(aid)) {
    unhighlight(aid);
  } else {
    ids_.insert(aid);
    highlight(aid);
  }
}

void Selection::clear() {
  ids_.clear();
  drag_.reset();
  if (ed_.canvas) ed_.canvas->remove(kMark);
}

void Selection::select_all() {
  // Switches to the standard mode first, then picks every registered object and draws all marks
  // anew.
  if (ed_.mode() != "Nor") ed_.set_mode("Nor");
  ids_.clear();
  for (const auto& e : ed_.doc.registry.entries()) ids_.insert(e.absid);
  show();
}

void Selection::select_inside(double x0, double y0, double x1, double y1, bool add) {
  // An object counts only when it lies wholly inside: a box by its kukei, a memo by the bounding
  // box of its canvas items; lines are judged by their ends below.
  if (!add) ids_.clear();
  auto& reg = ed_.doc.registry;
  auto inside = [&](const std::vector<double>& r) {
    return r.size() == 4 && r[0] >= x0 && r[1] >= y0 && r[2] <= x1 && r[3] <= y1;
  };
  std::vector<Setsuzoku*> lines;
  for (auto& e : reg.entries()) {
    if (auto* b = dynamic_cast<Vemmo*>(e.obj.get())) {
      if (inside(b->kukei)) ids_.insert(e.absid);
    } else if (auto* m = dynamic_cast<MemoText*>(e.obj.get())) {
      std::vector<long> items;
      m->canvas_items(items);
      if (!items.empty() && inside(ed_.canvas->bbox_items(items))) ids_.insert(e.absid);
    } else if (auto* l = dynamic_cast<Setsuzoku*>(e.obj.get())) {
      lines.push_back(l);
    }
  }
  // A line hung from a marriage line counts once that line is chosen: marriage lines first.
  std::stable_partition(lines.begin(), lines.end(),
                        [](const Setsuzoku* l) { return l->twoof == "fuhu"; });
  // With partners A and B and child C all inside, the marriage line L between A and B is chosen
  // first, and then the line hung from L to C finds L already chosen.
  for (auto* l : lines)
    if (!l->frtoids.empty() &&
        std::all_of(l->frtoids.begin(), l->frtoids.end(), [this](Absid a) { return contains(a); }))
      ids_.insert(l->absid);
  show();
}

// ---- the highlight ----

void Selection::show() {
  if (!ed_.canvas) return;
  ed_.canvas->remove(kMark);
  for (Absid aid : ids()) highlight(aid);
}

void Selection::refresh_later() {
  // Many events in a row lead to one idle redraw; before install_bindings there is no command, and
  // nothing is scheduled.
  if (refresh_pending_ || commands_.empty()) return;
  // An empty selection needs no idle pass, so its marks go at once.
  if (ids_.empty()) {
    if (ed_.canvas) ed_.canvas->remove(kMark);
    return;
  }
  refresh_pending_ = true;
  ed_.tk.call({"after", "idle", commands_.back()});
}

void Selection::unhighlight(Absid aid) { ed_.canvas->remove(mark_tag(aid)); }

void Selection::highlight(Absid aid) {
  auto* e = ed_.doc.registry.find(aid);
  if (!e) return;
  auto& c = *ed_.canvas;
  const tk::Obj tags{tk::lit(kMark), tk::Obj(mark_tag(aid))};
  auto handle = [&](double x, double y) {
    c.create_rectangle({x - kHandle, y - kHandle, x + kHandle, y + kHandle},
                       {"-outline", kColor, "-fill", kColor, "-tags", tags});
  };
  auto frame = [&](double x0, double y0, double x1, double y1) {
    c.create_rectangle({x0, y0, x1, y1}, {"-outline", kColor, "-width", 2, "-tags", tags});
    for (double x : {x0, x1})
      for (double y : {y0, y1}) handle(x, y);
  };
  constexpr double kAround = 4;
  if (auto* b = dynamic_cast<Vemmo*>(e->obj.get())) {
    const auto& r = b->kukei;
    // A box is framed 4 pixels outside its kukei and a memo 2 pixels outside its items' bounding
    // box, each frame with a square handle on each corner.
    if (r.size() == 4) frame(r[0] - kAround, r[1] - kAround, r[2] + kAround, r[3] + kAround);
  } else if (auto* m = dynamic_cast<MemoText*>(e->obj.get())) {
    std::vector<long> items;
    m->canvas_items(items);
    auto r = items.empty() ? std::vector<double>{} : c.bbox_items(items);
    if (r.size() == 4) frame(r[0] - 2, r[1] - 2, r[2] + 2, r[3] + 2);
  } else if (auto* l = dynamic_cast<Setsuzoku*>(e->obj.get())) {
    // A line is traced by a dashed copy of its route with a handle at every vertex: a route of six
    // numbers gets three handles.
    auto route = c.coords(l->lineid);
    if (route.size() >= 4) {
      c.create_line(route, {"-fill", kColor, "-width", 1, "-dash", tk::Obj{2, 2}, "-tags", tags});
      for (std::size_t i = 0; i + 1 < route.size(); i += 2) handle(route[i], route[i + 1]);
    }
  }
}

// ---- acting on it ----

void Selection::delete_selected() {
  auto& reg = ed_.doc.registry;
  // ids() prunes first, and boxes lead because each removes its own lines and linked memos, which
  // the loop then finds gone.
  std::vector<Absid> order(ids().begin(), ids().end());
  // Boxes first (each takes its lines and linked memos), then what is left.
  std::stable_partition(order.begin(), order.end(),
                        [&](Absid a) { return is_box(reg.vemmo_insta(a)); });
  if (order.empty()) return;
  // Taken only when something will be deleted, and before any change is made.
  Value before = redo_->capture();
  // Emptied first, so the removed hook finds nothing left to unmark as each object goes.
  clear();
  for (Absid aid : order) {
    auto* e = reg.find(aid);
    if (!e) continue;  // went with a box or a marriage line before it
    auto obj = e->obj;
    if (auto* b = dynamic_cast<Vemmo*>(obj.get())) {
      ed_.feature<Boxes>()->deleteme(*b);
    } else if (auto* l = dynamic_cast<Setsuzoku*>(obj.get())) {
      ed_.feature<Lines>()->delline_sub(*l);
    } else if (auto* m = dynamic_cast<MemoText*>(obj.get())) {
      ed_.feature<Memos>()->deleteme(*m);
    }
  }
  ed_.undolist.push({"SELDEL", "ALL", std::move(before)});
  ed_.set_modified();
}

// Everything is checked before anything moves, so nullopt means no change; chosen boxes move with
// the memos listed in their memoids, a chosen memo not tied to a chosen box moves on its own
// within the sheet, and a chosen line moves only through its ends.
std::optional<std::vector<Value>> Selection::move_group(double dx, double dy) {
  auto& reg = ed_.doc.registry;
  std::vector<Vemmo*> boxes;
  std::set<Absid> moving;  // boxes and memos
  // Chosen boxes are left out, so they may take each other's old places: two chosen boxes side by
  // side, moved one column right, pass even though the left one lands on the right one's corner.
  std::set<std::pair<long, long>> taken;  // the corners of the boxes that stay
  for (auto& e : reg.entries())
    if (auto* b = dynamic_cast<Vemmo*>(e.obj.get())) {
      if (contains(e.absid)) {
        boxes.push_back(b);
        moving.insert(e.absid);
      } else if (b->kukei.size() == 4) {
        taken.insert(corner(b->kukei[0], b->kukei[1]));
      }
    }
  for (Vemmo* b : boxes) {
    const double x0 = b->kukei[0] + dx, y0 = b->kukei[1] + dy;
    if (!on_sheet(x0, y0, ed_.doc.xmax, ed_.doc.ymax))
      return std::nullopt;
    if (taken.contains(corner(x0, y0))) return std::nullopt;
  }
  std::vector<MemoText*> memos;
  for (Vemmo* b : boxes)
    for (Absid m : b->memoids)
      if (auto* e = reg.find(m))
        if (auto* mt = dynamic_cast<MemoText*>(e->obj.get())) memos.push_back(mt);
  for (Absid aid : ids_)
    if (auto* mt = dynamic_cast<MemoText*>(&reg.vemmo_insta(aid)))
      if (!mt->boxid || !contains(*mt->boxid)) {
        if (mt->coords.size() >= 2) {
          const double x = mt->coords[0] + dx, y = mt->coords[1] + dy;
          if (x < 0 || y < 0 || x > ed_.doc.xmax || y > ed_.doc.ymax) return std::nullopt;
        }
        memos.push_back(mt);
      }
  // With nothing to move, for example when only lines are chosen, the move is refused as well.
  if (boxes.empty() && memos.empty()) return std::nullopt;
  for (MemoText* m : memos) moving.insert(m->absid);

  // A line moves whole when all its ends move; marriage lines first, so that the lines hung
  // from them are judged after them.
  std::set<Absid> whole;
  std::vector<Setsuzoku*> lines;
  for (auto& e : reg.entries())
    if (auto* l = dynamic_cast<Setsuzoku*>(e.obj.get())) lines.push_back(l);
  std::stable_partition(lines.begin(), lines.end(),
                        [](const Setsuzoku* l) { return l->twoof == "fuhu"; });
  // A line moves whole when each of its ends either moves or is a line already found whole.
  for (Setsuzoku* l : lines)
    if (!l->frtoids.empty() && std::all_of(l->frtoids.begin(), l->frtoids.end(), [&](Absid a) {
          return moving.contains(a) || whole.contains(a);
        }))
      whole.insert(l->absid);

  // shifted holds boxes, memos and whole lines, each once, so a size equal to the registry's means
  // every object moves.
  std::vector<Absid> shifted(moving.begin(), moving.end());
  shifted.insert(shifted.end(), whole.begin(), whole.end());
  auto& c = *ed_.canvas;
  // Everything moves: one move of the drawing's tag instead of one per item.
  if (shifted.size() == reg.size()) {
    c.move("vemmo", dx, dy);
  } else {
    std::vector<long> items;
    for (Absid aid : shifted) reg.vemmo_insta(aid).canvas_items(items);
    c.move_items(items, dx, dy);
  }
  auto& undo = *ed_.feature<Undo>();
  // Undo's shift_position is given the same shift for each object that moved.
  for (Absid aid : shifted) undo.shift_position(aid, dx, dy);
  c.move(kMark, dx, dy);
  std::vector<Value> entries;
  List ids;
  for (Absid aid : shifted) ids.items.push_back(Value(aid));
  // The first entry lists every shifted absid with the opposite shift; each later entry carries a
  // rerouted line's absid and its route from before.
  entries.push_back(List{{Value(std::move(ids)), shift_vector(-dx, -dy)}});

  // The lines that lose or keep only one end are routed anew, as a drag routes them.
  auto* lines_ui = ed_.feature<Lines>();
  bool rerouted_selected = false;
  // A chosen box is on the group's edge when one of its lines, or a line hung from one of them, is
  // not moving whole; only then are its lines routed anew through withlines, whose entries give
  // the routes from before.
  for (Vemmo* b : boxes) {
    bool boundary = false;
    for (Absid lid : b->lineids) {
      if (!whole.contains(lid)) boundary = true;
      if (auto* e = reg.find(lid))
        if (auto* l = dynamic_cast<Setsuzoku*>(e->obj.get()))
          for (Absid h : l->lineids)
            if (!whole.contains(h)) boundary = true;
    }
    if (!boundary || !lines_ui) continue;
    for (auto& e : lines_ui->withlines(*b)) {
      const auto& v = e.items();  // ["LINE", absid, route before]
      rerouted_selected = rerouted_selected || contains(v.at(1).as_int());
      entries.push_back(List{{v.at(1), v.at(2)}});
    }
  }
  // A rerouted chosen line leaves its dashed mark stale; the marks of the other objects were
  // already moved with kMark.
  if (rerouted_selected) show();
  // move_group marks the document modified itself, so its callers only push the undo record.
  ed_.set_modified();
  return entries;
}

bool Selection::nudge(int columns, int rows) {
  if (ids().empty()) return false;
  // Moves by whole cells: nudge(-1, 0) moves the group one column left, by xttl pixels.
  auto entries = move_group(double(columns) * xttl, double(rows) * yttl);
  // A refused move changes nothing and pushes no record.
  if (!entries) {
    tk::show_error(ed_.tk, "移動できません",
                   "シートの外や、選択していないボックスの上には移動できません。");
    return false;
  }
  ed_.undolist.push({"SELMOV", "ALL", List{std::move(*entries)}});
  return true;
}

std::string Selection::persons_text(const std::vector<std::shared_ptr<Vemmo>>& boxes) {
  std::string text;
  // Tabs and line breaks inside a field become spaces, so each box stays one line of five
  // tab-separated columns: zoku, name, birth, die and addr.
  auto flat = [](std::string s) {
    for (char& ch : s)
      if (ch == '\n' || ch == '\t' || ch == '\r') ch = ' ';
    return s;
  };
  for (const auto& b : boxes) {
    text += flat(b->zoku) + '\t' + flat(b->name) + '\t' + flat(b->birth) + '\t' + flat(b->die) +
            '\t' + flat(b->addr) + '\n';
  }
  return text;
}

void Selection::copy() {
  auto& reg = ed_.doc.registry;
  Copied got;
  std::set<Absid> boxes, lines;
  std::vector<std::shared_ptr<Vemmo>> persons;
  for (auto& e : reg.entries())
    if (auto b = std::dynamic_pointer_cast<Vemmo>(e.obj); b && contains(e.absid)) {
      boxes.insert(e.absid);
      persons.push_back(b);
      got.boxes.push_back(ed_.feature<Boxes>()->snapshot(*b));
    }
  // Marriage lines between chosen boxes, then the child lines whose both ends come along.
  for (const char* kind : {"fuhu", "oyako"})
    for (auto& e : reg.entries())
      if (auto* l = dynamic_cast<Setsuzoku*>(e.obj.get()); l && l->twoof == kind) {
        // fuhu lines are taken in the first pass, so an oyako line whose ends include a copied
        // fuhu line qualifies in the second; lines of any other twoof are never copied.
        if (l->frtoids.empty() ||
            !std::all_of(l->frtoids.begin(), l->frtoids.end(),
                         [&](Absid a) { return boxes.contains(a) || lines.contains(a); }))
          continue;
        lines.insert(e.absid);
        got.lines.push_back(ed_.feature<Lines>()->snapshot(*l));
      }
  for (auto& e : reg.entries())
    if (auto* m = dynamic_cast<MemoText*>(e.obj.get())) {
      // A memo linked to a chosen box comes along even when it is not chosen; a chosen memo comes
      // on its own only when it has no live box.
      const bool linked = m->boxid && boxes.contains(*m->boxid);
      const bool free_chosen = contains(e.absid) && !(m->boxid && reg.find(*m->boxid));
      if (linked || free_chosen) got.memos.push_back(ed_.feature<Memos>()->snapshot(*m));
    }
  // With no box and no memo, the earlier copy stays and the clipboard is left alone.
  if (got.boxes.empty() && got.memos.empty()) return;
  copied_ = std::move(got);
  // Only boxes reach the system clipboard, as persons_text lines; memos and lines stay in copied_.
  if (!persons.empty()) {
    ed_.tk.call({"clipboard", "clear"});
    ed_.tk.call({"clipboard", "append", "--", persons_text(persons)});
  }
}

void Selection::cut() {
  // copy() runs before the deletion takes the objects away, and only delete_selected records an
  // undo step.
  copy();
  delete_selected();
}

void Selection::paste() {
  if (!can_paste()) return;
  auto& reg = ed_.doc.registry;
  // The group's corner: its first row and column of boxes (or its memos' corner).
  double gx = 1e18, gy = 1e18;
  // gx and gy are the smallest x and the smallest y over all boxes, which may come from different
  // boxes: boxes at (100, 50) and (160, 40) give (100, 40).
  std::vector<std::shared_ptr<Vemmo>> boxes;
  for (const auto& v : copied_.boxes) {
    boxes.push_back(Vemmo::from_value(v));
    gx = std::min(gx, boxes.back()->kukei.at(0));
    gy = std::min(gy, boxes.back()->kukei.at(1));
  }
  std::vector<std::shared_ptr<MemoText>> memos;
  for (const auto& v : copied_.memos) memos.push_back(MemoText::from_value(v));
  if (boxes.empty())
    for (auto& m : memos) {
      gx = std::min(gx, m->coords.at(0));
      gy = std::min(gy, m->coords.at(1));
    }
  std::set<std::pair<long, long>> taken;
  for (auto& e : reg.entries())
    if (auto* b = dynamic_cast<Vemmo*>(e.obj.get()); b && b->kukei.size() == 4)
      taken.insert(corner(b->kukei[0], b->kukei[1]));
  // fits checks the boxes only, each against the sheet and the corners already taken; memos are
  // not checked, so a paste of memos alone fits at the first place tried.
  auto fits = [&](double x, double y) {
    for (auto& b : boxes) {
      const double x0 = b->kukei[0] - gx + x, y0 = b->kukei[1] - gy + y;
      if (!on_sheet(x0, y0, ed_.doc.xmax, ed_.doc.ymax) || taken.contains(corner(x0, y0)))
        return false;
    }
    return true;
  };
  std::optional<std::pair<double, double>> at;
  // The cell last clicked on an empty place is tried first, then every place from the margins on,
  // row by row and left to right.
  if (last_click && fits((*last_click)[0], (*last_click)[1]))
    at = std::pair{double((*last_click)[0]), double((*last_click)[1])};
  for (double y = ymargin; !at && y + ysize <= ed_.doc.ymax; y += yttl)
    for (double x = xmargin; !at && x + xsize <= ed_.doc.xmax; x += xttl)
      if (fits(x, y)) at = std::pair{x, y};
  if (!at) {
    tk::show_error(ed_.tk, "貼り付けできません", "貼り付ける場所がシートにありません。");
    return;
  }
  // Placing gx = 100, gy = 40 at (20, 30) gives dx = -80 and dy = -10.
  const double dx = at->first - gx, dy = at->second - gy;
  // The document before the paste, taken before any new absid is drawn from the registry.
  Value before = redo_->capture();

  std::map<Absid, Absid> renumber;
  // Every pasted object, rebuilt from its value on each paste, gets a new absid from getabsid.
  for (auto& b : boxes) renumber[b->absid] = reg.getabsid();
  std::vector<std::shared_ptr<Setsuzoku>> lines;
  for (const auto& v : copied_.lines) {
    lines.push_back(Setsuzoku::from_value(v));
    renumber[lines.back()->absid] = reg.getabsid();
  }
  for (auto& m : memos) renumber[m->absid] = reg.getabsid();
  // References to objects outside the copy are dropped, so a box's lineids lose the lines that
  // were not copied.
  auto mapped = [&](std::vector<Absid>& v) {
    std::vector<Absid> out;
    for (Absid a : v)
      if (auto it = renumber.find(a); it != renumber.end()) out.push_back(it->second);
    v = std::move(out);
  };
  // Coordinates alternate x and y: [10, 20, 30, 40] shifted by (5, 7) becomes [15, 27, 35, 47].
  auto shift = [dx, dy](std::vector<double>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) v[i] += i % 2 == 0 ? dx : dy;
  };
  std::vector<std::shared_ptr<DocObject>> made;
  for (auto& b : boxes) {
    b->absid = renumber[b->absid];
    shift(b->kukei);
    mapped(b->lineids);
    mapped(b->memoids);
    made.push_back(b);
  }
  for (auto& l : lines) {
    l->absid = renumber[l->absid];
    shift(l->linecoords);
    mapped(l->frtoids);
    mapped(l->lineids);
    made.push_back(l);
  }
  for (auto& m : memos) {
    m->absid = renumber[m->absid];
    shift(m->coords);
    if (m->boxid) {
      auto it = renumber.find(*m->boxid);
      if (it != renumber.end()) {
        m->boxid = it->second;
      } else {
        // A memo whose box was not copied becomes a free memo.
        m->boxid.reset();
      }
    }
    made.push_back(m);
  }
  for (auto& o : made) {
    // Each object is entered with canvas id 0, and the redraw handler of its kind then draws it.
    reg.append(o, 0, o->absid);
    auto it = ed_.redraw_kind.find(o->type);
    if (it != ed_.redraw_kind.end()) it->second(*o);
  }
  // The pasted lines take the editor's own routes at their new places.
  if (auto* lines_ui = ed_.feature<Lines>())
    for (auto& b : boxes)
      if (!b->lineids.empty()) lines_ui->withlines(*b);
  ed_.undolist.push({"SELPASTE", "ALL", std::move(before)});
  ed_.set_modified();
  // The pasted objects become the selection.
  clear();
  for (auto& o : made) ids_.insert(o->absid);
  show();
}

}  // namespace vemmo
