// The undo step and the shared reversal routines.
#include "edit/undo.h"

#include "app/editor.h"

namespace vemmo {

namespace {
// undo_flg is true exactly while a step runs, also when it ends with an error.
struct UndoFlag {
  explicit UndoFlag(UndoStack& s) : stack(s) { stack.undo_flg = true; }
  ~UndoFlag() { stack.undo_flg = false; }
  UndoStack& stack;
};
}  // namespace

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

}  // namespace vemmo
