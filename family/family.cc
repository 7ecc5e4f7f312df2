// Reading the family from the boxes and lines of a document.
#include "family/family.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "text/unicode.h"
#include "text/zokugara.h"

namespace vemmo::family {

namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Each pass searches from the start again, so pieces joined by an erasure are caught too: erasing
// "ab" from "aabb" leaves "ab", then "". An empty part would be found at 0 forever with nothing
// erased, so callers pass words only.
void erase_all(std::string& s, std::string_view part) {
  for (std::size_t p; (p = s.find(part)) != std::string::npos;) s.erase(p, part.size());
}

// Splits on '\n' only and always returns at least one row: "" gives {""}, and "a\n" gives {"a",
// ""}.
std::vector<std::string> rows(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  out.push_back(text.substr(start));
  return out;
}

// Longer words first, so that erasing 相続放棄 leaves no 放棄 behind and 被代襲者 no 代襲者.
constexpr std::array<std::string_view, 9> kMarkWords = {
    "被相続人", "相続放棄", "相続欠格", "被代襲者", "代襲者", "申出人", "放棄", "欠格", "廃除"};

// Erasing a mark can leave its brackets empty, as "長男（相続放棄）" becomes "長男（）". The pairs, in full-
// and half-width mixes, are then erased and the blanks around stripped, giving "長男".
std::string without_marks(std::string s) {
  for (std::string_view w : kMarkWords) erase_all(s, w);
  for (std::string_view pair : {"（）", "()", "（)", "(）"}) erase_all(s, pair);
  return std::string(unicode::strip(std::string_view(s)));
}

// Whether one text carries the mark.
bool text_marked(std::string s, std::string_view mark) {
  // s is a copy, so these erasures stay local. The 被代襲者 mark is erased before looking for 代襲者, so
  // the longer word does not count as the shorter.
  if (mark == kSubstituteMark) erase_all(s, kSubstitutedMark);
  // Only 被相続人 followed by の is erased, so "被相続人の長男" no longer matches, while 被相続人 alone, or
  // elsewhere in the same text, still does.
  if (mark == kDecedentWord) {
    // 被相続人の長男, 被相続人の妻: the box is someone related to the 被相続人.
    std::string rel = std::string(kDecedentWord) + "の";
    erase_all(s, rel);
  }
  return contains(s, mark);
}

}  // namespace

// The 続柄 and each name row are tested one by one, so a mark counts only when it lies whole inside
// one of them, and any one carrying it sets the flag. The test is a substring test, so "放棄" also
// covers 相続放棄 and "欠格" covers 相続欠格.
Marks marks_of(const std::string& zoku, const std::string& name) {
  std::vector<std::string> texts = rows(name);
  texts.push_back(zoku);
  auto any = [&](std::string_view mark) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return text_marked(t, mark); });
  };
  Marks m;
  m.decedent = any(kDecedentWord);
  m.renounced = any("放棄");
  m.disqualified = any("欠格");
  m.disinherited = any("廃除");
  m.substituted = any(kSubstitutedMark);
  m.substitute = any(kSubstituteMark);
  m.applicant = any(kApplicantMark);
  return m;
}

// A text that is empty after stripping stays kBlank, which heirs_of reads as a living person. Any
// reading whose status is not kDate becomes kUnknown, with the typed text kept for messages.
LifeDate life_date(const std::string& text) {
  LifeDate d;
  d.text = std::string(unicode::strip(std::string_view(text)));
  if (d.text.empty()) return d;
  wareki::Reading r = wareki::read_date(d.text);
  if (r.status == wareki::DateStatus::kDate) {
    d.state = LifeDate::State::kDate;
    d.date = r.date;
  } else {
    d.state = LifeDate::State::kUnknown;
  }
  return d;
}

std::string Person::label() const {
  if (!name.empty()) return name;
  std::string z = without_marks(zoku);
  if (!z.empty()) return z;
  return "ボックス" + std::to_string(absid);
}

