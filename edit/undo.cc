// The undo step and the shared reversal routines.
#include "edit/undo.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "edit/move_all.h"
#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"

namespace vemmo {

namespace {
// undo_flg is true exactly while a step runs, also when it ends with an error.
struct UndoFlag {
  explicit UndoFlag(UndoStack& s) : stack(s) { stack.undo_flg = true; }
  ~UndoFlag() { stack.undo_flg = false; }
  UndoStack& stack;
};
}  // namespace

// Only the whole-sheet records are registered here; the box, line and memo kinds add theirs later
// through on(), on_restore() and on_move_entry().
Undo::Undo(Editor& ed) : ed_(ed) {
  register_sheet_records();
}

// Setting undo_flg makes UndoStack::push drop every record that the reversal's own edits would
// push, so taking back a step never adds a new one. The flag object clears it on every exit,
// including an exception.
void Undo::undo() {
  auto& stack = ed_.undolist;
  if (stack.empty()) return;
  UndoFlag flag(stack);
  UndoRecord r = stack.pop();
  // The record is popped before the lookup, so a record whose (op, target) pair has no reversal is
  // removed without any effect.
  auto it = reversals_.find({r.op, r.target});
  if (it != reversals_.end()) it->second(r);
}

void Undo::restore_deleted(const std::vector<Value>& snapshots) {
  // Going from the back restores the last deleted object first. A snapshot's instance class name
  // picks the restorer, and snapshots of unregistered classes are skipped.
  for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it) {
    auto r = restorers_.find(it->as_instance().name);
    if (r != restorers_.end()) r->second(*it);
  }
}

void Undo::replay_drag_entries(const std::vector<Value>& entries) {
  for (const auto& e : entries) {
    const auto& items = e.items();
    // Each entry's first item is its kind string ("BOX" or "LINE"), and the handler gets the whole
    // entry with that string still at index 0. Entries of unknown kinds are skipped.
    auto m = move_entries_.find(items.at(0).as_str());
    if (m != move_entries_.end()) m->second(items);
  }
}

// ---- records of the whole sheet ----

void Undo::shift_object(Absid aid, double dx, double dy) {
  // The object itself lists every canvas item it drew, and all of them move by the same offset.
  std::vector<long> items;
  ed_.doc.registry.vemmo_insta(aid).canvas_items(items);
  ed_.canvas->move_items(items, dx, dy);
}

void Undo::set_line_route(Absid aid, const std::vector<double>& route) {
  auto& l = ed_.doc.registry.insta<Setsuzoku>(aid);
  ed_.canvas->set_coords(l.lineid, route);
  l.linecoords = route;
  // The hook runs only after both the canvas and the stored route hold the new points.
  if (line_route_set) line_route_set(aid);
}

void Undo::refresh_position(Absid aid) {
  DocObject& o = ed_.doc.registry.vemmo_insta(aid);
  auto it = ed_.setcoords_kind.find(o.type);
  // The stored position is read back by a per-type callback, so a type without a callback in
  // setcoords_kind keeps its stored position.
  if (it != ed_.setcoords_kind.end()) it->second(o);
}

void Undo::shift_position(Absid aid, double dx, double dy) {
  DocObject& o = ed_.doc.registry.vemmo_insta(aid);
  auto shift = [dx, dy](std::vector<double>& v) {
    // Even indices are x and odd ones are y, so kukei {10, 20, 110, 70} moved by (5, -3) becomes
    // {15, 17, 115, 67}.
    for (size_t i = 0; i < v.size(); ++i) v[i] += i % 2 == 0 ? dx : dy;
  };
  if (auto* b = dynamic_cast<Vemmo*>(&o)) {
    shift(b->kukei);
  } else if (auto* l = dynamic_cast<Setsuzoku*>(&o)) {
    shift(l->linecoords);
  } else if (auto* m = dynamic_cast<MemoText*>(&o)) {
    shift(m->coords);
  }
}

