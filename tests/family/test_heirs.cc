// The heirs and legal shares of families drawn as documents, saved and read back: the worked
// examples practitioners publish, and each rule on a family of its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "family/family.h"
#include "family/heirs.h"
#include "tests/family/family_document.h"

namespace vemmo::family {
namespace {

using testing::FamilyDocument;
using Lines = std::vector<std::string>;

// Each date below is set against this one: kBefore is earlier, kAfter is later, kSameDay is the
// same day in the western calendar, and kLongAgo is decades earlier.
const std::string kDied = "令和5年6月7日死亡";  // the 被相続人's death in most cases
const std::string kBefore = "令和2年1月1日死亡";
const std::string kAfter = "令和6年1月1日死亡";
// This has no 死亡 suffix. In the 同時死亡 case the wife with this date is excluded as 先に死亡, so a death
// on the same day counts as not surviving the 被相続人.
const std::string kSameDay = "2023年6月7日";
const std::string kLongAgo = "平成元年5月5日死亡";

// The expected outcome for one family. Each list is compared in the order heirs_of produces it,
// and any list left out must come back empty.
struct Want {
  Lines heirs;  // "NAME SHARE BASIS", SHARE "?" when none is given
  // "NAME REASON", built the same way as the excluded lines in FamiliesAsDrawn.
  Lines excluded = {};
  Lines undetermined = {};  // names
};

// One drawn family. `what` labels the failure trace, and draw fills a fresh FamilyDocument.
struct Case {
  const char* what;
  std::function<Absid(FamilyDocument&)> draw;  // returns the 被相続人
  Want want;
};

// The 被相続人 and a wife, married: the start of most families here.
struct Couple {
  // The 被相続人's box, the wife's box and the marriage line between them, in the order with_wife
  // returns them.
  Absid d, w, m;
};
// Both boxes go in the same row, with the 被相続人 placed first so it takes the earlier column. Only
// the 被相続人 gets a death date, so the wife is always a living spouse.
Couple with_wife(FamilyDocument& d, int row = 0) {
  Absid dec = d.box(row, "被相続人", "山田　太郎", kDied);
  Absid w = d.box(row, "妻", "花子");
  return {dec, w, d.marry(dec, w)};
}

// Parents who died long ago, married; their children hang from the marriage line in row 1.
struct Parents {
  Absid f, m, line;
};
// Both parents died on kLongAgo, before the 被相続人. This leaves the rank of siblings hung from their
// marriage line open, unless a child or spouse takes precedence.
Parents dead_parents(FamilyDocument& d) {
  Absid f = d.box(0, "父", "父雄", kLongAgo);
  Absid m = d.box(0, "母", "母子", kLongAgo);
  return {f, m, d.marry(f, m)};
}

// Built once on the first call as a function-local static, and returned by reference so every test
// shares the same table.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"spouse and three children",
       [](FamilyDocument& d) {
         // The spouse takes 1/2, and the other 1/2 is split over three children, giving 1/6 each.
         auto c = with_wife(d);
         for (const char* n : {"一郎", "二郎", "桜"}) d.child(c.m, d.box(1, "子", n));
         return c.d;
       },
       {{"花子 1/2 配偶者", "一郎 1/6 子", "二郎 1/6 子", "桜 1/6 子"}}},
      {"spouse, a child and a grandchild in place of a dead child",
       [](FamilyDocument& d) {
         auto c = with_wife(d);
         d.child(c.m, d.box(1, "長男", "一郎"));
         // 二郎 died on kBefore, so his child 三郎 takes 二郎's place. The children's half splits over
         // two lines, giving 1/4 each.
         Absid b = d.box(1, "二男", "二郎\n（被代襲者）", kBefore);
         d.child(c.m, b);
         d.child(b, d.box(2, "孫", "三郎（代襲者）"));
         return c.d;
       },
       {{"花子 1/2 配偶者", "一郎 1/4 子", "三郎 1/4 代襲（二郎に代わり）"}}},
      {"spouse, father and mother",
       [](FamilyDocument& d) {
         // Both parents are alive with no death date. With no children the spouse takes 2/3, and
         // the parents split 1/3 into 1/6 each.
         Absid f = d.box(0, "父", "父雄"), m = d.box(0, "母", "母子");
         Absid dec = d.box(1, "被相続人", "山田　太郎", kDied);
         d.child(d.marry(f, m), dec);
         d.marry(dec, d.box(1, "妻", "花子"));
         return dec;
       },
       {{"父雄 1/6 直系尊属", "母子 1/6 直系尊属", "花子 2/3 配偶者"}}},
      {"spouse, a full and a half sibling",
       [](FamilyDocument& d) {
         auto p = dead_parents(d);
         // A second wife of the father. A child hung from this marriage shares only the father, so
         // that child is the half sibling.
         Absid second = d.box(0, "継母", "継子", kLongAgo);
         Absid m2 = d.marry(p.f, second);
         auto c = with_wife(d, 1);
         d.child(p.line, c.d);
         // The spouse takes 3/4. In the 1/4 left, the full sibling counts 2 and the half sibling
         // counts 1, so they get 1/4×2/3 = 1/6 and 1/4×1/3 = 1/12.
         d.child(p.line, d.box(1, "兄", "全血"));
         d.child(m2, d.box(1, "弟", "半血"));
         return c.d;
       },
       {{"花子 3/4 配偶者", "全血 1/6 兄弟姉妹", "半血 1/12 半血の兄弟姉妹"}}},
      {"spouse, a half sibling and two full siblings",
       [](FamilyDocument& d) {
         auto p = dead_parents(d);
         Absid m2 = d.marry(p.f, d.box(0, "継母", "継子", kLongAgo));
         auto c = with_wife(d, 1);
         d.child(p.line, c.d);
         // The weights are A 1 and B, C 2 each, 5 in all. So A gets 1/4×1/5 and each full sibling
         // gets 1/4×2/5.
         d.child(m2, d.box(1, "弟", "A"));
         d.child(p.line, d.box(1, "弟", "B"));
         d.child(p.line, d.box(1, "妹", "C"));
         return c.d;
       },
       // 15/20, 1/20, 2/20, 2/20 reduced
       {{"花子 3/4 配偶者", "A 1/20 半血の兄弟姉妹", "B 1/10 兄弟姉妹", "C 1/10 兄弟姉妹"}}},
      {"a full and a half sibling alone",
       [](FamilyDocument& d) {
         auto p = dead_parents(d);
         Absid m2 = d.marry(p.f, d.box(0, "継母", "継子", kLongAgo));
         // With no spouse the siblings take everything in the same 2:1 weighting, which gives 2/3
         // and 1/3.
         Absid dec = d.box(1, "被相続人", "山田　太郎", kDied);
         d.child(p.line, dec);
         d.child(p.line, d.box(1, "兄", "B"));
         d.child(m2, d.box(1, "弟", "C"));
         return dec;
       },
       {{"B 2/3 兄弟姉妹", "C 1/3 半血の兄弟姉妹"}}},
      {"a sibling and a nephew in place of a dead sibling",
       [](FamilyDocument& d) {
         auto p = dead_parents(d);
         Absid dec = d.box(1, "被相続人", "山田　太郎", kDied);
         d.child(p.line, dec);
         d.child(p.line, d.box(1, "兄", "A"));
         // B died before the 被相続人, so his child C takes B's half.
         Absid b = d.box(1, "弟", "B", kBefore);
         d.child(p.line, b);
         d.child(b, d.box(2, "甥", "C"));
         return dec;
       },
       {{"A 1/2 兄弟姉妹", "C 1/2 代襲（Bに代わり）"}}},
      {"four siblings",
       [](FamilyDocument& d) {
         auto p = dead_parents(d);
         Absid dec = d.box(1, "被相続人", "山田　太郎", kDied);
         d.child(p.line, dec);
         for (const char* n : {"A", "B", "C", "E"}) d.child(p.line, d.box(1, "兄", n));
         return dec;
       },
       {{"A 1/4 兄弟姉妹", "B 1/4 兄弟姉妹", "C 1/4 兄弟姉妹", "E 1/4 兄弟姉妹"}}},
      {"the only child renounced: the grandchild gets nothing",
       [](FamilyDocument& d) {
         auto c = with_wife(d);
         // The renunciation mark is in the name line. A renouncer is not represented, so 孫男
         // appears in no list and the wife takes 1/1.
         Absid x = d.box(1, "長男", "一郎（相続放棄）");
         d.child(c.m, x);
         d.child(x, d.box(2, "孫", "孫男"));
         return c.d;
       },
       {{"花子 1/1 配偶者"}, {"一郎 相続放棄"}}},
      {"放棄 alone marks a renunciation too, in the 続柄",
       [](FamilyDocument& d) {
         auto c = with_wife(d);
         d.child(c.m, d.box(1, "長男（放棄）", "一郎"));
         d.child(c.m, d.box(1, "長女", "桜"));
         return c.d;
       },
       {{"花子 1/2 配偶者", "桜 1/2 子"}, {"一郎 相続放棄"}}},
      {"同時死亡: a child who died on the same day is represented, a wife who did is not",
       [](FamilyDocument& d) {
         Absid dec = d.box(0, "被相続人", "山田　太郎", kDied);
         Absid w = d.box(0, "妻", "花子", kSameDay);
         Absid m = d.marry(dec, w);
         // The child's date equals kDied but has no 死亡 suffix. The child is still treated as not
         // surviving, and so is represented by 孫男.
         Absid a = d.box(1, "長男", "一郎", "令和5年6月7日");
         d.child(m, a);
         d.child(a, d.box(2, "孫", "孫男"));
         return dec;
       },
       {{"孫男 1/1 代襲（一郎に代わり）"}, {"花子 先に死亡・代襲者なし"}}},
      {"再代襲: a great-grandchild in place of a dead grandchild of a dead child",
       [](FamilyDocument& d) {
         Absid dec = d.box(0, "被相続人", "山田　太郎", kDied);
         d.child(dec, d.box(1, "長男", "A"));
         // B died long ago and C died on kBefore. Both are gone, so E inherits, and the basis
         // names only C, the one E stands for directly.
         Absid b = d.box(1, "二男", "B", kLongAgo);
         d.child(dec, b);
         Absid c = d.box(2, "孫", "C", kBefore);
         d.child(b, c);
         d.child(c, d.box(3, "曾孫", "E"));
         return dec;
       },
       {{"A 1/2 子", "E 1/2 代襲（Cに代わり）"}}},
      {"no 再代襲 for siblings: a dead nephew's child takes nothing",
       [](FamilyDocument& d) {
         auto p = dead_parents(d);
         Absid dec = d.box(1, "被相続人", "山田　太郎", kDied);
         d.child(p.line, dec);
         d.child(p.line, d.box(1, "兄", "A"));
         // As in the case above, but on the sibling side. Representation stops at the nephew, so B
         // and C are both excluded and E is in no list.
         Absid b = d.box(1, "弟", "B", kLongAgo);
         d.child(p.line, b);
         Absid c = d.box(2, "甥", "C", kBefore);
         d.child(b, c);
         d.child(c, d.box(3, "甥の子", "E"));
         return dec;
       },
       {{"A 1/1 兄弟姉妹"}, {"B 先に死亡・代襲者なし", "C 先に死亡・代襲者なし"}}},
      {"a divorced former wife is no heir; her child is",
       [](FamilyDocument& d) {
         Absid dec = d.box(0, "被相続人", "山田　太郎", kDied);
         Absid x = d.box(0, "前妻", "前子");
         Absid w = d.box(0, "妻", "花子");
         // The divorced line still carries the child. 一郎 and 二郎 share the children's half equally,
         // although they come from different marriages.
         d.child(d.marry(dec, x, true), d.box(1, "長男", "一郎"));
         d.child(d.marry(dec, w), d.box(1, "二男", "二郎"));
         return dec;
       },
       {{"花子 1/2 配偶者", "一郎 1/4 子", "二郎 1/4 子"}, {"前子 離婚"}}},
      {"an adopted child on a direct line takes as a natural child",
       [](FamilyDocument& d) {
         auto c = with_wife(d);
         d.child(c.m, d.box(1, "長男", "一郎"));
         // The adoption mark is on a line drawn straight from the 被相続人, not from the marriage
         // line.
         d.child(c.d, d.box(1, "養子", "養男"), true);
         return c.d;
       },
       {{"花子 1/2 配偶者", "一郎 1/4 子", "養男 1/4 子"}}},
      {"a child who died after the 被相続人 is an heir whose share passes on",
       [](FamilyDocument& d) {
         auto c = with_wife(d);
         d.child(c.m, d.box(1, "長男", "一郎"));
         // A death on kAfter still makes 二郎 an heir with his 1/4, under the basis 数次相続 instead of
         // 子.
         d.child(c.m, d.box(1, "二男", "二郎", kAfter));
         return c.d;
       },
       {{"花子 1/2 配偶者", "一郎 1/4 子", "二郎 1/4 数次相続"}}},
      {"a wife who died after the 被相続人 too",
       [](FamilyDocument& d) {
         Absid dec = d.box(0, "被相続人", "山田　太郎", kDied);
         Absid m = d.marry(dec, d.box(0, "妻", "花子", kAfter));
         d.child(m, d.box(1, "長男", "一郎"));
         return dec;
       },
       {{"花子 1/2 数次相続", "一郎 1/2 子"}}},
      {"a child's death 不詳: the children's shares stay open, the wife's half does not",
       [](FamilyDocument& d) {
         auto c = with_wife(d);
         d.child(c.m, d.box(1, "長男", "一郎"));
         // 二郎 is in neither the heirs nor the excluded list. His place is open, so 一郎's share
         // prints "?" while the spouse's 1/2 stays fixed.
         d.child(c.m, d.box(1, "二男", "二郎", "不詳"));
         return c.d;
       },
       {{"花子 1/2 配偶者", "一郎 ? 子"}, {}, {"二郎"}}},
      {"a wife's death in the same year without a month: nothing is settled",
       [](FamilyDocument& d) {
         Absid dec = d.box(0, "被相続人", "山田　太郎", kDied);
         // 令和5年 without a month cannot be placed before or after kDied. The spouse's share is
         // open, so 一郎's share is open too.
         Absid m = d.marry(dec, d.box(0, "妻", "花子", "令和5年"));
         d.child(m, d.box(1, "長男", "一郎"));
         return dec;
       },
       {{"一郎 ? 子"}, {}, {"花子"}}},
      {"the only child's death in the same month without a day: the rank itself is open",
       [](FamilyDocument& d) {
         auto c = with_wife(d);
         // The month matches kDied but there is no day. Whether the rank of children exists at all
         // is unknown, so even the spouse's share is "?".
         d.child(c.m, d.box(1, "長男", "一郎", "令和5年6月"));
         return c.d;
       },
       {{"花子 ? 配偶者"}, {}, {"一郎"}}},
      {"a grandparent when both parents died first",
       [](FamilyDocument& d) {
         // The grandmother is alive, and the father is drawn as her child by a direct line. With
         // both parents dead first, she takes the whole ascendant third.
         Absid g = d.box(0, "祖母", "祖母子");
         Absid f = d.box(1, "父", "父雄", kLongAgo);
         d.child(g, f);
         Absid m = d.box(1, "母", "母子", kLongAgo);
         Absid dec = d.box(2, "被相続人", "山田　太郎", kDied);
         d.child(d.marry(f, m), dec);
         d.marry(dec, d.box(2, "妻", "花子"));
         return dec;
       },
       {{"祖母子 1/3 直系尊属", "花子 2/3 配偶者"}}},
      {"相続欠格 and 廃除: the one represented, the other without anyone in their place",
       [](FamilyDocument& d) {
         Absid dec = d.box(0, "被相続人", "山田　太郎", kDied);
         Absid a = d.box(1, "長男（相続欠格）", "一郎");
         d.child(dec, a);
         // 二郎 has no child drawn, so 廃除 leaves him excluded with nobody in his place. 一郎 (相続欠格)
         // appears in no list because 孫男 takes his place.
         d.child(dec, d.box(1, "二男", "二郎\n廃除"));
         d.child(a, d.box(2, "孫", "孫男"));
         return dec;
       },
       {{"孫男 1/1 代襲（一郎に代わり）"}, {"二郎 廃除"}}},
      {"later ranks give way: a living father beside a child, a sibling beside a parent",
       [](FamilyDocument& d) {
         Absid f = d.box(0, "父", "父雄"), m = d.box(0, "母", "母子", kLongAgo);
         Absid pl = d.marry(f, m);
         Absid dec = d.box(1, "被相続人", "山田　太郎", kDied);
         d.child(pl, dec);
         d.child(pl, d.box(1, "弟", "弟男"));
         // The living father and the living brother are listed as excluded with 後順位, because a
         // child of the first rank exists.
         d.child(dec, d.box(2, "長男", "一郎"));
         return dec;
       },
       {{"一郎 1/1 子"}, {"父雄 後順位", "弟男 後順位"}}},
      {"a direct line drawn from the child up: the upper box is the parent",
       [](FamilyDocument& d) {
         Absid dec = d.box(0, "被相続人", "山田　太郎", kDied);
         Absid a = d.box(1, "長男", "一郎");
         // 一郎 is the first end of this line, but he sits in row 1. The 被相続人 in row 0 is therefore
         // the parent.
         d.child(a, dec);
         return dec;
       },
       {{"一郎 1/1 子"}}},
      {"the wife alone", [](FamilyDocument& d) { return with_wife(d).d; }, {{"花子 1/1 配偶者"}}},
      {"nobody inherits",
       [](FamilyDocument& d) { return d.box(0, "被相続人", "山田　太郎", kDied); }, {{}}},
      {"the 被相続人's death is missing",
       [](FamilyDocument& d) {
         // No death date is given for the 被相続人, so nothing can be settled. Only the 被相続人 is
         // reported, as undetermined.
         Absid dec = d.box(0, "被相続人", "山田　太郎");
         d.marry(dec, d.box(0, "妻", "花子"));
         return dec;
       },
       {{}, {}, {"山田　太郎"}}},
      {"a death before 1981 falls under other shares",
       [](FamilyDocument& d) {
         // 昭和55年 is 1980, which falls under other shares. The 被相続人 comes back undetermined rather
         // than being given shares.
         Absid dec = d.box(0, "被相続人", "山田　太郎", "昭和55年12月31日死亡");
         d.marry(dec, d.box(0, "妻", "花子"));
         return dec;
       },
       {{}, {}, {"山田　太郎"}}},
  };
  return table;
}

