// The undo stack: one record per editing step, taken back from the top.
#pragma once

#include <string>
#include <vector>

#include "files/value.h"

namespace vemmo {

// [operation, target, payload]; payloads are snapshots and lists of document values.
struct UndoRecord {
  std::string op;      // "ADD", "CHG", "MOV", "DEL", ...
  std::string target;  // "BOX", "LINE", "MEMO", "ALL"
  Value data;
  bool operator==(const UndoRecord&) const = default;
};

class UndoStack {
 public:
  // Records pushed while an undo step runs are dropped.
  void push(UndoRecord r) {
    if (!undo_flg) records_.push_back(std::move(r));
  }
  bool empty() const { return records_.empty(); }
  size_t size() const { return records_.size(); }
  const UndoRecord& top() const { return records_.back(); }
  UndoRecord pop() {
    UndoRecord r = std::move(records_.back());
    records_.pop_back();
    return r;
  }
  void clear() { records_.clear(); }
  const std::vector<UndoRecord>& records() const { return records_; }

  bool undo_flg = false;  // true only while an undo step runs

 private:
  std::vector<UndoRecord> records_;
};

}  // namespace vemmo
