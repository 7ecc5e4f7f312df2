// Registry lookups and the snapping of a sheet position to a cell.
#include "app/registry.h"

#include <cmath>

namespace vemmo {

void Registry::append(std::shared_ptr<DocObject> obj, CanvasId cid, Absid aid) {
  entries_.push_back(RegistryEntry{std::move(obj), cid, aid});
}

bool Registry::remove(Absid aid) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->absid == aid) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

RegistryEntry* Registry::get_vemmolist(const std::string& idtype, std::int64_t coraid) {
  return idtype == "cid" ? find_by_cid(coraid) : find(coraid);
}

RegistryEntry* Registry::find_by_cid(CanvasId cid) {
  for (auto& e : entries_)
    if (e.cid == cid) return &e;
  return nullptr;
}

RegistryEntry* Registry::find(Absid aid) {
  for (auto& e : entries_)
    if (e.absid == aid) return &e;
  return nullptr;
}

bool Registry::has_cid(CanvasId cid) const {
  for (const auto& e : entries_)
    if (e.cid == cid) return true;
  return false;
}

size_t Registry::vemmo_idx(Absid aid) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].absid == aid) return i;
  throw RegistryError(aid);
}

namespace {
// Start of the cell along one axis, or 0 when the position lies in a gap. The modulo is floored
// and the division truncates toward zero.
int axis_start(double v, int margin, int pitch, int size) {
  double r = std::fmod(v - margin, pitch);
  if (r < 0) r += pitch;
  if (r > size) return 0;
  return static_cast<int>(std::trunc((v - margin) / pitch)) * pitch + margin;
}
}  // namespace

std::optional<Cell> cell_at(double x, double y, double xmax, double ymax) {
  if (x <= xmargin || x >= xmax - xmargin || y <= ymargin || y >= ymax - ymargin)
    return std::nullopt;
  int x0 = axis_start(x, xmargin, xttl, xsize);
  int y0 = axis_start(y, ymargin, yttl, ysize);
  if (x0 == 0 || y0 == 0) return std::nullopt;
  return Cell{x0, y0, x0 + xsize, y0 + ysize};
}

}  // namespace vemmo
