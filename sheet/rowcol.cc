// Inserting and deleting a whole cell row or column: selection on the canvas, the shift, and
// the deletions of the row or column.
#include "sheet/rowcol.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "app/editor.h"
#include "edit/undo.h"
#include "objects/box_ui.h"
#include "objects/field_codec.h"
#include "objects/memo_text.h"
#include "objects/memo_ui.h"
#include "objects/setsuzoku.h"
#include "objects/vemmo.h"
#include "sheet/grid.h"

namespace vemmo {

namespace {

Value numbers(const std::vector<double>& v) {
  return detail::encode(v);
}

// The absid in an object tag made of its digits followed by the word.
std::optional<Absid> tag_absid(const std::string& t, std::string_view word) {
  if (t.size() <= word.size() || t.compare(t.size() - word.size(), word.size(), word) != 0)
    return std::nullopt;
  std::string digits = t.substr(0, t.size() - word.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(digits);
}

// A memo's text items: one per line of each column (vertical) or per line (horizontal).
size_t memo_item_count(const MemoText& m) {
  auto lines = [](const std::string& t) {
    return static_cast<size_t>(std::count(t.begin(), t.end(), '\n')) + 1;
  };
  if (!m.is_tate) return lines(m.memo);
  size_t total = 0;
  for (const auto& col : m.tatememo.cols) total += lines(col);
  return total;
}

// The absid in a memo text's own tag: its digits followed by "memo".
std::optional<Absid> memo_absid(const std::vector<std::string>& tags) {
  for (const auto& t : tags)
    if (auto aid = tag_absid(t, "memo")) return aid;
  return std::nullopt;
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

void RowCol::index_items() {
  by_cid_.clear();
  memo_items_.reset();
  memo_seen_.clear();
  for (auto& e : ed_.doc.registry.entries())
    if (e.cid != 0) by_cid_[e.cid] = &e;
}

RegistryEntry* RowCol::entry_of(long item) const {
  auto it = by_cid_.find(item);
  return it == by_cid_.end() ? nullptr : it->second;
}

const tk::IdBits& RowCol::memo_items() {
  if (!memo_items_) memo_items_.emplace(ed_.canvas->find_withtag("memo"));
  return *memo_items_;
}

double RowCol::far_edge() {
  // Objects that an earlier insertion pushed past the sheet's edge still belong to the drawing,
  // however far: the regions reach well beyond any sheet size.
  return std::max({ed_.doc.xmax, ed_.doc.ymax, 1e7});
}

std::vector<Absid> RowCol::get_absidlist(const std::vector<long>& items) {
  if (by_cid_.empty()) index_items();
  std::set<Absid> ids;
  auto owner = [this](long id) { return memo_absid(ed_.canvas->gettags(id)); };
  auto seen = [&](Absid aid) {
    ids.insert(aid);
    ++memo_seen_[aid];
  };
  const tk::IdBits& memo_marks = this->memo_items();
  std::vector<long> memo_items;
  for (long id : items)
    if (memo_marks.contains(id)) memo_items.push_back(id);
  std::sort(memo_items.begin(), memo_items.end());
  // A memo's texts are made together, so they have consecutive ids: when the first and the
  // last of such a run name the same memo, so does every item between them.
  for (size_t i = 0; i < memo_items.size();) {
    const long id = memo_items[i];
    auto aid = owner(id);
    if (!aid) {
      ++i;
      continue;
    }
    size_t run = 1;
    if (auto* e = ed_.doc.registry.find(*aid)) {
      if (auto* m = dynamic_cast<MemoText*>(e->obj.get())) {
        const size_t total = memo_item_count(*m);
        const size_t last = i + total - 1;
        if (total > 1 && last < memo_items.size() &&
            memo_items[last] == id + static_cast<long>(total) - 1 && owner(memo_items[last]) == aid)
          run = total;
      }
    }
    for (size_t k = 0; k < run; ++k) seen(*aid);
    i += run;
  }
  for (long id : items) {
    if (auto* e = entry_of(id); e && (e->obj->type == "box" || e->obj->type == "line"))
      ids.insert(e->absid);
  }
  return {ids.begin(), ids.end()};
}

RowCol::MoveLists RowCol::get_mvobjslist(const std::string& kind, double g) {
  MoveLists lists;
  if (ed_.doc.registry.empty()) return lists;
  index_items();
  const double far = far_edge();
  const bool row = kind == "row";
  // Texts may stand out of the sheet above or left of it (a long date column drawn upwards
  // from a box in the first row): the region reaches beyond the sheet's edges across the shift.
  const double x0 = row ? -far : g, y0 = row ? g : -far;
  // One pass gives the overlapping items, which of them are enclosed, and the memo texts.
  const auto over = ed_.canvas->find_area(x0, y0, far, far, {"memo"});
  far_ = far;
  std::vector<long> memos;
  for (const auto& a : over) {
    if (a.tags & 1) memos.push_back(a.id);
    if (ed_.grid->is_grid_item(a.id)) continue;
    auto* e = entry_of(a.id);
    if (e && e->obj->type == "line") {
      (a.enclosed ? lists.enclline : lists.partline).push_back(a.id);
    } else {
      lists.boxmemo.push_back(a.id);
    }
  }
  memo_items_.emplace(memos);
  return lists;
}

RowCol::DeleteLists RowCol::get_deleteobjslist(const std::string& kind, double g) {
  DeleteLists lists;
  if (ed_.doc.registry.empty()) return lists;
  index_items();
  const double far = far_edge();
  const bool row = kind == "row";
  // The whole row or column, off the sheet's edges too: a box moved beyond them is still in it.
  auto band = row ? ed_.canvas->find_area(-far, g, far, g + ysize + yspace - 1, {"memo", "box"})
                  : ed_.canvas->find_area(g, -far, g + xsize + xspace - 1, far, {"memo", "box"});
  for (const auto& a : band) {
    if (a.tags & 1) lists.memolist.push_back(a.id);
    if (a.tags & 2) lists.boxlist.push_back(a.id);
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

std::vector<long> RowCol::items_to_move(const ShiftInput& in, const MoveLists& listdic) {
  std::vector<long> items;
  items.insert(items.end(), listdic.boxmemo.begin(), listdic.boxmemo.end());
  items.insert(items.end(), listdic.enclline.begin(), listdic.enclline.end());
  std::sort(items.begin(), items.end());
  // Objects with items on both sides of the grid line have an item across it, wherever along
  // the line it lies: off the sheet's edge too, as the region reaches.
  const double far = far_;
  auto strip = in.row ? ed_.canvas->find_area(-far, in.g - 2, far, in.g + 2)
                      : ed_.canvas->find_area(in.g - 2, -far, in.g + 2, far);
  std::set<Absid> moving(in.objects.begin(), in.objects.end());
  std::set<std::string> go, stay;
  // A memo with items outside the region moves with all of them; one anchored before the
  // grid line keeps all of its items there.
  for (const auto& [aid, seen] : memo_seen_) {
    if (!moving.contains(aid)) {
      stay.insert(std::to_string(aid) + "memo");
      continue;
    }
    auto* m = dynamic_cast<MemoText*>(&ed_.doc.registry.vemmo_insta(aid));
    if (m && seen < memo_item_count(*m)) go.insert(std::to_string(aid) + "memo");
  }
  if (!in.row) {
    // Side by side, the columns of a name or an address touch, except where an empty line
    // leaves a column without items: such a gap may fall on the grid line.
    for (auto& e : ed_.doc.registry.entries()) {
      auto* b = dynamic_cast<Vemmo*>(e.obj.get());
      if (!b || b->kukei.size() != 4 || b->kukei[0] < in.g - xttl || b->kukei[0] >= in.g + xttl)
        continue;
      auto has_gap = [](const Columns& c) {
        return std::any_of(c.cols.begin(), c.cols.end(), [](const std::string& col) {
          return col.find_first_not_of(" \n") == std::string::npos;
        });
      };
      if (has_gap(b->tate_addr) || has_gap(b->tate_name))
        (moving.contains(e.absid) ? go : stay).insert(std::to_string(e.absid) + "atrb");
    }
  }
  for (const auto& a : strip) {
    if (entry_of(a.id)) continue;  // a rectangle or a line: its object is known
    for (const auto& t : ed_.canvas->gettags(a.id)) {
      std::optional<Absid> aid;
      for (const char* word : {"atrb", "diag", "memo"})
        if (!aid) aid = tag_absid(t, word);
      if (!aid || t.find("boxmemo") != std::string::npos) continue;
      (moving.contains(*aid) ? go : stay).insert(t);
    }
  }
  if (!stay.empty()) {
    auto keep = ed_.canvas->find_withtags({stay.begin(), stay.end()});
    std::sort(keep.begin(), keep.end());
    std::vector<long> rest;
    std::set_difference(items.begin(), items.end(), keep.begin(), keep.end(),
                        std::back_inserter(rest));
    items = std::move(rest);
  }
  if (!go.empty()) {
    auto more = ed_.canvas->find_withtags({go.begin(), go.end()});
    items.insert(items.end(), more.begin(), more.end());
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
  }
  return items;
}

std::vector<Value> RowCol::onerowcolumninsdel(const std::string& roworclm,
                                              const std::string& insordel,
                                              const MoveLists& listdic) {
  ShiftInput in;
  in.row = roworclm == "row";
  in.sign = insordel == "ins" ? 1 : -1;
  in.g = ed_.rc_coord;
  if (by_cid_.empty()) index_items();
  auto& reg = ed_.doc.registry;
  // Whole objects move: a box by its cell, a memo by its anchor, with all its texts.
  for (Absid aid : get_absidlist(listdic.boxmemo)) {
    DocObject& o = reg.vemmo_insta(aid);
    if (auto* b = dynamic_cast<Vemmo*>(&o)) {
      if (b->kukei.size() != 4 || !anchored_in(b->kukei, in.row, in.g, 1e300)) continue;
    } else if (auto* m = dynamic_cast<MemoText*>(&o)) {
      if (!anchored_in(m->coords, in.row, in.g, 1e300)) continue;
    }
    in.objects.push_back(aid);
  }
  in.enclosed = get_absidlist(listdic.enclline);
  in.partial = get_absidlist(listdic.partline);
  read_scene(in);
  const ShiftPlan plan = plan_shift(in);
  const std::vector<long> items = items_to_move(in, listdic);

  Undo& u = *ed_.undo;
  u.move_item_set(items, plan.dx, plan.dy);
  // Every moved object's stored position follows its items; then the re-routed lines, enclosed
  // ones included, take their new routes.
  for (Absid aid : in.objects) u.shift_position(aid, plan.dx, plan.dy);
  for (Absid aid : in.enclosed) u.shift_position(aid, plan.dx, plan.dy);
  for (const auto& [aid, route] : plan.routes) u.set_line_route(aid, route);
  Undo::MovedItems moved;
  moved.items = items;
  moved.dx = plan.dx;
  moved.dy = plan.dy;
  moved_ = std::move(moved);

  std::vector<Value> entries;
  for (const auto& e : plan.entries) entries.push_back(move_entry_value(e));
  by_cid_.clear();
  return entries;
}

void RowCol::push(UndoRecord r) {
  ed_.undolist.push(std::move(r));
  if (moved_ && !ed_.undolist.empty()) {
    moved_->probe = ed_.undo->canvas_probe();
    ed_.undo->remember_moved_items(ed_.undolist.size() - 1, std::move(*moved_));
  }
  moved_.reset();
  ed_.set_modified();
}

void RowCol::onercins(const std::string& kind) {
  moved_.reset();
  const double g = ed_.rc_coord;
  MoveLists lists = get_mvobjslist(kind, g);
  if (lists.empty()) return;
  auto entries = onerowcolumninsdel(kind, "ins", lists);
  push({kind == "row" ? "ROWINS" : "COLUMNINS", "ALL", List{std::move(entries)}});
}

void RowCol::onercrmv(const std::string& kind) {
  moved_.reset();
  const double g = ed_.rc_coord;
  const bool row = kind == "row";
  auto& reg = ed_.doc.registry;
  std::vector<Value> items;
  DeleteLists del = get_deleteobjslist(kind, g);
  // The boxes whose cell is in the band; a wide outline reaching in does not count. Listed
  // before anything is deleted, while the lookups by canvas id hold.
  std::vector<Absid> boxes;
  for (long id : del.boxlist) {
    auto* e = entry_of(id);
    if (!e || e->obj->type != "box") continue;
    const auto rect = ed_.canvas->coords(e->cid);
    if (rect.size() == 4 && anchored_in(rect, row, g, rowcol_step(row))) boxes.push_back(e->absid);
  }
  // The memos go first, each once and whole: those anchored in the band, however far they
  // reach out of it; one that only reaches in stays.
  std::vector<std::pair<long, Absid>> memos;
  for (long id : del.memolist)
    if (auto aid = memo_absid(ed_.canvas->gettags(id))) memos.emplace_back(id, *aid);
  for (const auto& [id, aid] : memos) {
    auto* e = reg.find(aid);
    if (!e || e->obj->type != "memo" || !ed_.memos) continue;
    if (!anchored_in(dynamic_cast<MemoText&>(*e->obj).coords, row, g, rowcol_step(row))) continue;
    auto keep = e->obj;
    if (auto snap = ed_.memos->deleteme(dynamic_cast<MemoText&>(*keep)))
      items.push_back(List{{Value("DEL"), Value("MEMO"), std::move(*snap)}});
  }
  for (Absid aid : boxes) {
    auto* e = reg.find(aid);
    if (!e) continue;  // gone with an earlier box
    auto keep = e->obj;
    auto snaps = ed_.boxes->deleteme(dynamic_cast<Vemmo&>(*keep));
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