std::string name_of(const Family& f, Absid a) { return f.find(a)->label(); }

TEST(HeirsTest, FamiliesAsDrawn) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    FamilyDocument doc;
    const Absid dec = c.draw(doc);
    const Family f = Family::of(doc.loaded());
    // Each case is drawn on a fresh document and saved and read back, so heirs_of sees the family
    // as Open would load it.
    const Heirs h = heirs_of(f, dec);
    Lines heirs, excluded, undetermined;
    Fraction sum(0);
    for (const Heir& x : h.heirs) {
      // An heir without a share prints "?". Only the shares that are given count toward the sum.
      heirs.push_back(name_of(f, x.absid) + " " + (x.share ? x.share->text() : "?") + " " +
                      x.basis);
      if (x.share) sum = sum + *x.share;
    }
    for (const auto& x : h.excluded) excluded.push_back(name_of(f, x.absid) + " " + x.reason);
    for (const auto& x : h.undetermined) undetermined.push_back(name_of(f, x.absid));
    EXPECT_EQ(heirs, c.want.heirs);
    EXPECT_EQ(excluded, c.want.excluded);
    EXPECT_EQ(undetermined, c.want.undetermined);
    // A result counts as determined exactly when the case expects no undetermined names.
    EXPECT_EQ(h.determined(), c.want.undetermined.empty());
    // The shares must total 1 only when everything is settled and somebody inherits. The "nobody
    // inherits" case skips this check.
    if (h.determined() && !h.heirs.empty()) {
      EXPECT_EQ(sum, Fraction(1));
    }
  }
}

