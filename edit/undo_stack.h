// The undo stack: one record per editing step, taken back from the top.
#pragma once

#include <string>
#include <vector>

#include "model/value.h"

namespace vemmo {

// [operation, target, payload]; payloads are snapshots and lists of document values.
struct UndoRecord {
  std::string op;      // "ADD", "CHG", "MOV", "DEL", ...
  std::string target;  // "BOX", "LINE", "MEMO", "ALL"
  Value data;
  bool operator==(const UndoRecord&) const = default;
};

// An undone step as redo brings it back: its record, and the whole document as it was before
// the step was undone.
struct RedoEntry {
  UndoRecord record;
  Value document;
};

class UndoStack {
 public:
  // Records pushed while an undo step runs are dropped; any new step ends what can be redone.
  void push(UndoRecord r) {
    if (undo_flg) return;
    records_.push_back(std::move(r));
    if (!redo_flg) redo_.clear();
  }
  bool empty() const { return records_.empty(); }
  size_t size() const { return records_.size(); }
  const UndoRecord& top() const { return records_.back(); }
  UndoRecord pop() {
    UndoRecord r = std::move(records_.back());
    records_.pop_back();
    return r;
  }
  void clear() {
    records_.clear();
    redo_.clear();
  }
  const std::vector<UndoRecord>& records() const { return records_; }

  std::vector<RedoEntry>& redo_list() { return redo_; }
  const std::vector<RedoEntry>& redo_list() const { return redo_; }

  bool undo_flg = false;  // true only while an undo step runs
  bool redo_flg = false;  // true only while a redo step puts its record back

 private:
  std::vector<UndoRecord> records_;
  std::vector<RedoEntry> redo_;  // the last undone step last
};

}  // namespace vemmo
