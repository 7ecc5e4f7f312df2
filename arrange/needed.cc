// The persons an inheritance needs, found with the heirs computation, and their relations.
#include "arrange/needed.h"

#include <algorithm>
#include <set>

#include "arrange/arrange.h"
#include "family/family.h"
#include "family/heirs.h"
#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "text/tategaki.h"

namespace vemmo {

namespace {

// The first marker found decides, male ones before female ones; a 続柄 with none of them gives 0,
// which the callers treat as an unknown sex.
char sex_from_zoku(const std::string& z) {
  for (const char* m : {"男", "夫", "父", "兄", "弟", "甥", "祖父"})
    if (z.find(m) != std::string::npos) return 'M';
  for (const char* f : {"女", "妻", "母", "姉", "妹", "姪", "祖母"})
    if (z.find(f) != std::string::npos) return 'F';
  return 0;
}

// 長, 二, 三, ... for the place in birth order.
std::string ordinal(std::size_t i) {
  // Counts from 0, so i = 0 gives "長" and i = 1 gives "二"; from i = 10 on, the decimal number i +
  // 1 is used, so i = 10 gives "11".
  static const char* kWords[] = {"長", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  return i < 10 ? kWords[i] : std::to_string(i + 1);
}

std::array<int, 3> day_key(const family::Person& p) {
  // An unreadable birth takes year 99999, so under a stable sort it follows every dated person in
  // its given order; the same value is tested later as "date unknown".
  if (p.birth.state != family::LifeDate::State::kDate) return {99999, 0, 0};
  return {p.birth.date.year, p.birth.date.month, p.birth.date.day};
}

// The marks of a 続柄 kept beside the new relation.
std::string marks_kept(const std::string& zoku) {
  std::string out;
  // Each mark found is appended in full-width parentheses, in this fixed order, whatever its order
  // in the 続柄.
  for (const char* m : {"申出人", "相続放棄", "被代襲者", "代襲者"}) {
    if (zoku.find(m) == std::string::npos) continue;
    // "代襲者" is also the tail of "被代襲者": when its first occurrence sits just after the "被", it is
    // that tail and is skipped, so "孫（被代襲者）" gives only "（被代襲者）".
    if (std::string(m) == "代襲者" && zoku.find("被代襲者") != std::string::npos &&
        zoku.find("代襲者") == zoku.find("被代襲者") + std::string("被").size())
      continue;
    out += std::string("（") + m + "）";
  }
  return out;
}

}  // namespace

std::vector<RegistryEntry> needed_persons(const std::vector<RegistryEntry>& objects,
                                          Absid decedent, ArrangeSheet& sheet,
                                          const std::map<Absid, char>& sex_given) {
  // The input is only read: the result is made of copies, and the first kept persons are the 被相続人,
  // each heir, whoever an heir stands in for, and those excluded for renouncing.
  const family::Family fam = family::Family::of(objects);
  const family::Heirs heirs = family::heirs_of(fam, decedent);
  std::set<Absid> keep{decedent};
  for (const auto& h : heirs.heirs) {
    keep.insert(h.absid);
    if (h.in_place_of) keep.insert(*h.in_place_of);
  }
  for (const auto& e : heirs.excluded)
    if (e.reason == family::kRenounced) keep.insert(e.absid);
  // Everyone between a kept person and the 被相続人 along descent: the 被代襲者 of the
  // 被代襲者, and the parents through whom siblings, nephews and nieces are related.
  auto parents = [&](Absid a) { return fam.parents_of(a); };
  const std::vector<Absid> own_parents = parents(decedent);
  // The 被相続人's descendants, each once.
  std::set<Absid> below;
  {
    // Depth-first over children; a child already in `below` is not pushed again, so a descendant
    // reached twice, or a cycle, ends the walk.
    std::vector<Absid> todo{decedent};
    while (!todo.empty()) {
      const Absid a = todo.back();
      todo.pop_back();
      for (Absid c : fam.children_of(a))
        if (below.insert(c).second) todo.push_back(c);
    }
  }
  std::set<Absid> more;
  for (Absid k : keep) {
    // Up from k until the 被相続人 or one of its parents.
    std::vector<Absid> path{k};
    std::set<Absid> seen{k};
    // The path grows breadth-first, capped at 64 steps; e.g. for a grandchild whose parent is the
    // 被相続人's child, that parent is in `below`, so it is kept and the walk goes on up to the 被相続人.
    for (std::size_t i = 0; i < path.size() && i < 64; ++i) {
      const Absid a = path[i];
      if (a == decedent) break;
      for (Absid p : parents(a)) {
        // A parent is followed only toward the 被相続人: the 被相続人 itself, a descendant of it, or one
        // of its parents; a kept person's other ancestors stay out.
        const bool toward = p == decedent || below.count(p) ||
                            std::find(own_parents.begin(), own_parents.end(), p) != own_parents.end();
        if (toward && seen.insert(p).second) {
          path.push_back(p);
          more.insert(p);
        }
      }
    }
  }
  // Added after the loop, since `keep` is being iterated above.
  keep.insert(more.begin(), more.end());

  // A child line hung from a couple needs both of the couple.
  std::map<Absid, const Setsuzoku*> lines;
  for (const auto& e : objects)
    if (auto* l = dynamic_cast<const Setsuzoku*>(e.obj.get())) lines[l->absid] = l;
  for (const auto& c : fam.couples()) {
    // The couple's line lists its hung lines in `lineids`; one counts when an end other than the
    // couple's line is kept, and then both spouses are kept if either already is.
    const bool hangs_kept_child = std::any_of(
        lines.at(c.line)->lineids.begin(), lines.at(c.line)->lineids.end(), [&](Absid hid) {
          auto it = lines.find(hid);
          if (it == lines.end()) return false;
          for (Absid end : it->second->frtoids)
            if (end != c.line && keep.count(end)) return true;
          return false;
        });
    if (hangs_kept_child && (keep.count(c.a) || keep.count(c.b))) {
      keep.insert(c.a);
      keep.insert(c.b);
    }
  }

  // Relations.
  auto sex = [&](Absid a) -> char {
    auto it = sex_given.find(a);
    // A given 'M' or 'F' wins; any other given value falls back to the 続柄.
    if (it != sex_given.end() && (it->second == 'M' || it->second == 'F')) return it->second;
    const auto* p = fam.find(a);
    return p ? sex_from_zoku(p->zoku) : 0;
  };
  std::map<Absid, std::string> relation;
  relation[decedent] = "被相続人";
  for (const auto* c : fam.couples_of(decedent)) {
    const Absid s = c->a == decedent ? c->b : c->a;
    relation[s] = sex(s) == 'M' ? "夫" : sex(s) == 'F' ? "妻" : "配偶者";
  }
  auto by_birth = [&](std::vector<Absid> v) {
    std::stable_sort(v.begin(), v.end(), [&](Absid a, Absid b) {
      return day_key(*fam.find(a)) < day_key(*fam.find(b));
    });
    return v;
  };
  // Sons and daughters are counted apart, so children born male, female, male become 長男, 長女, 二男;
  // one of unknown sex is 子 and advances neither count.
  std::size_t sons = 0, daughters = 0;
  const std::vector<Absid> kids = by_birth(fam.children_of(decedent));
  for (Absid k : kids) {
    const char s = sex(k);
    relation[k] = s == 'M' ? ordinal(sons++) + "男" : s == 'F' ? ordinal(daughters++) + "女" : "子";
    // try_emplace keeps a relation already given, here and for nephews and nieces below.
    for (Absid g : fam.children_of(k)) relation.try_emplace(g, "孫");
  }
  for (Absid p : own_parents) relation[p] = sex(p) == 'M' ? "父" : sex(p) == 'F' ? "母" : "親";
  const auto me = day_key(*fam.find(decedent));
  const bool me_known = me[0] != 99999;
  for (Absid p : own_parents)
    for (Absid s : fam.children_of(p)) {
      // A sibling already named, such as a full sibling reached again through the second parent,
      // is skipped.
      if (s == decedent || relation.count(s)) continue;
      const auto theirs = day_key(*fam.find(s));
      // Older or younger needs both days known and different; otherwise, or with no sex, the plain
      // 兄弟姉妹 is used. Dates compare year, then month, then day.
      const bool known = me_known && theirs[0] != 99999 && theirs != me;
      const bool older = theirs < me;
      const char x = sex(s);
      relation[s] = !known || !x ? "兄弟姉妹"
                    : x == 'M'   ? (older ? "兄" : "弟")
                                 : (older ? "姉" : "妹");
      for (Absid n : fam.children_of(s))
        relation.try_emplace(n, sex(n) == 'M' ? "甥" : sex(n) == 'F' ? "姪" : "甥姪");
    }

  std::set<Absid> represented;
  for (const auto& h : heirs.heirs)
    if (h.in_place_of) represented.insert(*h.in_place_of);

  // The copies: kept boxes, the lines among them, the memos linked to them.
  std::vector<RegistryEntry> out;
  std::set<Absid> kept_lines;
  for (const auto& [aid, l] : lines) {
    // A line is kept when it has exactly two ends, each a kept box or a 夫婦 line whose two spouses
    // are both kept; this lets a child line hung from a kept couple stay.
    bool all = l->frtoids.size() == 2;
    for (Absid end : l->frtoids)
      all = all && (keep.count(end) || (lines.count(end) && lines.at(end)->twoof == "fuhu" &&
                                        keep.count(lines.at(end)->frtoids.at(0)) &&
                                        keep.count(lines.at(end)->frtoids.at(1))));
    if (all) kept_lines.insert(aid);
  }
  auto kept_only = [&](std::vector<Absid>& ids, const std::set<Absid>& in) {
    // Drops references to objects that are not copied, so no copy points at a missing line.
    std::erase_if(ids, [&](Absid a) { return !in.count(a); });
  };
  std::set<Absid> kept_memos;
  for (const auto& e : objects) {
    if (auto* b = dynamic_cast<const Vemmo*>(e.obj.get()); b && keep.count(b->absid)) {
      // Copied through its value form, so the source box is left as it was.
      auto copy = Vemmo::from_value(b->to_value());
      kept_only(copy->lineids, kept_lines);
      auto r = relation.find(b->absid);
      if (r != relation.end()) {
        // The 被相続人 gets no marks; a represented person gets （被代襲者） once, even if the old 続柄 lacked
        // it.
        std::string marks = r->second == "被相続人" ? "" : marks_kept(b->zoku);
        if (represented.count(b->absid) && marks.find("被代襲者") == std::string::npos)
          marks += "（被代襲者）";
        copy->zoku = r->second + marks;
        copy->tate_zoku = zentategaki(copy->zoku);
      }
      for (Absid m : copy->memoids) kept_memos.insert(m);
      out.push_back({copy, 0, e.absid});
    } else if (auto* l = dynamic_cast<const Setsuzoku*>(e.obj.get()); l && kept_lines.count(l->absid)) {
      auto copy = Setsuzoku::from_value(l->to_value());
      kept_only(copy->lineids, kept_lines);
      out.push_back({copy, 0, e.absid});
    }
  }
  // Memos follow all boxes and lines, in document order, and only those linked to a kept box.
  for (const auto& e : objects)
    if (auto* m = dynamic_cast<const MemoText*>(e.obj.get());
        m && m->boxid && keep.count(*m->boxid))
      out.push_back({MemoText::from_value(m->to_value()), 0, e.absid});
  // The copies are laid out anew, and the sheet may grow to hold them.
  arrange(out, sheet);
  return out;
}

}  // namespace vemmo
