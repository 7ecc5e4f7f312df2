// Inserting and deleting a whole cell row or column through an interactive grid line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/registry.h"
#include "edit/undo.h"
#include "model/value.h"
#include "sheet/rowcol_plan.h"

namespace vemmo {

class Editor;
struct MemoText;

class RowCol {
 public:
  explicit RowCol(Editor& ed);

  // The commands of the row and column modes and popups, at the grid line rc_coord.
  // kind: "row" or "column".
  void onercins(const std::string& kind);
  void onercrmv(const std::string& kind);

  // The objects of the move region, from the grid line on, found by their stored positions
  // (kept equal to the canvas between commands) and, for memos, the box of their items.
  struct MoveLists {
    std::vector<Absid> objects;   // boxes from the line on and memos reaching past it: whole
    std::vector<Absid> enclosed;  // lines wholly beyond the line: whole
    std::vector<Absid> partial;   // lines touching or crossing it: routed anew
    bool empty() const { return objects.empty() && enclosed.empty() && partial.empty(); }
  };
  MoveLists get_mvobjslist(const std::string& kind, double g);

  // The objects of the row or column at g: boxes whose cell it is, memos reaching into it.
  struct DeleteLists {
    std::vector<Absid> boxlist;
    std::vector<Absid> memolist;
  };
  DeleteLists get_deleteobjslist(const std::string& kind, double g);

  // The shift: moves and re-routes, and returns the move entries of the record.
  // roworclm: "row" or "column"; insordel: "ins" or "del".
  std::vector<Value> onerowcolumninsdel(const std::string& roworclm, const std::string& insordel,
                                        const MoveLists& listdic);

 private:
  bool in_band(const std::vector<double>& kukei, bool row, double g, double width) const;
  void read_scene(ShiftInput& in);
  // Every canvas item of the objects that move whole.
  std::vector<long> items_to_move(const ShiftInput& in);
  void push(UndoRecord r);

  Editor& ed_;
};

// The record entries of a shift as document values.
Value move_entry_value(const MoveEntry& e);

}  // namespace vemmo
