// Taking back the top undo record: one reversal per record kind, found by a table.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/registry.h"
#include "edit/undo_stack.h"
#include "model/value.h"

namespace vemmo {

class Editor;

class Undo {
 public:
  // Registers the reversals of the records that concern the whole sheet ("ALL").
  explicit Undo(Editor& ed);

  // The Edit menu's "元に戻す".
  void undo();

  using Reversal = std::function<void(const UndoRecord&)>;
  // Each object kind registers how its records are taken back.
  void on(const std::string& op, const std::string& target, Reversal r) {
    reversals_[{op, target}] = std::move(r);
  }

  // Restoring deleted objects: each kind registers how a snapshot of its class comes back.
  using Restorer = std::function<void(const Value& snapshot)>;
  void on_restore(const std::string& class_name, Restorer r) {
    restorers_[class_name] = std::move(r);
  }
  // Restores snapshots (a "DEL" list) in reverse order, the last deleted first.
  void restore_deleted(const std::vector<Value>& snapshots);

  // Entries of a box drag record ("BOX" and "LINE"), replayed in order by the "MOV" reversal.
  using MoveEntry = std::function<void(const std::vector<Value>& entry)>;
  void on_move_entry(const std::string& kind, MoveEntry m) { move_entries_[kind] = std::move(m); }
  void replay_drag_entries(const std::vector<Value>& entries);

  // Move entries of the row and column records, replayed in reverse order: the objects of a
  // group entry move by their own canvas items, and their stored positions by the same offset.
  void replay_move_entries(const std::vector<Value>& entries);
  // Moves the canvas items one object drew: a box's rectangle, texts and diagonals, a memo's
  // texts, a line's item.
  void shift_object(Absid aid, double dx, double dy);
  // Gives a line's item and stored route these points.
  void set_line_route(Absid aid, const std::vector<double>& route);
  // Told after set_line_route gave a line its route (the lines draw their marks anew).
  std::function<void(Absid)> line_route_set;
  // Brings the object's stored position up to date from the canvas.
  void refresh_position(Absid aid);
  // The same for every object of the registry.
  void refresh_all_positions();
  // The stored position of an object whose items all just moved by (dx, dy): the same sums the
  // canvas made, without reading back hundreds of items.
  void shift_position(Absid aid, double dx, double dy);

  // An id no item has yet: it shows whether items were made since an earlier call.
  long canvas_probe();

 private:
  Editor& ed_;
  std::map<std::pair<std::string, std::string>, Reversal> reversals_;
  std::map<std::string, Restorer> restorers_;
  std::map<std::string, MoveEntry> move_entries_;

  void register_sheet_records();
};

}  // namespace vemmo
