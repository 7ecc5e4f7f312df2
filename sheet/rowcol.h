// Inserting and deleting a whole cell row or column through an interactive grid line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/registry.h"
#include "app/tk/canvas_walk.h"
#include "edit/undo.h"
#include "files/value.h"
#include "sheet/rowcol_plan.h"

namespace vemmo {

class Editor;

class RowCol {
 public:
  explicit RowCol(Editor& ed);

  // The commands of the row and column modes and popups, at the grid line rc_coord.
  // kind: "row" or "column".
  void onercins(const std::string& kind);
  void onercrmv(const std::string& kind);

  // Canvas items of the document in the move region (from the grid line to beyond the
  // farthest object).
  struct MoveLists {
    std::vector<long> boxmemo;   // overlapping items of boxes and memos
    std::vector<long> enclline;  // enclosed line items
    std::vector<long> partline;  // line items that overlap but are not enclosed
    bool empty() const { return boxmemo.empty() && enclline.empty() && partline.empty(); }
  };
  MoveLists get_mvobjslist(const std::string& kind, double g);

  // Canvas items of the document in the delete band of the row or column at g.
  struct DeleteLists {
    std::vector<long> boxlist;   // overlapping items of boxes
    std::vector<long> memolist;  // overlapping items of memos
  };
  DeleteLists get_deleteobjslist(const std::string& kind, double g);

  // The objects of items, sorted and distinct: box rectangles and lines by their registry
  // entry, memo texts by their tag; box texts and diagonals give nothing.
  std::vector<Absid> get_absidlist(const std::vector<long>& items);

  // The shift: moves and re-routes, and returns the move entries of the record.
  // roworclm: "row" or "column"; insordel: "ins" or "del".
  std::vector<Value> onerowcolumninsdel(const std::string& roworclm, const std::string& insordel,
                                        const MoveLists& listdic);

 private:
  // Object lookups by canvas id for one command; memo texts are found by their tags.
  void index_items();
  RegistryEntry* entry_of(long item) const;
  double far_edge();
  void read_scene(ShiftInput& in);
  // Every item of the objects that move whole, found from the region's items: the items of
  // objects that cross the grid line are settled by their tags.
  std::vector<long> items_to_move(const ShiftInput& in, const MoveLists& listdic);
  void push(UndoRecord r);
  // The memo texts of the move region, or of the whole canvas when asked outside a command.
  const tk::IdBits& memo_items();

  Editor& ed_;
  std::unordered_map<long, RegistryEntry*> by_cid_;
  std::optional<tk::IdBits> memo_items_;
  std::map<Absid, size_t> memo_seen_;      // how many of a memo's items were seen
  double far_ = 0;                         // how far the move region last selected reaches
  std::optional<Undo::MovedItems> moved_;  // what the last shift moved
};

// The record entries of a shift as document values.
Value move_entry_value(const MoveEntry& e);

}  // namespace vemmo
