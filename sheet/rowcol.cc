// Inserting and deleting a whole cell row or column: selection by the objects' positions, the
// shift of exactly their canvas items, and the deletions of the row or column.
#include "sheet/rowcol.h"

#include <algorithm>
#include <functional>

#include "app/editor.h"
#include "edit/undo.h"
#include "objects/box_ui.h"
#include "model/field_codec.h"
#include "model/memo_text.h"
#include "objects/memo_ui.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"

namespace vemmo {

namespace {

Value numbers(const std::vector<double>& v) {
  return detail::encode(v);
}

// The extent of a route along one axis (0: x, 1: y).
std::pair<double, double> span_of(const std::vector<double>& c, size_t axis) {
  double lo = 1e300, hi = -1e300;
  for (size_t i = axis; i < c.size(); i += 2) {
    lo = std::min(lo, c[i]);
    hi = std::max(hi, c[i]);
  }
  return {lo, hi};
}

}  // namespace

Value move_entry_value(const MoveEntry& e) {
  if (e.group) {
    List ids;
    for (auto aid : e.ids) ids.items.emplace_back(aid);
    return List{{Value(std::move(ids)), numbers(e.data)}};
  }
  return List{{Value(e.absid), numbers(e.data)}};
}

RowCol::RowCol(Editor& ed) : ed_(ed) {}

bool RowCol::in_band(const std::vector<double>& kukei, bool row, double g, double width) const {
  if (kukei.size() != 4) return false;
  const double at = row ? kukei[1] : kukei[0];
  return at >= g && at < g + width;
}

RowCol::MoveLists RowCol::get_mvobjslist(const std::string& kind, double g) {
  MoveLists lists;
  const bool row = kind == "row";
  const size_t axis = row ? 1 : 0;
  // Objects that an earlier insertion pushed past the sheet's edges, or texts standing out above
  // or left of it, still belong to the drawing: positions are compared along the shift's axis only.
  for (auto& e : ed_.doc.registry.entries()) {
    if (auto* b = dynamic_cast<Vemmo*>(e.obj.get())) {
      if (in_band(b->kukei, row, g, 1e300)) lists.objects.push_back(e.absid);
    } else if (auto* l = dynamic_cast<Setsuzoku*>(e.obj.get())) {
      if (l->linecoords.size() < 4) continue;
      // The canvas draws a line half its width to each side of its route.
      const double half = std::max(l->line_width, 1) / 2.0;
      const auto [lo, hi] = span_of(l->linecoords, axis);
      if (lo - half >= g) {
        lists.enclosed.push_back(e.absid);
      } else if (hi + half >= g) {
        lists.partial.push_back(e.absid);
      }
    } else if (auto* m = dynamic_cast<MemoText*>(e.obj.get())) {
      // A memo moves whole with the row or column of its anchor; one that only reaches across
      // the line from before it stays.
      if (anchored_in(m->coords, row, g, 1e300)) lists.objects.push_back(e.absid);
    }
  }
  return lists;
}

RowCol::DeleteLists RowCol::get_deleteobjslist(const std::string& kind, double g) {
  DeleteLists lists;
  const bool row = kind == "row";
  for (auto& e : ed_.doc.registry.entries()) {
    // The box whose cell is in the band; a wide outline reaching in does not count.
    if (auto* b = dynamic_cast<Vemmo*>(e.obj.get())) {
      if (in_band(b->kukei, row, g, rowcol_step(row))) lists.boxlist.push_back(e.absid);
    } else if (auto* m = dynamic_cast<MemoText*>(e.obj.get())) {
      // Whole when its anchor is in the band, however far it reaches out; one that only
      // reaches in stays.
      if (anchored_in(m->coords, row, g, rowcol_step(row))) lists.memolist.push_back(e.absid);
    }
  }
  return lists;
}

void RowCol::read_scene(ShiftInput& in) {
  auto& reg = ed_.doc.registry;
  auto& scene = in.scene;
  std::function<void(Absid)> add_line;
  auto add_end = [&](Absid aid) {
    DocObject& o = reg.vemmo_insta(aid);
    if (auto* b = dynamic_cast<Vemmo*>(&o)) {
      // Stored positions equal the canvas between commands: no canvas reads needed.
      const auto& c = b->kukei;
      if (c.size() == 4) scene.boxes.try_emplace(aid, Rect{c[0], c[1], c[2], c[3]});
    } else {
      add_line(aid);
    }
  };
  add_line = [&](Absid aid) {
    if (scene.lines.contains(aid)) return;
    auto& l = reg.insta<Setsuzoku>(aid);
    scene.lines[aid] = RouteLine{l.twoof, l.frtoids, l.lineids, l.linecoords};
    for (Absid end : l.frtoids) add_end(end);
    for (Absid h : l.lineids) add_line(h);
  };
  for (auto aid : in.enclosed) add_line(aid);
  for (auto aid : in.partial) add_line(aid);
}

std::vector<long> RowCol::items_to_move(const ShiftInput& in) {
  std::vector<long> items;
  auto& reg = ed_.doc.registry;
  for (Absid aid : in.objects) reg.vemmo_insta(aid).canvas_items(items);
  for (Absid aid : in.enclosed) reg.vemmo_insta(aid).canvas_items(items);
  return items;
}

std::vector<Value> RowCol::onerowcolumninsdel(const std::string& roworclm,
                                              const std::string& insordel,
                                              const MoveLists& listdic) {
  ShiftInput in;
  in.row = roworclm == "row";
  in.sign = insordel == "ins" ? 1 : -1;
  in.g = ed_.rc_coord;
  // Whole objects move: a box by its cell, a memo with all its texts.
  in.objects = listdic.objects;
  in.enclosed = listdic.enclosed;
  in.partial = listdic.partial;
  read_scene(in);
  const ShiftPlan plan = plan_shift(in);

  Undo& u = *ed_.feature<Undo>();
  ed_.canvas->move_items(items_to_move(in), plan.dx, plan.dy);
  // Every moved object's stored position follows its items; then the re-routed lines, enclosed
  // ones included, take their new routes.
  for (Absid aid : in.objects) u.shift_position(aid, plan.dx, plan.dy);
  for (Absid aid : in.enclosed) u.shift_position(aid, plan.dx, plan.dy);
  for (const auto& [aid, route] : plan.routes) u.set_line_route(aid, route);

  std::vector<Value> entries;
  for (const auto& e : plan.entries) entries.push_back(move_entry_value(e));
  return entries;
}

void RowCol::push(UndoRecord r) {
  ed_.undolist.push(std::move(r));
  ed_.set_modified();
}

void RowCol::onercins(const std::string& kind) {
  const double g = ed_.rc_coord;
  MoveLists lists = get_mvobjslist(kind, g);
  if (lists.empty()) return;
  auto entries = onerowcolumninsdel(kind, "ins", lists);
  push({kind == "row" ? "ROWINS" : "COLUMNINS", "ALL", List{std::move(entries)}});
}

void RowCol::onercrmv(const std::string& kind) {
  const double g = ed_.rc_coord;
  const bool row = kind == "row";
  auto& reg = ed_.doc.registry;
  std::vector<Value> items;
  DeleteLists del = get_deleteobjslist(kind, g);
  // The memos go first, then the boxes with what hangs on them.
  for (Absid aid : del.memolist) {
    auto* e = reg.find(aid);
    if (!e || e->obj->type != "memo" || !ed_.feature<Memos>()) continue;  // gone with an earlier one
    auto keep = e->obj;
    if (auto snap = ed_.feature<Memos>()->deleteme(dynamic_cast<MemoText&>(*keep)))
      items.push_back(List{{Value("DEL"), Value("MEMO"), std::move(*snap)}});
  }
  for (Absid aid : del.boxlist) {
    auto* e = reg.find(aid);
    if (!e) continue;  // gone with an earlier box
    auto keep = e->obj;
    auto snaps = ed_.feature<Boxes>()->deleteme(dynamic_cast<Vemmo&>(*keep));
    items.push_back(List{{Value("DEL"), Value("BOX"), List{std::move(snaps)}}});
  }
  MoveLists lists = get_mvobjslist(kind, g);
  if (!lists.empty()) {
    auto entries = onerowcolumninsdel(kind, "del", lists);
    items.push_back(List{{Value("MOV"), List{std::move(entries)}}});
  }
  push({row ? "ROWRMV" : "COLUMNRMV", "ALL", List{std::move(items)}});
}

}  // namespace vemmo