void Undo::refresh_all_positions() {
  for (auto& e : ed_.doc.registry.entries()) refresh_position(e.absid);
}

void Undo::replay_move_entries(const std::vector<Value>& entries) {
  std::vector<Absid> touched;
  auto vector_of = [](const Value& v) {
    const auto& n = v.items();
    return std::pair{n.at(0).as_number(), n.at(1).as_number()};
  };
  // There are three entry shapes: [ids, [dx, dy]] for a group, [absid, route] for a line's route,
  // and [absid, [dx, dy]] for one object. The route case needs more than two numbers, so a
  // two-number payload always counts as an offset.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const auto& e = it->items();
    if (e.at(0).is_list() || e.at(0).is_tuple()) {
      // Whole objects: their items moved exactly, so their positions take the same sums.
      auto [dx, dy] = vector_of(e.at(1));
      for (const auto& id : e.at(0).items()) {
        shift_object(id.as_int(), dx, dy);
        shift_position(id.as_int(), dx, dy);
      }
    } else if (e.at(1).items().size() > 2) {
      std::vector<double> route;
      for (const auto& n : e.at(1).items()) route.push_back(n.as_number());
      set_line_route(e.at(0).as_int(), route);
    } else {
      auto [dx, dy] = vector_of(e.at(1));
      shift_object(e.at(0).as_int(), dx, dy);
      touched.push_back(e.at(0).as_int());
    }
  }
  // Single objects are read back only after every entry has moved, so an object named in several
  // entries is refreshed from its final place.
  for (Absid aid : touched) refresh_position(aid);
}

long Undo::canvas_probe() {
  // Far outside any view, so that making it and deleting it redraws nothing.
  constexpr double kAway = -1e6;
  // Creating a throwaway line and removing it at once gives the id the canvas is handing out now,
  // and leaves no item behind.
  long id = ed_.canvas->create_line({kAway, kAway, kAway, kAway});
  ed_.canvas->remove(id);
  return id;
}

void Undo::register_sheet_records() {
  auto moves = [this](const UndoRecord& r) { replay_move_entries(r.data.items()); };
  on("ROWINS", "ALL", moves);
  on("COLUMNINS", "ALL", moves);
  // The shift is taken back first, then the boxes come back, then the memos.
  auto removal = [this](const UndoRecord& r) {
    // Each sub-step is [op, …]. A "DEL BOX" sub-step carries a list of snapshots, while a "DEL
    // MEMO" sub-step carries one snapshot that goes straight to the "MemoText" restorer. Other ops
    // are ignored.
    const auto& subs = r.data.items();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
      const auto& s = it->items();
      const std::string& op = s.at(0).as_str();
      if (op == "MOV") {
        replay_move_entries(s.at(1).items());
      } else if (op == "DEL" && s.at(1).as_str() == "BOX") {
        restore_deleted(s.at(2).items());
      } else if (op == "DEL" && s.at(1).as_str() == "MEMO") {
        auto m = restorers_.find("MemoText");
        if (m != restorers_.end()) m->second(s.at(2));
      }
    }
  };
  on("ROWRMV", "ALL", removal);
  on("COLUMNRMV", "ALL", removal);
  on("MOVALL", "ALL", [this](const UndoRecord& r) {
    const auto& v = r.data.items();
    // The record's two numbers are applied as they stand, so they are the offset that takes the
    // move back. Each position is then read back from the canvas.
    ed_.canvas->move("vemmo", v.at(0).as_number(), v.at(1).as_number());
    refresh_all_positions();
  });
  on("CHGSHEETSIZE", "ALL", [this](const UndoRecord& r) {
    const auto& v = r.data.items();
    // The record holds the width and height from before the change, and they are set directly.
    set_sheet_size(ed_, v.at(0).as_number(), v.at(1).as_number());
    tk::show_info(ed_.tk, "Undo情報", "シートサイズ変更を取り消しました。");
  });
}

}  // namespace vemmo
