// Registry lookups and the snapping of a sheet position to a cell.
#include "model/registry.h"

#include <cmath>

namespace vemmo {

void Registry::append(std::shared_ptr<DocObject> obj, CanvasId cid, Absid aid) {
  entries_.push_back(RegistryEntry{std::move(obj), cid, aid});
  // When the index is current, the new entry's position goes in directly; try_emplace keeps an
  // earlier position if the absid is already there, so lookups find the first entry.
  if (!index_stale_) by_absid_.try_emplace(aid, entries_.size() - 1);
}

bool Registry::remove(Absid aid) {
  auto it = index().find(aid);
  if (it == by_absid_.end()) return false;
  // Erasing shifts every later entry down one, so the index is marked stale instead of being
  // patched; the callback runs once the entry is gone.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
  index_stale_ = true;
  if (removed) removed(aid);
  return true;
}

const std::unordered_map<Absid, size_t>& Registry::index() const {
  if (index_stale_) {
    by_absid_.clear();
    // The rebuild walks entries in order, and try_emplace keeps the first entry of each absid, as
    // append does.
    for (size_t i = 0; i < entries_.size(); ++i) by_absid_.try_emplace(entries_[i].absid, i);
    index_stale_ = false;
  }
  return by_absid_;
}

RegistryEntry* Registry::get_vemmolist(const std::string& idtype, std::int64_t coraid) {
  return idtype == "cid" ? find_by_cid(coraid) : find(coraid);
}

RegistryEntry* Registry::find_by_cid(CanvasId cid) {
  // Canvas ids have no index, so a linear scan returns the first match.
  for (auto& e : entries_)
    if (e.cid == cid) return &e;
  return nullptr;
}

RegistryEntry* Registry::find(Absid aid) {
  auto it = index().find(aid);
  return it == by_absid_.end() ? nullptr : &entries_[it->second];
}

bool Registry::has_cid(CanvasId cid) const {
  for (const auto& e : entries_)
    if (e.cid == cid) return true;
  return false;
}

size_t Registry::vemmo_idx(Absid aid) const {
  auto it = index().find(aid);
  if (it == by_absid_.end()) throw RegistryError(aid);
  return it->second;
}

namespace {
// Start of the cell along one axis, or 0 when the position lies in a gap. The modulo is floored
// and the division truncates toward zero.
int axis_start(double v, int margin, int pitch, int size) {
  double r = std::fmod(v - margin, pitch);
  // fmod keeps the sign of v - margin, so a negative remainder is lifted into [0, pitch).
  if (r < 0) r += pitch;
  // A remainder past size lies in the gap after a cell; exactly size is the cell's far edge and
  // still counts.
  if (r > size) return 0;
  return static_cast<int>(std::trunc((v - margin) / pitch)) * pitch + margin;
}
}  // namespace

std::optional<Cell> cell_at(double x, double y, double xmax, double ymax) {
  if (x <= xmargin || x >= xmax - xmargin || y <= ymargin || y >= ymax - ymargin)
    return std::nullopt;
  int x0 = axis_start(x, xmargin, xttl, xsize);
  int y0 = axis_start(y, ymargin, yttl, ysize);
  // If either axis lies in a gap, there is no cell.
  if (x0 == 0 || y0 == 0) return std::nullopt;
  return Cell{x0, y0, x0 + xsize, y0 + ysize};
}

}  // namespace vemmo
