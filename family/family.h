// The family a drawing shows: persons, couples and parentage read from a document's objects
// (no Tk, no drawing).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/registry.h"
#include "text/wareki.h"

namespace vemmo::family {

// A birth or death as the box gives it.
struct LifeDate {
  enum class State {
    kBlank,    // nothing written: for a death, the person lives
    kDate,     // a day, or a year or month when the text gave no more (month, day 0)
    kUnknown,  // written but not a day: "不詳", "死亡", a day that does not exist
  };
  State state = State::kBlank;
  wareki::Date date;
  std::string text;  // as typed, blanks around it removed
};

// The marks typed in a 続柄 or a name line.
struct Marks {
  bool decedent = false;     // 被相続人
  bool renounced = false;    // 相続放棄, 放棄
  bool disqualified = false; // 相続欠格, 欠格
  bool disinherited = false; // 廃除
  bool substituted = false;  // 被代襲者
  bool substitute = false;   // 代襲者
  bool applicant = false;    // 申出人
};

struct Person {
  Absid absid = 0;
  std::size_t order = 0;  // place among the document's boxes: the drawing order
  std::string zoku;       // the 続柄 as typed
  std::string name;       // the name lines without the marks, joined by a space
  LifeDate birth, death;
  Marks marks;
  double top = 0;  // the box's top edge on the sheet
  // The name for the user: the name, else the 続柄 without marks, else "ボックスN".
  std::string label() const;
};

struct Couple {
  Absid line = 0;
  Absid a = 0, b = 0;  // the two boxes in the order of the line's ends
  bool divorced = false;
};

// One parent of one child. A child line hung from a marriage line gives two of these.
struct Parentage {
  Absid line = 0;  // the parent-child line
  Absid parent = 0, child = 0;
  bool adopted = false;
};

class Family {
 public:
  // Every box of the objects is a person; lines whose ends are not what their kind joins are
  // passed by. A direct parent-child line joins the upper box (the parent) to the lower one;
  // when both stand in one row, the line's first end, where its route leaves from the bottom
  // edge, is the parent.
  static Family of(const std::vector<RegistryEntry>& objects);

  const std::vector<Person>& persons() const { return persons_; }
  const std::vector<Couple>& couples() const { return couples_; }
  const std::vector<Parentage>& parentage() const { return parentage_; }

  const Person* find(Absid absid) const;
  // Each once, in drawing order.
  std::vector<Absid> parents_of(Absid child) const;
  std::vector<Absid> children_of(Absid parent) const;
  // The couples one person is part of, in the order of the document.
  std::vector<const Couple*> couples_of(Absid person) const;
  std::vector<const Person*> decedents() const;

 private:
  void index();
  std::vector<Person> persons_;
  std::vector<Couple> couples_;
  std::vector<Parentage> parentage_;
  std::unordered_map<Absid, std::size_t> person_at_;
  std::unordered_map<Absid, std::vector<Absid>> parents_, children_;
  std::unordered_map<Absid, std::vector<std::size_t>> couples_at_;
};

// The marks of a box: each word in its 続柄 or in one of its name lines. "被代襲者" does not
// count as "代襲者", and "被相続人の長男" names a relation, not the 被相続人.
Marks marks_of(const std::string& zoku, const std::string& name);

// A birth or death text read with the date module, 和暦 and 西暦 alike.
LifeDate life_date(const std::string& text);

}  // namespace vemmo::family
