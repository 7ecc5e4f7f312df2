// The family read from a document: the marks on boxes, the dates, couples and parentage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family/family.h"
#include "tests/family/family_document.h"

namespace vemmo::family {
namespace {

using testing::FamilyDocument;

TEST(FamilyTest, MarksInTheZokuOrANameLine) {
  struct Row {
    const char* zoku;
    const char* name;
    Marks want;
    const char* label;
  };
  auto m = [](bool dec, bool ren, bool disq, bool dis, bool subd, bool sub, bool app) {
    return Marks{dec, ren, disq, dis, subd, sub, app};
  };
  const std::vector<Row> table = {
      {"被相続人", "山田　太郎", m(1, 0, 0, 0, 0, 0, 0), "山田　太郎"},
      {"被相続人の長男", "一郎", m(0, 0, 0, 0, 0, 0, 0), "一郎"},
      {"長男", "一郎\n（相続放棄）", m(0, 1, 0, 0, 0, 0, 0), "一郎"},
      {"長男（放棄）", "一郎", m(0, 1, 0, 0, 0, 0, 0), "一郎"},
      {"二男", "二郎（相続欠格）", m(0, 0, 1, 0, 0, 0, 0), "二郎"},
      {"欠格", "二郎", m(0, 0, 1, 0, 0, 0, 0), "二郎"},
      {"三男", "三郎\n廃除", m(0, 0, 0, 1, 0, 0, 0), "三郎"},
      {"長男", "（被代襲者）", m(0, 0, 0, 0, 1, 0, 0), "長男"},
      {"孫", "一郎\n（代襲者）（申出人）", m(0, 0, 0, 0, 0, 1, 1), "一郎"},
      {"", "", m(0, 0, 0, 0, 0, 0, 0), "ボックス1"},
  };
  for (const Row& r : table) {
    SCOPED_TRACE(std::string(r.zoku) + "/" + r.name);
    FamilyDocument doc;
    doc.box(0, r.zoku, r.name);
    const Family f = Family::of(doc.loaded());
    const Marks got = f.persons()[0].marks;
    EXPECT_EQ(got.decedent, r.want.decedent);
    EXPECT_EQ(got.renounced, r.want.renounced);
    EXPECT_EQ(got.disqualified, r.want.disqualified);
    EXPECT_EQ(got.disinherited, r.want.disinherited);
    EXPECT_EQ(got.substituted, r.want.substituted);
    EXPECT_EQ(got.substitute, r.want.substitute);
    EXPECT_EQ(got.applicant, r.want.applicant);
    EXPECT_EQ(f.persons()[0].label(), r.label);
  }
}

TEST(FamilyTest, DatesInEitherCalendar) {
  struct Row {
    const char* text;
    LifeDate::State state;
    wareki::Date date;
  };
  const std::vector<Row> table = {
      {"", LifeDate::State::kBlank, {}},
      {"　", LifeDate::State::kBlank, {}},
      {"令和5年6月7日死亡", LifeDate::State::kDate, {2023, 6, 7}},
      {"2023年6月7日", LifeDate::State::kDate, {2023, 6, 7}},
      {"昭和弐拾五年参月四日生", LifeDate::State::kDate, {1950, 3, 4}},
      {"平成元年", LifeDate::State::kDate, {1989, 0, 0}},
      {"不詳", LifeDate::State::kUnknown, {}},
      {"令和5年2月30日", LifeDate::State::kUnknown, {}},
  };
  for (const Row& r : table) {
    SCOPED_TRACE(r.text);
    FamilyDocument doc;
    doc.box(0, "長男", "一郎", r.text, r.text);
    const Family family = Family::of(doc.loaded());
    const Person& p = family.persons()[0];
    for (const LifeDate& d : {p.birth, p.death}) {
      EXPECT_EQ(d.state, r.state);
      if (r.state == LifeDate::State::kDate) {
        EXPECT_EQ(d.date, r.date);
      }
    }
  }
}

// Couples with and without the divorce mark; a child hung from a marriage line is the child of
// both, a direct line makes the upper box the parent (the first end when both share a row),
// and the adoption mark is read from either kind of line.
TEST(FamilyTest, CouplesAndParentage) {
  FamilyDocument doc;
  const Absid f = doc.box(0, "夫", "夫"), w = doc.box(0, "妻", "妻"), x = doc.box(0, "前妻", "前妻");
  const Absid m = doc.marry(f, w), mx = doc.marry(x, f, true);
  const Absid a = doc.box(1, "長男", "長男"), b = doc.box(1, "養子", "養子");
  const Absid c = doc.box(1, "長女", "長女"), s = doc.box(1, "二女", "二女");
  const Absid g = doc.box(2, "孫", "孫");
  const Absid la = doc.child(a, m);          // picked child first
  const Absid lb = doc.child(m, b, true);    // adopted by both
  const Absid lc = doc.child(x, c);          // direct, downwards
  const Absid lg = doc.child(g, a, true);    // direct, picked from below, adopted
  const Absid ls = doc.child(c, s);          // one row: the first end is the parent
  const Family fam = Family::of(doc.loaded());

  ASSERT_EQ(fam.couples().size(), 2u);
  EXPECT_EQ(fam.couples()[0].line, m);
  EXPECT_FALSE(fam.couples()[0].divorced);
  EXPECT_EQ(fam.couples()[1].line, mx);
  EXPECT_TRUE(fam.couples()[1].divorced);
  EXPECT_EQ(fam.couples_of(f).size(), 2u);

  auto has = [&](Absid line, Absid parent, Absid child, bool adopted) {
    for (const Parentage& p : fam.parentage())
      if (p.line == line && p.parent == parent && p.child == child) return p.adopted == adopted;
    return false;
  };
  EXPECT_TRUE(has(la, f, a, false));
  EXPECT_TRUE(has(la, w, a, false));
  EXPECT_TRUE(has(lb, f, b, true));
  EXPECT_TRUE(has(lb, w, b, true));
  EXPECT_TRUE(has(lc, x, c, false));
  EXPECT_TRUE(has(lg, a, g, true));
  EXPECT_TRUE(has(ls, c, s, false));
  EXPECT_EQ(fam.parentage().size(), 7u);
  EXPECT_EQ(fam.parents_of(a), (std::vector<Absid>{f, w}));
  EXPECT_EQ(fam.children_of(f), (std::vector<Absid>{a, b}));
  EXPECT_EQ(fam.children_of(c), (std::vector<Absid>{s}));
}

}  // namespace
}  // namespace vemmo::family