// Boxes and lines are gathered first and interpreted second, so a line may come before the boxes
// it joins. For a repeated absid the first box or line is kept, and line_order keeps the lines in
// document order, which couples_ and parentage_ follow.
Family Family::of(const std::vector<RegistryEntry>& objects) {
  Family f;
  std::unordered_map<Absid, const Setsuzoku*> lines;
  std::vector<const Setsuzoku*> line_order;
  for (const auto& e : objects) {
    if (const auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) {
      if (f.person_at_.count(b->absid)) continue;
      Person p;
      p.absid = b->absid;
      p.order = f.persons_.size();
      p.zoku = b->zoku;
      std::string joined;
      for (const auto& r : rows(b->name)) {
        std::string part = without_marks(r);
        if (part.empty()) continue;
        joined += (joined.empty() ? "" : " ") + part;
      }
      p.name = joined;
      p.birth = life_date(b->birth);
      p.death = life_date(b->die);
      p.marks = marks_of(b->zoku, b->name);
      // A kukei of four values gives its second as the top edge. Any other size leaves 0, so such
      // a box counts as the upper one against any box with a positive top.
      p.top = b->kukei.size() == 4 ? b->kukei[1] : 0;
      f.person_at_[p.absid] = f.persons_.size();
      f.persons_.push_back(std::move(p));
    } else if (const auto* l = dynamic_cast<const Setsuzoku*>(e.obj.get())) {
      if (lines.emplace(l->absid, l).second) line_order.push_back(l);
    }
  }
  auto is_box = [&](Absid a) { return f.person_at_.count(a) != 0; };
  auto marriage = [&](Absid a) -> const Setsuzoku* {
    auto it = lines.find(a);
    if (it == lines.end() || it->second->twoof != "fuhu") return nullptr;
    return it->second;
  };
  auto couple_boxes = [&](const Setsuzoku& m) {
    return m.frtoids.size() == 2 && is_box(m.frtoids[0]) && is_box(m.frtoids[1]) &&
           m.frtoids[0] != m.frtoids[1];
  };
  // Only lines with two ends are read, and a marriage line counts only when it joins two different
  // boxes.
  for (const Setsuzoku* l : line_order) {
    if (l->frtoids.size() != 2) continue;
    const Absid a = l->frtoids[0], b = l->frtoids[1];
    if (l->twoof == "fuhu") {
      if (couple_boxes(*l)) f.couples_.push_back({l->absid, a, b, l->has_rikon()});
    } else if (l->twoof == "oyako") {
      const bool adopted = l->has_yoshi();
      if (is_box(a) && is_box(b)) {
        if (a == b) continue;
        const Person& pa = f.persons_[f.person_at_[a]];
        const Person& pb = f.persons_[f.person_at_[b]];
        // The upper box is the parent; in one row the first end, where the route starts.
        const bool a_parent = pa.top <= pb.top;
        f.parentage_.push_back({l->absid, a_parent ? a : b, a_parent ? b : a, adopted});
      } else {
        // Hung from a marriage line: the child of both of the couple.
        const Setsuzoku* m = marriage(a);
        Absid child = b;
        if (!m) {
          m = marriage(b);
          child = a;
        }
        if (!m || !is_box(child) || !couple_boxes(*m)) continue;
        // With marriage M between boxes 1 and 2 and a line from M to box 3, this yields 1→3 and
        // 2→3, both carrying this line's absid.
        for (Absid parent : m->frtoids)
          if (parent != child) f.parentage_.push_back({l->absid, parent, child, adopted});
      }
    }
  }
  f.index();
  return f;
}

void Family::index() {
  // Each list is sorted by drawing order, then deduplicated, so two lines between the same parent
  // and child give that parent once. at() always finds its key, since of() records parentage only
  // between boxes.
  auto by_order = [&](std::vector<Absid>& v) {
    std::sort(v.begin(), v.end(),
              [&](Absid x, Absid y) { return person_at_.at(x) < person_at_.at(y); });
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  for (const auto& p : parentage_) {
    parents_[p.child].push_back(p.parent);
    children_[p.parent].push_back(p.child);
  }
  for (auto& [k, v] : parents_) by_order(v);
  for (auto& [k, v] : children_) by_order(v);
  // couples_at_ holds indexes into couples_, which follows line order, so couples_of returns each
  // person's couples in document order.
  for (std::size_t i = 0; i < couples_.size(); ++i) {
    couples_at_[couples_[i].a].push_back(i);
    couples_at_[couples_[i].b].push_back(i);
  }
}

const Person* Family::find(Absid absid) const {
  auto it = person_at_.find(absid);
  return it == person_at_.end() ? nullptr : &persons_[it->second];
}

std::vector<Absid> Family::parents_of(Absid child) const {
  auto it = parents_.find(child);
  return it == parents_.end() ? std::vector<Absid>{} : it->second;
}

std::vector<Absid> Family::children_of(Absid parent) const {
  auto it = children_.find(parent);
  return it == children_.end() ? std::vector<Absid>{} : it->second;
}

std::vector<const Couple*> Family::couples_of(Absid person) const {
  std::vector<const Couple*> out;
  auto it = couples_at_.find(person);
  if (it != couples_at_.end())
    for (std::size_t i : it->second) out.push_back(&couples_[i]);
  return out;
}

std::vector<const Person*> Family::decedents() const {
  std::vector<const Person*> out;
  for (const auto& p : persons_)
    if (p.marks.decedent) out.push_back(&p);
  return out;
}

}  // namespace vemmo::family
