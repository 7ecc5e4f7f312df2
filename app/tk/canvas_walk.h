// Whole-canvas passes done in one walk over the canvas's items, for commands that touch
// thousands of them at once (row and column shifts and their undo). Each is exactly what the
// canvas's own commands give, only without one Tcl call or result list per item.
#pragma once

#include <tcl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vemmo::tk {

// Membership of canvas item ids, a bit per id between the smallest and the largest: a canvas's
// ids are dense, and hashing tens of thousands of them costs milliseconds.
class IdBits {
 public:
  explicit IdBits(const std::vector<long>& ids) {
    if (ids.empty()) return;
    const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
    lo_ = *lo;
    bits_.assign(static_cast<size_t>(*hi - *lo) + 1, false);
    for (long id : ids) bits_[static_cast<size_t>(id - lo_)] = true;
  }
  bool contains(long id) const {
    return id >= lo_ && static_cast<size_t>(id - lo_) < bits_.size() &&
           bits_[static_cast<size_t>(id - lo_)];
  }

 private:
  long lo_ = 0;
  std::vector<bool> bits_;
};

struct AreaItem {
  long id;
  bool enclosed;       // "find enclosed" lists it too
  std::uint32_t tags;  // bit i: the item carries the i-th of the asked tags
};

// The walks read the canvas's item records, which only the toolkit's private headers describe;
// they are used only when the running toolkit is the one the program was built with.
class CanvasWalk {
 public:
  // Empty when the walks cannot be used: another toolkit release, or no such canvas.
  static std::optional<CanvasWalk> open(Tcl_Interp* interp, const std::string& path);

  // The items "find overlapping x0 y0 x1 y1" lists, in the same order.
  std::vector<AreaItem> find_area(const double rect[4], const std::vector<std::string>& tags) const;
  // The items carrying any of the tags, in the order "find withtag" lists them.
  std::vector<long> find_withtags(const std::vector<std::string>& tags) const;
  // As "addtag tag withtag id" and "dtag id tag" for each listed item; unknown ids are skipped.
  void addtag(const std::string& tag, const std::vector<long>& ids) const;
  void dtag(const std::vector<long>& ids, const std::string& tag) const;

 private:
  explicit CanvasWalk(void* canvas) : canvas_(canvas) {}
  void* canvas_;  // the canvas's widget record
};

}  // namespace vemmo::tk