// The one represented is named by absid, and the basis by name.
TEST(HeirsTest, RepresentativesNameWhomTheyStandFor) {
  FamilyDocument doc;
  Absid dec = doc.box(0, "被相続人", "山田　太郎", kDied);
  // The name line holds only the 被代襲者 mark, so the label falls back to the 続柄.
  Absid b = doc.box(1, "長男", "（被代襲者）", kBefore);
  doc.child(dec, b);
  Absid c = doc.box(2, "孫", "一郎（代襲者）（申出人）");
  doc.child(b, c);
  const Family f = Family::of(doc.loaded());
  const Heirs h = heirs_of(f, dec);
  ASSERT_EQ(h.heirs.size(), 1u);
  EXPECT_EQ(h.heirs[0].absid, c);
  EXPECT_EQ(h.heirs[0].in_place_of, b);
  // No name on the 被代襲者's box: its 続柄 stands in.
  EXPECT_EQ(h.heirs[0].basis, "代襲（長男に代わり）");
  // The death is read from kDied on the 被相続人's box, as a western-calendar date.
  EXPECT_EQ(h.death, (wareki::Date{2023, 6, 7}));
}

// The lone child is the only possible heir, so one undetermined child leaves the heirs list empty.
TEST(HeirsTest, UndeterminedSaysWhy) {
  struct Reasons {
    std::string die;
    std::string reason;
  };
  // An unreadable date is reported with its own text. A readable year that cannot be ordered
  // against kDied gives the other reason.
  const std::vector<Reasons> table = {
      {"不詳", "死亡年月日が読めません（不詳）"},
      {"令和5年2月30日", "死亡年月日が読めません（令和5年2月30日）"},
      {"2023年", "被相続人との死亡の前後が分かりません（2023年）"},
  };
  for (const auto& r : table) {
    SCOPED_TRACE(r.die);
    FamilyDocument doc;
    Absid dec = doc.box(0, "被相続人", "山田　太郎", kDied);
    Absid a = doc.box(1, "長男", "一郎", r.die);
    doc.child(dec, a);
    const Heirs h = heirs_of(Family::of(doc.loaded()), dec);
    ASSERT_EQ(h.undetermined.size(), 1u);
    EXPECT_EQ(h.undetermined[0].absid, a);
    EXPECT_EQ(h.undetermined[0].reason, r.reason);
    EXPECT_TRUE(h.heirs.empty());
  }
}

TEST(FractionTest, ReducesAndRefusesOverflow) {
  EXPECT_EQ(Fraction(2, 4).text(), "1/2");
  // The sign moves to the numerator as the fraction is reduced.
  EXPECT_EQ(Fraction(3, -9).text(), "-1/3");
  EXPECT_EQ((Fraction(1, 6) + Fraction(1, 3)).text(), "1/2");
  EXPECT_EQ((Fraction(3, 4) * Fraction(2, 3)).text(), "1/2");
  EXPECT_EQ((Fraction(1) - Fraction(3, 4)).text(), "1/4");
  // 1/2^62 times 1/3 would need a denominator of 3×2^62, which is more than std::int64_t holds, so
  // the multiplication must throw rather than wrap.
  const std::int64_t big = std::int64_t(1) << 62;
  EXPECT_THROW(Fraction(1, big) * Fraction(1, 3), FractionOverflow);
  EXPECT_THROW(Fraction(1) / Fraction(0), std::invalid_argument);
}

}  // namespace
}  // namespace vemmo::family
