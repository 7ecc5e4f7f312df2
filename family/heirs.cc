// The ranks of heirs and their shares, branch by branch, with nothing taken for granted that a
// date does not show.
#include "family/heirs.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace vemmo::family {

namespace {

// The law whose shares are built here holds for deaths from 1981-01-01.
constexpr int kFirstYearOfTheseShares = 1981;

// -1, 0 or 1 when the two dates can be ordered at the precision both give; none otherwise.
std::optional<int> order(const wareki::Date& a, const wareki::Date& b) {
  // Years compare first, and a 0 month or day means not given. So 2000 against 2000-05-01 gives
  // none, while 1999 against 2000-05 gives -1.
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (!a.month || !b.month) return std::nullopt;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (!a.day || !b.day) return std::nullopt;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

// Where a person stands at the 被相続人's death.
enum class Standing {
  kLives,      // no death written
  kDiedAfter,  // an heir whose share passes on
  kGone,       // died before, or on the same day (at the same moment)
  kUnknown,
};

enum class Exists { kYes, kNo, kMaybe };

// Who may stand in for someone: descendants without end (children), one generation (siblings),
// nobody.
enum class Represent { kDeep, kOnce, kNone };

// One who takes in a branch. part is a fraction of that branch, scaled by each split above it.
struct Member {
  Absid absid = 0;
  Fraction part{1};  // of the branch
  std::string basis;
  std::optional<Absid> in_place_of;
  bool twice = false;  // reached along two lines of descent
};

struct Branch {
  Exists exists = Exists::kNo;
  bool split_known = true;  // the parts of the members are known
  std::vector<Member> members;
  std::vector<Excluded> excluded;
  std::vector<Undetermined> undetermined;
};

void append(std::vector<Undetermined>& to, const std::vector<Undetermined>& from) {
  to.insert(to.end(), from.begin(), from.end());
}
void append(std::vector<Excluded>& to, const std::vector<Excluded>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Works out branches against one 被相続人 and one death date. memo_ is mutable so that the const
// methods can cache.
class Rules {
 public:
  Rules(const Family& f, const Person& dec, const wareki::Date& death)
      : f_(f), dec_(dec), death_(death) {}

  Standing standing(const Person& p, std::vector<Undetermined>& undetermined) const {
    switch (p.death.state) {
      case LifeDate::State::kBlank:
        return Standing::kLives;
      case LifeDate::State::kUnknown:
        undetermined.push_back({p.absid, "死亡年月日が読めません（" + p.death.text + "）"});
        return Standing::kUnknown;
      case LifeDate::State::kDate:
        break;
    }
    // A death that cannot be ordered against the 被相続人's, such as a year-only date in the same
    // year, gives kUnknown and a named reason.
    auto o = order(p.death.date, death_);
    if (!o) {
      undetermined.push_back(
          {p.absid, "被相続人との死亡の前後が分かりません（" + p.death.text + "）"});
      return Standing::kUnknown;
    }
    // Only a later death gives kDiedAfter. The same day gives kGone, as a death before does.
    return *o > 0 ? Standing::kDiedAfter : Standing::kGone;
  }

  // The branch of one person who would inherit with `basis`, or through whom others would.
  // Each is worked out once: a family whose lines meet again below costs no more than its lines.
  Branch branch(Absid who, const std::string& basis, Represent represent,
                std::optional<Absid> in_place_of, std::unordered_set<Absid>& path) const {
    // The cache is keyed by who, how far representation reaches and in_place_of, with 0 standing
    // for none. A cached branch is returned as a copy.
    const auto key = std::make_tuple(who, static_cast<int>(represent), in_place_of.value_or(0));
    if (auto it = memo_.find(key); it != memo_.end()) return it->second;
    Branch b = branch_of(who, basis, represent, in_place_of, path);
    memo_.emplace(key, b);
    return b;
  }

  Branch branch_of(Absid who, const std::string& basis, Represent represent,
                   std::optional<Absid> in_place_of, std::unordered_set<Absid>& path) const {
    Branch b;
    const Person& p = *f_.find(who);
    // A renounced person takes nothing, and nobody stands in for them: their children are not
    // looked at.
    if (p.marks.renounced) {
      b.excluded.push_back({who, kRenounced});
      return b;
    }
    // Disqualification or disinheritance skips the standing and leaves kGone, so descendants can
    // still stand in.
    const bool lost = p.marks.disqualified || p.marks.disinherited;
    Standing st = Standing::kGone;
    if (!lost) {
      st = standing(p, b.undetermined);
      // A living person, or one who died after the 被相続人, takes the whole branch; the latter gets
      // the 数次相続 basis.
      if (st == Standing::kLives || st == Standing::kDiedAfter) {
        b.exists = Exists::kYes;
        b.members.push_back(
            {who, Fraction(1), st == Standing::kLives ? basis : std::string(kSuccessive), in_place_of});
        return b;
      }
    }
    Branch reps;
    if (represent != Represent::kNone) {
      // kDeep passes down unchanged, but kOnce becomes kNone, so a sibling's children may stand in
      // but not their children.
      const Represent next = represent == Represent::kDeep ? Represent::kDeep : Represent::kNone;
      const std::string rep_basis = "代襲（" + p.label() + "に代わり）";
      std::vector<Branch> subs;
      for (Absid c : f_.children_of(who)) {
        // A child already on the current line of descent is skipped, so a drawn loop of parentage
        // cannot recurse without end.
        if (path.count(c)) continue;
        path.insert(c);
        subs.push_back(branch(c, rep_basis, next, who, path));
        path.erase(c);
      }
      reps = split(subs, std::vector<Fraction>(subs.size(), Fraction(1)));
    }
    // If representatives exist, someone surely takes; otherwise it is only maybe. Either way the
    // branch keeps no members, so no share is given through it.
    if (st == Standing::kUnknown) {
      // The person or those in their place: which of them is not known.
      append(b.undetermined, reps.undetermined);
      b.split_known = false;
      b.exists = reps.exists == Exists::kYes ? Exists::kYes : Exists::kMaybe;
      return b;
    }
    reps.undetermined.insert(reps.undetermined.begin(), b.undetermined.begin(),
                             b.undetermined.end());
    // When nobody stands in, the person is excluded with the first reason that applies, placed
    // ahead of the exclusions from below.
    if (reps.exists == Exists::kNo) {
      const char* reason = p.marks.disqualified   ? kDisqualified
                           : p.marks.disinherited ? kDisinherited
                                                  : kDiedFirst;
      reps.excluded.insert(reps.excluded.begin(), Excluded{who, reason});
    }
    return reps;
  }

  // Branches side by side, each taking by its weight among those that exist.
  static Branch split(const std::vector<Branch>& subs, const std::vector<Fraction>& weights) {
    // Only existing branches add to total, and a kMaybe one makes every part 0 and split_known
    // false, since the divisor is not known. With weights 2, 2 and 1, all existing, total is 5,
    // and a member with part 1 in the first branch gets 2/5.
    Branch out;
    Fraction total(0);
    bool count_known = true;
    for (std::size_t i = 0; i < subs.size(); ++i) {
      const Branch& s = subs[i];
      append(out.excluded, s.excluded);
      append(out.undetermined, s.undetermined);
      if (s.exists == Exists::kYes) {
        out.exists = Exists::kYes;
        total = total + weights[i];
      } else if (s.exists == Exists::kMaybe) {
        count_known = false;
        if (out.exists == Exists::kNo) out.exists = Exists::kMaybe;
      }
    }
    out.split_known = count_known;
    std::unordered_map<Absid, std::size_t> at;
    for (std::size_t i = 0; i < subs.size(); ++i) {
      const Branch& s = subs[i];
      if (s.exists != Exists::kYes) continue;
      if (!s.split_known) out.split_known = false;
      // A person reached through two branches is merged: the parts add up and twice is set.
      // Married children A and B of the 被相続人, both dead, with one child X give X 1 from each
      // branch, so 1/2 + 1/2 = 1.
      for (Member m : s.members) {
        m.part = count_known ? m.part * weights[i] / total : Fraction(0);
        auto [it, fresh] = at.emplace(m.absid, out.members.size());
        if (fresh) {
          out.members.push_back(m);
        } else {
          Member& first = out.members[it->second];
          first.part = first.part + m.part;
          first.twice = true;
        }
      }
    }
    return out;
  }

  Branch children() const {
    std::vector<Branch> subs;
    std::unordered_set<Absid> path{dec_.absid};
    for (Absid c : f_.children_of(dec_.absid)) {
      path.insert(c);
      subs.push_back(branch(c, kChild, Represent::kDeep, std::nullopt, path));
      path.erase(c);
    }
    return split(subs, std::vector<Fraction>(subs.size(), Fraction(1)));
  }

  // The living ascendants of the nearest degree that has any.
  Branch ascendants() const {
    // Goes up one degree at a time, and seen keeps a grandparent reached through both parents to
    // one entry. Exclusions from lower degrees stay in out. With both parents dead before and
    // three grandparents living, each grandparent gets 1/3.
    Branch out;
    std::unordered_set<Absid> seen{dec_.absid};
    std::vector<Absid> level;
    auto up = [&](const std::vector<Absid>& from) {
      std::vector<Absid> next;
      for (Absid a : from)
        for (Absid p : f_.parents_of(a))
          if (seen.insert(p).second) next.push_back(p);
      return next;
    };
    for (level = up({dec_.absid}); !level.empty(); level = up(level)) {
      bool maybe = false;
      for (Absid a : level) {
        const Person& p = *f_.find(a);
        if (p.marks.renounced) {
          out.excluded.push_back({a, kRenounced});
          continue;
        }
        if (p.marks.disqualified || p.marks.disinherited) {
          out.excluded.push_back({a, p.marks.disqualified ? kDisqualified : kDisinherited});
          continue;
        }
        Standing st = standing(p, out.undetermined);
        if (st == Standing::kLives || st == Standing::kDiedAfter)
          out.members.push_back(
              {a, Fraction(1), st == Standing::kLives ? kAscendant : kSuccessive, std::nullopt});
        else if (st == Standing::kUnknown)
          maybe = true;
      }
      // The members of this degree share it equally. An unknown standing beside them leaves the
      // split unknown.
      if (!out.members.empty()) {
        out.exists = Exists::kYes;
        out.split_known = !maybe;
        for (Member& m : out.members)
          m.part = Fraction(1, static_cast<std::int64_t>(out.members.size()));
        return out;
      }
      // None take here but one may, so higher degrees are not looked at.
      if (maybe) {
        out.exists = Exists::kMaybe;
        out.split_known = false;
        return out;
      }
    }
    return out;
  }

  // Brothers and sisters: a half-blood one shares one parent where the other has another drawn.
  Branch siblings() const {
    // The siblings are all other children of the 被相続人's drawn parents, sorted into drawing order.
    const std::vector<Absid> mine = f_.parents_of(dec_.absid);
    std::vector<Absid> sibs;
    std::unordered_set<Absid> seen{dec_.absid};
    for (Absid p : mine)
      for (Absid c : f_.children_of(p))
        if (seen.insert(c).second) sibs.push_back(c);
    std::sort(sibs.begin(), sibs.end(),
              [&](Absid a, Absid b) { return f_.find(a)->order < f_.find(b)->order; });
    std::vector<Branch> subs;
    std::vector<Fraction> weights;
    for (Absid s : sibs) {
      const std::vector<Absid> theirs = f_.parents_of(s);
      std::size_t shared = 0;
      for (Absid p : theirs) shared += std::count(mine.begin(), mine.end(), p);
      // A sibling is half-blood when exactly one parent is shared and either side has more than
      // one drawn. Parents P, Q against P, R share 1 and give half-blood; only P drawn on both
      // sides gives full. Full siblings weigh 2, half-blood ones 1.
      const bool half = shared == 1 && (mine.size() > 1 || theirs.size() > 1);
      // The path holds the 被相続人 and the sibling, and kOnce lets only the sibling's children stand
      // in.
      std::unordered_set<Absid> path{dec_.absid, s};
      subs.push_back(branch(s, half ? kHalfSibling : kSibling, Represent::kOnce, std::nullopt, path));
      weights.push_back(Fraction(half ? 1 : 2));
    }
    return split(subs, weights);
  }

 private:
  const Family& f_;
  const Person& dec_;
  wareki::Date death_;
  mutable std::map<std::tuple<Absid, int, Absid>, Branch> memo_;
};

std::string date_words(const LifeDate& d) { return d.text.empty() ? "" : "（" + d.text + "）"; }

}  // namespace

Heirs heirs_of(const Family& family, Absid decedent) {
  Heirs out;
  out.decedent = decedent;
  const Person* dec = family.find(decedent);
  // Each of these early returns leaves heirs empty and names the reason under the 被相続人.
  if (!dec) {
    out.undetermined.push_back({decedent, "被相続人のボックスがありません"});
    return out;
  }
  switch (dec->death.state) {
    case LifeDate::State::kBlank:
      out.undetermined.push_back({decedent, "被相続人の死亡年月日がありません"});
      return out;
    case LifeDate::State::kUnknown:
      out.undetermined.push_back(
          {decedent, "被相続人の死亡年月日が読めません" + date_words(dec->death)});
      return out;
    case LifeDate::State::kDate:
      break;
  }
  out.death = dec->death.date;
  // Deaths before 1981 get no shares at all, only the reason.
  if (dec->death.date.year < kFirstYearOfTheseShares) {
    out.undetermined.push_back(
        {decedent, "昭和56年より前の死亡には今の法定相続分が当てはまりません" + date_words(dec->death)});
    return out;
  }

  const Rules rules(family, *dec, dec->death.date);

  // The spouse: every marriage line without the divorce mark.
  std::vector<Absid> spouses;
  std::vector<Absid> divorced;
  // Each other end is listed once, as spouse or as divorced. A person with a line of each kind
  // counts as spouse and is not excluded as divorced.
  for (const Couple* c : family.couples_of(decedent)) {
    const Absid other = c->a == decedent ? c->b : c->a;
    auto& to = c->divorced ? divorced : spouses;
    if (std::find(to.begin(), to.end(), other) == to.end()) to.push_back(other);
  }
  for (Absid d : divorced)
    if (std::find(spouses.begin(), spouses.end(), d) == spouses.end())
      out.excluded.push_back({d, kDivorced});
  std::vector<Member> spouse_heirs;
  bool spouse_maybe = false;
  for (Absid s : spouses) {
    const Person& p = *family.find(s);
    if (p.marks.renounced) {
      out.excluded.push_back({s, kRenounced});
      continue;
    }
    if (p.marks.disqualified || p.marks.disinherited) {
      out.excluded.push_back({s, p.marks.disqualified ? kDisqualified : kDisinherited});
      continue;
    }
    Standing st = rules.standing(p, out.undetermined);
    if (st == Standing::kLives || st == Standing::kDiedAfter)
      spouse_heirs.push_back(
          {s, Fraction(1), st == Standing::kLives ? kSpouse : kSuccessive, std::nullopt});
    else if (st == Standing::kGone)
      out.excluded.push_back({s, kDiedFirst});
    else
      spouse_maybe = true;
  }
  // More than one living spouse names each one as undetermined. Below, a spouse's share is given
  // only when there is exactly one.
  if (spouse_heirs.size() > 1)
    for (const Member& m : spouse_heirs)
      out.undetermined.push_back({m.absid, "婚姻中の配偶者が複数あります"});

  // The first rank that exists takes; one that may or may not exist leaves the rest open.
  const Branch ranks[3] = {rules.children(), rules.ascendants(), rules.siblings()};
  // Indexed by the rank that takes: children 1/2, ascendants 2/3, siblings 3/4, and the whole when
  // no rank takes.
  const Fraction spouse_parts[4] = {Fraction(1, 2), Fraction(2, 3), Fraction(3, 4), Fraction(1)};
  int active = 3;  // none: the spouse alone
  bool open = false;
  // The first rank that exists takes, and a kMaybe rank stops the search and sets open. Notes are
  // collected only from the ranks up to the one that stops it.
  for (int r = 0; r < 3; ++r) {
    append(out.undetermined, ranks[r].undetermined);
    append(out.excluded, ranks[r].excluded);
    if (ranks[r].exists == Exists::kYes) {
      active = r;
      break;
    }
    if (ranks[r].exists == Exists::kMaybe) {
      open = true;
      break;
    }
  }
  // Members of later ranks are excluded only when the taking rank is settled.
  if (!open)
    for (int r = active + 1; r < 3; ++r)
      for (const Member& m : ranks[r].members) out.excluded.push_back({m.absid, kLaterRank});

  const bool spouse_known = !spouse_maybe && !open;
  std::set<Absid> doubled;
  try {
    // When open, the spouse part is the whole, but spouse_known is then false, so it is never
    // given as a share.
    const Fraction spouse_part =
        spouse_heirs.empty() ? Fraction(0) : spouse_parts[open ? 3 : active];
    for (const Member& m : spouse_heirs)
      out.heirs.push_back({m.absid,
                           spouse_known && spouse_heirs.size() == 1
                               ? std::optional<Fraction>(spouse_part)
                               : std::nullopt,
                           m.basis, std::nullopt});
    if (!open && active < 3) {
      const Branch& b = ranks[active];
      // Spouse plus two children: rest is 1/2 and each child's part is 1/2, so each child gets
      // 1/4. Spouse plus a full and a half-blood sibling: rest is 1/4, split 2 : 1, giving 1/6 and
      // 1/12.
      const Fraction rest = Fraction(1) - spouse_part;
      for (const Member& m : b.members)
        out.heirs.push_back({m.absid,
                             spouse_known && b.split_known && spouse_heirs.size() <= 1
                                 ? std::optional<Fraction>(rest * m.part)
                                 : std::nullopt,
                             m.basis, m.in_place_of});
      for (const Member& m : b.members)
        if (m.twice) doubled.insert(m.absid);
    }
  } catch (const FractionOverflow&) {
    // On overflow every share is cleared, so no share is given at all.
    for (Heir& h : out.heirs) h.share.reset();
    out.undetermined.push_back({decedent, "相続分の分数が大きすぎて計算できません"});
  }

  // One person in two places (a grandchild also adopted as a child): not settled here.
  std::map<Absid, int> times;
  // A member reached twice counts 2, and a person who is both spouse and in a rank counts 2 by
  // appearing twice.
  for (const Heir& h : out.heirs) times[h.absid] += doubled.count(h.absid) ? 2 : 1;
  std::vector<Heir> once;
  // The first entry of each person is kept and later ones are dropped, since n is set to 0. A
  // person counted more than once loses the share and is named.
  for (Heir& h : out.heirs) {
    int& n = times[h.absid];
    if (n == 0) continue;
    if (n > 1) {
      h.share.reset();
      out.undetermined.push_back({h.absid, "二つの立場で相続人になります（二重資格）"});
    }
    n = 0;
    once.push_back(h);
  }
  out.heirs = std::move(once);

  auto at = [&](Absid a) { return family.find(a)->order; };
  std::stable_sort(out.heirs.begin(), out.heirs.end(),
                   [&](const Heir& x, const Heir& y) { return at(x.absid) < at(y.absid); });
  // The stable sort keeps recording order among one person's entries, so only the first reason
  // recorded survives.
  auto tidy = [&](auto& v) {
    std::stable_sort(v.begin(), v.end(),
                     [&](const auto& x, const auto& y) { return at(x.absid) < at(y.absid); });
    std::set<Absid> named;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const auto& x) { return !named.insert(x.absid).second; }),
            v.end());
  };
  tidy(out.excluded);
  tidy(out.undetermined);
  // Someone who inherits is not also left out.
  std::set<Absid> inheriting;
  // A person excluded in one branch but inheriting through another, or as spouse, keeps only the
  // heir entry.
  for (const Heir& h : out.heirs) inheriting.insert(h.absid);
  out.excluded.erase(std::remove_if(out.excluded.begin(), out.excluded.end(),
                                    [&](const Excluded& e) { return inheriting.count(e.absid); }),
                     out.excluded.end());
  return out;
}

}  // namespace vemmo::family
