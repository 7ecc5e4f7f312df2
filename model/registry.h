// The document registry: every box, line and memo of the document, found by absid or canvas id.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/lattice.h"

namespace vemmo {

using Absid = std::int64_t;
using CanvasId = long;

// What every document object shares; the kinds are "box", "line" and "memo".
struct DocObject {
  explicit DocObject(std::string t) : type(std::move(t)) {}
  virtual ~DocObject() = default;
  // Appends the ids of the canvas items the object drew last, which its drawing code keeps
  // (they are not stored in documents): commands move exactly these.
  virtual void canvas_items(std::vector<CanvasId>& out) const { (void)out; }
  std::string type;
  Absid absid = 0;  // 0 until the object is drawn and numbered
};

// One registry entry: the object, its main canvas item (0 for a memo) and its absid.
struct RegistryEntry {
  std::shared_ptr<DocObject> obj;
  CanvasId cid = 0;
  Absid absid = 0;
};

// A lookup by absid that finds nothing: the document is inconsistent and the program must end.
class RegistryError : public std::logic_error {
 public:
  explicit RegistryError(Absid aid)
      : std::logic_error("no registry entry for absid " + std::to_string(aid)), absid(aid) {}
  Absid absid;
};

class Registry {
 public:
  // Entries stay addressable in place; callers may replace obj and cid.
  std::vector<RegistryEntry>& entries() { return entries_; }
  const std::vector<RegistryEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }

  void append(std::shared_ptr<DocObject> obj, CanvasId cid, Absid aid);
  // Removes the entry of this absid; false when there is none.
  bool remove(Absid aid);
  // Told after remove() took an entry: what refers to objects from outside the document (the
  // selection) lets it go, whichever path deleted it.
  std::function<void(Absid)> removed;
  void clear() {
    entries_.clear();
    by_absid_.clear();
  }

  // get_vemmolist: the first entry with this canvas id ("cid") or absid (any other kind).
  RegistryEntry* get_vemmolist(const std::string& idtype, std::int64_t coraid);
  RegistryEntry* find_by_cid(CanvasId cid);
  RegistryEntry* find(Absid aid);
  bool has_cid(CanvasId cid) const;

  // Throw RegistryError when no entry has this absid.
  size_t vemmo_idx(Absid aid) const;
  DocObject& vemmo_insta(Absid aid) { return *entries_[vemmo_idx(aid)].obj; }
  CanvasId vemmo_canvasid(Absid aid) const { return entries_[vemmo_idx(aid)].cid; }
  // An entry of another kind than asked for is as inconsistent as a missing one.
  template <typename T>
  T& insta(Absid aid) {
    T* obj = dynamic_cast<T*>(&vemmo_insta(aid));
    if (obj == nullptr) throw RegistryError(aid);
    return *obj;
  }

  // The absid counter: the next absid to hand out; it only grows within a document.
  Absid getabsid() { return absidnow_++; }
  Absid absidnow() const { return absidnow_; }
  void set_absidnow(Absid n) { absidnow_ = n; }

 private:
  // Where the first entry of each absid stands: commands over a thousand objects look each up.
  // Appending keeps it; a removal shifts the entries after it, so it is made again when next asked.
  const std::unordered_map<Absid, size_t>& index() const;

  std::vector<RegistryEntry> entries_;
  mutable std::unordered_map<Absid, size_t> by_absid_;
  mutable bool index_stale_ = false;
  Absid absidnow_ = 1;
};

inline constexpr int defmax = 2000;
inline constexpr int minscrlrgnx = 1000;
inline constexpr int minscrlrgny = 1000;

using Cell = std::array<int, 4>;  // [x0, y0, x1, y1]

// The cell whose box area contains the sheet position, ignoring occupancy; nothing for margins
// and gaps. A position on a cell's edge belongs to that cell.
std::optional<Cell> cell_at(double x, double y, double xmax, double ymax);

}  // namespace vemmo
