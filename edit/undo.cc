// The undo step and the shared reversal routines.
#include "edit/undo.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "edit/move_all.h"
#include "objects/memo_text.h"
#include "objects/setsuzoku.h"
#include "objects/vemmo.h"

namespace vemmo {

namespace {
// undo_flg is true exactly while a step runs, also when it ends with an error.
struct UndoFlag {
  explicit UndoFlag(UndoStack& s) : stack(s) { stack.undo_flg = true; }
  ~UndoFlag() { stack.undo_flg = false; }
  UndoStack& stack;
};
}  // namespace

Undo::Undo(Editor& ed) : ed_(ed) {
  register_sheet_records();
}

void Undo::undo() {
  auto& stack = ed_.undolist;
  if (stack.empty()) return;
  UndoFlag flag(stack);
  UndoRecord r = stack.pop();
  auto it = reversals_.find({r.op, r.target});
  if (it != reversals_.end()) it->second(r);
}

void Undo::restore_deleted(const std::vector<Value>& snapshots) {
  for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it) {
    auto r = restorers_.find(it->as_instance().name);
    if (r != restorers_.end()) r->second(*it);
  }
}

void Undo::replay_drag_entries(const std::vector<Value>& entries) {
  for (const auto& e : entries) {
    const auto& items = e.items();
    auto m = move_entries_.find(items.at(0).as_str());
    if (m != move_entries_.end()) m->second(items);
  }
}

// ---- records of the whole sheet ----

void Undo::shift_object(Absid aid, double dx, double dy) {
  auto& c = *ed_.canvas;
  auto& e = ed_.doc.registry.entries()[ed_.doc.registry.vemmo_idx(aid)];
  const std::string digits = std::to_string(aid);
  if (e.obj->type == "box") {
    c.move(e.cid, dx, dy);
    c.move(digits + "atrb", dx, dy);
    c.move(digits + "diag", dx, dy);
  } else if (e.obj->type == "line") {
    c.move(e.cid, dx, dy);
  } else if (e.obj->type == "memo") {
    c.move(digits + "memo", dx, dy);
  }
}

void Undo::set_line_route(Absid aid, const std::vector<double>& route) {
  auto& l = ed_.doc.registry.insta<Setsuzoku>(aid);
  ed_.canvas->set_coords(l.lineid, route);
  l.linecoords = route;
  if (line_route_set) line_route_set(aid);
}

void Undo::refresh_position(Absid aid) {
  DocObject& o = ed_.doc.registry.vemmo_insta(aid);
  auto it = ed_.setcoords_kind.find(o.type);
  if (it != ed_.setcoords_kind.end()) it->second(o);
}

void Undo::shift_position(Absid aid, double dx, double dy) {
  DocObject& o = ed_.doc.registry.vemmo_insta(aid);
  auto shift = [dx, dy](std::vector<double>& v) {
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
  auto& c = *ed_.canvas;
  // A memo's anchor is its first item; finding each memo's items by its tag would scan the
  // whole canvas once per memo.
  std::map<Absid, long> first;
  for (long id : c.find_withtag("memo")) {
    for (const auto& t : c.gettags(id)) {
      if (t.size() <= 4 || t.compare(t.size() - 4, 4, "memo") != 0) continue;
      const std::string digits = t.substr(0, t.size() - 4);
      if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                         [](char ch) { return ch >= '0' && ch <= '9'; }))
        continue;
      auto [it, fresh] = first.emplace(std::stoll(digits), id);
      if (!fresh) it->second = std::min(it->second, id);
    }
  }
  for (auto& e : ed_.doc.registry.entries()) {
    if (auto* m = dynamic_cast<MemoText*>(e.obj.get())) {
      auto f = first.find(e.absid);
      if (f == first.end()) continue;
      auto xy = c.coords(f->second);
      if (xy.size() >= 2) m->coords = {xy[0], xy[1]};
    } else {
      refresh_position(e.absid);
    }
  }
}

void Undo::replay_move_entries(const std::vector<Value>& entries) {
  std::vector<Absid> touched;
  auto vector_of = [](const Value& v) {
    const auto& n = v.items();
    return std::pair{n.at(0).as_number(), n.at(1).as_number()};
  };
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const auto& e = it->items();
    if (e.at(0).is_list() || e.at(0).is_tuple()) {
      auto [dx, dy] = vector_of(e.at(1));
      for (const auto& id : e.at(0).items()) {
        shift_object(id.as_int(), dx, dy);
        touched.push_back(id.as_int());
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
  for (Absid aid : touched) refresh_position(aid);
}

long Undo::canvas_probe() {
  // Far outside any view, so that making it and deleting it redraws nothing.
  constexpr double kAway = -1e6;
  long id = ed_.canvas->create_line({kAway, kAway, kAway, kAway});
  ed_.canvas->remove(id);
  return id;
}

void Undo::remember_moved_items(size_t record_index, MovedItems m) {
  constexpr size_t kKept = 8;
  std::erase_if(moved_items_, [&](const auto& e) {
    return e.first >= record_index || e.first + kKept < record_index;
  });
  moved_items_[record_index] = std::move(m);
}

void Undo::move_item_set(const std::vector<long>& items, double dx, double dy) {
  auto& c = *ed_.canvas;
  // One tag for the whole set, so the canvas moves it in one step.
  static const std::string tmp = "rowcol_moving";
  c.addtag_items(tmp, items);
  c.move(tmp, dx, dy);
  c.dtag_items(items, tmp);
}

void Undo::replay_rowcol_entries(const std::vector<Value>& entries, size_t record_index) {
  auto it = moved_items_.find(record_index);
  std::optional<MovedItems> fast;
  if (it != moved_items_.end()) {
    fast = std::move(it->second);
    moved_items_.erase(it);
  }
  auto is_group = [](const Value& e) {
    return e.items().at(0).is_list() || e.items().at(0).is_tuple();
  };
  // Valid only while no item was made since the command: then every item is the same one and
  // stands where the command left it.
  if (!fast || entries.size() < 2 || !is_group(entries[0]) || !is_group(entries[1]) ||
      canvas_probe() != fast->probe + 1) {
    replay_move_entries(entries);
    return;
  }
  replay_move_entries({entries.begin() + 2, entries.end()});
  move_item_set(fast->items, -fast->dx, -fast->dy);
  for (int g = 0; g < 2; ++g)
    for (const auto& id : entries[g].items().at(0).items())
      shift_position(id.as_int(), -fast->dx, -fast->dy);
}

void Undo::register_sheet_records() {
  auto moves = [this](const UndoRecord& r) {
    replay_rowcol_entries(r.data.items(), ed_.undolist.size());
  };
  on("ROWINS", "ALL", moves);
  on("COLUMNINS", "ALL", moves);
  // The shift is taken back first, then the boxes come back, then the memos.
  auto removal = [this](const UndoRecord& r) {
    const auto& subs = r.data.items();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
      const auto& s = it->items();
      const std::string& op = s.at(0).as_str();
      if (op == "MOV") {
        replay_rowcol_entries(s.at(1).items(), ed_.undolist.size());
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
    ed_.canvas->move("vemmo", v.at(0).as_number(), v.at(1).as_number());
    refresh_all_positions();
  });
  on("CHGSHEETSIZE", "ALL", [this](const UndoRecord& r) {
    const auto& v = r.data.items();
    set_sheet_size(ed_, v.at(0).as_number(), v.at(1).as_number());
    tk::show_info(ed_.tk, "Undo情報", "シートサイズ変更を取り消しました。");
  });
}

}  // namespace vemmo
