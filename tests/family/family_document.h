// Families drawn as documents for the tests: boxes on cells, marriage lines, child lines hung
// from them or drawn from one box, written to a real file and read back as Open reads it.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/document.h"
#include "model/lattice.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "tests/support/test_files.h"

namespace vemmo::testing {

class FamilyDocument {
 public:
  // A box in the row (0 at the top), in the next free column of that row.
  Absid box(int row, std::string zoku, std::string name, std::string die = "",
            std::string birth = "") {
    int col = next_col_[row]++;
    double x = xmargin + xttl * col, y = ymargin + yttl * row;
    auto b = std::make_shared<Vemmo>(std::vector<double>{x, y, x + xsize, y + ysize},
                                     box_init_style());
    b->absid = next_++;
    b->kuid = b->absid;
    b->zoku = std::move(zoku);
    b->name = std::move(name);
    b->birth = std::move(birth);
    b->die = std::move(die);
    entries_.push_back({b, b->kuid, b->absid});
    return b->absid;
  }

  // A marriage line between two boxes.
  Absid marry(Absid a, Absid b, bool divorced = false) {
    Absid l = line("fuhu", a, b);
    if (divorced) find<Setsuzoku>(l).rikon = 1;
    return l;
  }

  // A parent-child line from a box or a marriage line to the child, in this pick order.
  Absid child(Absid from, Absid to, bool adopted = false) {
    Absid l = line("oyako", from, to);
    if (adopted) find<Setsuzoku>(l).yoshi = 1;
    return l;
  }

  template <typename T>
  T& find(Absid aid) {
    for (auto& e : entries_)
      if (e.absid == aid) return dynamic_cast<T&>(*e.obj);
    throw std::out_of_range("no object " + std::to_string(aid));
  }

  // The objects as a document file holds them: saved and read back.
  std::vector<RegistryEntry> loaded() const {
    TempDir dir("vemmo_family");
    DocumentSettings s;
    s.absidnow = next_;
    write_document(dir / "family.sav", entries_, s);
    return read_document(dir / "family.sav").vemmolist;
  }

  void save(const std::string& path) const {
    DocumentSettings s;
    s.absidnow = next_;
    write_document(path, entries_, s);
  }

 private:
  Absid line(const char* twoof, Absid a, Absid b) {
    auto l = std::make_shared<Setsuzoku>();
    l->absid = next_++;
    l->lineid = l->absid;
    l->twoof = twoof;
    l->frtoids = {a, b};
    l->linecoords = {centre(a)[0], centre(a)[1], centre(b)[0], centre(b)[1]};
    for (Absid end : {a, b}) {
      for (auto& e : entries_) {
        if (e.absid != end) continue;
        if (auto* box = dynamic_cast<Vemmo*>(e.obj.get())) box->lineids.push_back(l->absid);
        if (auto* m = dynamic_cast<Setsuzoku*>(e.obj.get())) m->lineids.push_back(l->absid);
      }
    }
    entries_.push_back({l, l->lineid, l->absid});
    return l->absid;
  }

  std::vector<double> centre(Absid aid) {
    for (auto& e : entries_) {
      if (e.absid != aid) continue;
      if (auto* b = dynamic_cast<Vemmo*>(e.obj.get()))
        return {(b->kukei[0] + b->kukei[2]) / 2, (b->kukei[1] + b->kukei[3]) / 2};
      if (auto* l = dynamic_cast<Setsuzoku*>(e.obj.get()))
        return {(l->linecoords[0] + l->linecoords[2]) / 2, l->linecoords[1]};
    }
    return {0, 0};
  }

  std::vector<RegistryEntry> entries_;
  std::map<int, int> next_col_;
  Absid next_ = 1;
};

}  // namespace vemmo::testing
