// Tests of the 一覧図 rules: one small document for each rule, a correct family and a family with
// 代襲相続 as the sample sheets draw it; and `vemmo_doc lint` on files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "export/ichiran_check.h"
#include "files/document.h"
#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "tests/files/sample_document.h"
#include "tests/support/test_files.h"
#include "text/tategaki.h"

namespace vemmo {
namespace {

using testing::run;
using testing::TempDir;

const std::string kVemmoDoc = std::string(VEMMO_BINARY_DIR) + "/files/vemmo_doc";

// A family document built up object by object; boxes by cell, lines by their ends.
struct Family {
  // Every entry goes into the list in the order the builder calls add it, so in both sample
  // families the memo comes last, and the cases reach it through entries.back().
  std::vector<RegistryEntry> entries;

  // Boxes sit on a grid that starts at 50,50, with columns 140 apart and rows 230 apart, and each
  // box is 80 wide and 150 high. For example, col 2, row 1 gives x 330, y 280 and the rectangle
  // {330, 280, 410, 430}. The returned reference points into the object held by entries, so a case
  // can change its fields after the family is built.
  Vemmo& box(Absid aid, int col, int row, std::string zoku, std::string name, std::string birth,
             std::string die = "", std::string addr = "") {
    double x = 50 + 140 * col, y = 50 + 230 * row;
    auto b = testing::sample_box(aid, {x, y, x + 80, y + 150}, aid);
    b->zoku = std::move(zoku);
    b->name = std::move(name);
    b->birth = std::move(birth);
    b->die = std::move(die);
    b->addr = std::move(addr);
    // A box puts its own id in both id places of its entry, while the memo entry at 260 puts 0 in
    // the second place.
    entries.push_back({b, aid, aid});
    return *b;
  }
  void line(Absid aid, const char* twoof, Absid a, Absid b) {
    auto l = std::make_shared<Setsuzoku>();
    l->absid = aid;
    l->twoof = twoof;
    l->frtoids = {a, b};
    l->linecoords = {130, 125, 330, 125};
    entries.push_back({l, aid, aid});
  }
  MemoText& memo(Absid aid, double x, double y, std::string text) {
    auto m = testing::sample_memo(aid, {x, y}, std::move(text), Columns{false, {}});
    m->is_tate = false;
    entries.push_back({m, 0, aid});
    return *m;
  }
  // Finds the entry by a linear search on absid and casts it to Vemmo unchecked, so callers pass
  // only box ids. An id that is not there throws out_of_range.
  Vemmo& operator[](Absid aid) {
    for (auto& e : entries)
      if (e.absid == aid) return static_cast<Vemmo&>(*e.obj);
    throw std::out_of_range("no box");
  }
};

// 被相続人 (1) and 妻 (2) married (3); 長男 (4, 申出人) and 長女 (5) hung from the marriage.
Family correct_family() {
  Family f;
  f.box(1, 0, 0, "被相続人", "山田　太郎", "昭和20年1月2日生", "令和5年6月7日死亡",
        "東京都千代田区千代田1-1");
  f.box(2, 2, 0, "妻", "山田　花子", "昭和23年3月4日生");
  f.line(3, "fuhu", 1, 2);
  // The applicant is marked by "（申出人）" on a second line of the name. The applicant-missing case
  // takes this mark away by writing the bare name.
  f.box(4, 0, 1, "長男", "山田　一郎\n（申出人）", "昭和50年5月6日生");
  f.box(5, 2, 1, "長女", "佐藤　桜", "昭和52年7月8日生");
  f.line(6, "oyako", 3, 4);
  f.line(7, "oyako", 3, 5);
  // The memo is the last entry. The page-overflow, author-missing and date-blank cases change it
  // through entries.back().
  f.memo(8, 50, 520, "作成日：令和6年1月10日\n作成者：東京都千代田区千代田1-1　山田一郎");
  return f;
}

// The eldest son died before his father: his child inherits in his place (代襲者) and applies.
Family daishu_family() {
  Family f;
  f.box(1, 1, 0, "被相続人", "山田　太郎", "昭和10年1月2日生", "令和2年6月7日死亡",
        "東京都千代田区千代田1-1");
  f.box(2, 3, 0, "妻", "山田　花子", "昭和13年3月4日生");
  f.line(3, "fuhu", 1, 2);
  // This box has no name and no birth date, only the 被代襲者 mark and a death date, yet
  // CorrectFamiliesHaveNoFinding expects this family to give no finding.
  f.box(4, 1, 1, "長男", "（被代襲者）", "", "平成27年1月1日死亡");
  f.line(5, "oyako", 3, 4);
  f.box(6, 1, 2, "孫", "山田　一郎\n（代襲者）（申出人）", "平成元年5月6日生");
  f.line(7, "oyako", 4, 6);
  f.memo(8, 50, 800, "作成日：令和3年1月10日\n作成者：東京都千代田区千代田1-1　山田一郎");
  return f;
}

using Found = std::vector<std::pair<std::string, Absid>>;

// Keeps only the rule and the absid of each finding, in the order check returns them, so every
// expectation also checks the order of the findings.
Found found(const Family& f) {
  Found out;
  for (const auto& x : ichiran::check(f.entries)) out.emplace_back(x.rule, x.absid);
  return out;
}

TEST(IchiranCheckTest, CorrectFamiliesHaveNoFinding) {
  EXPECT_EQ(found(correct_family()), Found{});
  EXPECT_EQ(found(daishu_family()), Found{});
}

TEST(IchiranCheckTest, EachRuleOnItsOwnDocument) {
  struct Case {
    const char* rule;
    std::function<Family()> make;
    Found want;
  };
  // Joins a family builder and one change into a maker with no arguments. Both are captured by
  // value, so each call builds a fresh family and no case sees another case's edits.
  auto from = [](std::function<Family()> base, std::function<void(Family&)> change) {
    return [=] {
      Family f = base();
      change(f);
      return f;
    };
  };
  const std::vector<Case> cases = {
      {"decedent-missing", from(correct_family, [](Family& f) { f[1].zoku = "父"; }),
       {{"decedent-missing", 0}}},
      {"decedent-many", from(correct_family, [](Family& f) {
         // The wife becomes a second decedent, with a death date and an address, so that only the
         // rule about several decedents is hit. It reports each of the two boxes, 1 and 2.
         f[2].zoku = "被相続人";
         f[2].die = "令和4年1月1日死亡";
         f[2].addr = "東京都港区";
       }),
       {{"decedent-many", 1}, {"decedent-many", 2}}},
      // A case for each field a rule asks for, each missing field a finding of its own.
      {"decedent-field 氏名", from(correct_family, [](Family& f) { f[1].name = "（申出人）"; }),
       {{"decedent-field", 1}, {"applicant-not-heir", 1}}},
      {"decedent-field 生年月日", from(correct_family, [](Family& f) { f[1].birth = "　"; }),
       {{"decedent-field", 1}}},
      {"decedent-field 死亡年月日", from(correct_family, [](Family& f) { f[1].die = ""; }),
       {{"decedent-field", 1}}},
      {"decedent-field 最後の住所", from(correct_family, [](Family& f) { f[1].addr = ""; }),
       {{"decedent-field", 1}}},
      {"decedent-field, all four", from(correct_family, [](Family& f) {
         // The chained assignment empties all four fields at once, and each empty field is a
         // finding of its own on box 1, four in all.
         f[1].name = f[1].birth = f[1].die = f[1].addr = "";
       }),
       {{"decedent-field", 1}, {"decedent-field", 1}, {"decedent-field", 1},
        {"decedent-field", 1}}},
      {"person-field 続柄", from(correct_family, [](Family& f) { f[5].zoku = "（申出人）"; }),
       {{"person-field", 5}}},
      {"person-field 氏名", from(correct_family, [](Family& f) { f[5].name = ""; }),
       {{"person-field", 5}}},
      {"person-field 生年月日", from(correct_family, [](Family& f) { f[5].birth = " "; }),
       {{"person-field", 5}}},
      {"person-unlinked",
       from(correct_family, [](Family& f) { f.box(9, 4, 1, "二男", "山田　二郎", "昭和55年1月1日"); }),
       {{"person-unlinked", 9}}},
      {"zoku-unknown", from(correct_family, [](Family& f) { f[5].zoku = "次女"; }),
       {{"zoku-unknown", 5}}},
      {"zoku-ko", from(correct_family, [](Family& f) { f[5].zoku = "子"; }), {{"zoku-ko", 5}}},
      {"applicant-missing", from(correct_family, [](Family& f) { f[4].name = "山田　一郎"; }),
       {{"applicant-missing", 0}}},
      {"applicant-not-heir", from(correct_family, [](Family& f) {
         // The 申出人 mark moves onto the decedent, so an applicant still exists but is not an heir.
         // The finding is on box 1.
         f[4].name = "山田　一郎";
         f[1].zoku = "被相続人（申出人）";
       }),
       {{"applicant-not-heir", 1}}},
      {"applicant-not-heir 被代襲者",
       from(daishu_family, [](Family& f) { f[4].name = "（被代襲者）（申出人）"; }),
       {{"applicant-not-heir", 4}}},
      {"substituted-named",
       from(daishu_family, [](Family& f) { f[4].name = "山田　次郎\n（被代襲者）"; }),
       {{"substituted-named", 4}}},
      {"substituted-late",
       from(daishu_family, [](Family& f) { f[4].die = "令和2年6月7日死亡"; }),
       {{"substituted-late", 4}}},
      {"date-invalid", from(correct_family, [](Family& f) {
         // The birth is changed before the death, yet the expected list puts box 2 before box 5.
         // So the order of the findings does not follow the order of the edits.
         f[5].birth = "平成32年1月1日生";
         f[2].die = "昭和22年1月1日死亡";
       }),
       {{"date-invalid", 2}, {"date-invalid", 5}}},
      {"date-invalid 死亡年月日",
       from(correct_family, [](Family& f) { f[2].die = "令和5年2月30日死亡"; }),
       {{"date-invalid", 2}}},
      {"page-overflow", from(correct_family, [](Family& f) {
         // The memo moves to x 3000, far past the boxes, so the drawing no longer fits the page.
         // Findings about the whole page carry absid 0.
         static_cast<MemoText&>(*f.entries.back().obj).coords = {3000, 520};
       }),
       {{"page-overflow", 0}}},
      {"author-missing", from(correct_family, [](Family& f) {
         // The new memo text has neither 作成日 nor 作成者, so the author rule has nothing to find.
         static_cast<MemoText&>(*f.entries.back().obj).memo = "備考";
       }),
       {{"author-missing", 0}}},
      // As drawn: the vertical forms, which even at 6 pt run out of the box; at 6 pt they
      // also print under 7 pt.
      {"text-overflow", from(correct_family, [](Family& f) {
         f[5].tate_zoku = zentategaki("長女（被代襲者）");
         f[5].tate_birth = tatedatestr("令和元年十二月三十一日");
       }),
       {{"page-overflow", 0}, {"text-overflow", 5}}},
  };
  // The rule name is streamed into each failure, so a failed expectation says which case broke.
  for (const auto& c : cases) EXPECT_EQ(found(c.make()), c.want) << c.rule;
}

// The kind of diagram the document is made to be: a 説明図 keeps only the rules of any family
// drawing, a 一覧図 adds the rules read from the family and its heirs.
TEST(IchiranCheckTest, RulesFollowTheKindOfDiagram) {
  struct Case {
    const char* what;
    DiagramKind kind;
    std::function<void(Family&)> change;
    Found want;
  };
  // Reaches the memo through entries.back(). The cases that use it add nothing before they change
  // it, so it is still the 作成 memo of correct_family.
  auto memo = [](Family& f) -> MemoText& { return static_cast<MemoText&>(*f.entries.back().obj); };
  const std::vector<Case> cases = {
      {"a correct 一覧図", DiagramKind::kIchiran, [](Family&) {}, {}},
      {"a parent beside living children", DiagramKind::kIchiran,
       [](Family& f) {
         // A parent box is tied to the decedent by an oyako line from box 9 to box 1. With
         // children living, the parent is listed as not-an-heir.
         f.box(9, 1, 0, "父", "山田　一", "明治45年1月1日生");
         f.line(10, "oyako", 9, 1);
       },
       {{"not-an-heir", 9}}},
      {"a share in a memo", DiagramKind::kIchiran,
       [](Family& f) { f.memo(9, 50, 480, "法定相続分　2分の1").boxid = 2; },
       {{"share-written", 2}}},
      {"遺産分割 in a box", DiagramKind::kIchiran,
       [](Family& f) { f[5].addr = "遺産分割により取得"; }, {{"share-written", 5}}},
      {"a 作成日 left blank", DiagramKind::kIchiran,
       [&](Family& f) { memo(f).memo = "作成日：令和　年　月　日\n作成者：東京都千代田区千代田1-1　山田一郎"; },
       {{"date-blank", 0}}},
      {"a dead 作成者", DiagramKind::kIchiran,
       [&](Family& f) { memo(f).memo = "作成日：令和6年1月10日\n作成者：東京都千代田区千代田1-1　山田　太郎"; },
       {{"author-dead", 1}}},
      {"数次相続 in a 説明図", DiagramKind::kSetsumei,
       [](Family& f) {
         // A second decedent, a 続柄 of plain 子 and no 申出人 mark each count as a finding in the 一覧図
         // cases above, but here, under kSetsumei, the expected list is empty.
         f[2].zoku = "被相続人";
         f[2].die = "令和6年1月1日死亡";
         f[5].zoku = "子";
         f[4].name = "山田　一郎";
       },
       {}},
      {"a 説明図 keeps the rules of any drawing", DiagramKind::kSetsumei,
       [](Family& f) {
         // An impossible date and an unlinked box are still reported under kSetsumei, with the
         // unlinked box listed first.
         f[5].birth = "平成32年1月1日生";
         f.box(9, 4, 1, "二男", "山田　二郎", "昭和55年1月1日");
       },
       {{"person-unlinked", 9}, {"date-invalid", 5}}},
  };
  // Each case starts from a fresh correct_family, so the changes never build on one another.
  for (const auto& c : cases) {
    Family f = correct_family();
    c.change(f);
    Found got;
    for (const auto& x : ichiran::check(f.entries, c.kind)) got.emplace_back(x.rule, x.absid);
    EXPECT_EQ(got, c.want) << c.what;
  }
  // The 代襲 family also passes when the 一覧図 kind is given explicitly.
  EXPECT_EQ(ichiran::check(daishu_family().entries, DiagramKind::kIchiran).size(), 0u);
}

TEST(IchiranCheckTest, MessagesSayWhatIsWrong) {
  Family f = correct_family();
  f[1].addr = "";
  f[1].birth = "";
  f[5].birth = "平成32年1月1日生";
  auto findings = ichiran::check(f.entries);
  // The address is cleared before the birth date, yet the birth-date message comes first. So the
  // decedent's fields are reported in a fixed order, not in the order of the edits.
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].message, "被相続人の生年月日がありません");
  EXPECT_EQ(findings[0].level, ichiran::Level::kError);
  EXPECT_EQ(findings[1].message, "被相続人の最後の住所がありません");
  EXPECT_EQ(findings[2].message, "生年月日「平成32年1月1日生」は存在しない日付です");
}

TEST(IchiranCheckTest, TextOverflowNamesTheTextsThatCannotFit) {
  Family f = correct_family();
  f[2].tate_zoku = zentategaki("妻（被代襲者）（申出人）");
  f[2].tate_birth = tatedatestr("昭和二十三年三月四日生");
  // Drawn smaller, the texts of the spouse's box fit: no finding.
  f[4].tate_zoku = zentategaki("妻（申出人）");
  f[4].tate_birth = tatedatestr("昭和二十五年三月四日");
  std::vector<ichiran::Finding> overflow;
  for (auto& x : ichiran::check(f.entries))
    if (x.rule == "text-overflow") overflow.push_back(x);
  // Only the spouse's box, 2, is reported, and as a warning rather than an error. Box 4's shorter
  // texts fit.
  ASSERT_EQ(overflow.size(), 1u);
  EXPECT_EQ(overflow[0].absid, 2);
  EXPECT_EQ(overflow[0].level, ichiran::Level::kWarning);
  EXPECT_EQ(overflow[0].message,
            "続柄・生年月日は6ptまで小さくしてもボックスに収まりません（文字を減らすか、大きさを変えてください）");
  // The page prints the texts as drawn, the smallest at 6 pt.
  EXPECT_EQ(ichiran::smallest_text_pt(f.entries), std::optional<double>(6));
}

// The page: natural size while the drawing fits, shrunk beyond; text printed under 7 pt is
// an overflow.
TEST(IchiranCheckTest, PageFit) {
  a4::Options portrait;
  // The drawing is 400 by 300 with 8 pt text and the default portrait options. Text 10 px high at
  // 0.75 pt a pixel prints at 10 × 0.75 = 7.5 pt, which is readable at shrink 1.0.
  auto small = ichiran::page_fit(400, 300, 8, portrait);
  EXPECT_DOUBLE_EQ(small.shrink, 1.0);
  EXPECT_DOUBLE_EQ(*small.smallest_printed_pt, 7.5);  // 8 pt is drawn 10 px high
  EXPECT_TRUE(small.readable());
  // At a width of 1400 the page shrinks below half, so the same text would print under 7.5 × 0.5 =
  // 3.75 pt, which is not readable.
  auto wide = ichiran::page_fit(1400, 300, 8, portrait);
  EXPECT_LT(wide.shrink, 0.5);
  EXPECT_FALSE(wide.readable());
  Family f = correct_family();
  auto e = ichiran::drawing_extent(f.entries);
  // x0 and y0 are box 1's corner at 50,50. x1 = 50 + 140 × 2 + 80 = 410 is the right edge of boxes
  // 2 and 5 in column 2.
  EXPECT_DOUBLE_EQ(e.x0, 50);
  EXPECT_DOUBLE_EQ(e.y0, 50);
  EXPECT_DOUBLE_EQ(e.x1, 410);
  EXPECT_GT(e.y1, 520);  // the memo below the boxes
}

TEST(IchiranCheckTest, VemmoDocLintPrintsFindingsAndExitsOneOnAnError) {
  TempDir dir;
  Family broken = correct_family();
  broken[1].zoku = "父";
  static_cast<MemoText&>(*broken.entries.back().obj).memo = "備考";
  DocumentSettings s;
  // absidnow is set above every id the families use, the highest being 9.
  s.absidnow = 20;
  write_document(dir / "broken.sav", broken.entries, s);
  write_document(dir / "good.sav", correct_family().entries, s);
  // Each finding is one line of level, rule, absid and message, separated by tabs. The exit status
  // is 1 when any finding is an error.
  auto r = run({kVemmoDoc, "lint", dir / "broken.sav"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "error\tdecedent-missing\t0\t被相続人のボックスがありません（続柄に「被相続人」と書きます）\n"
            "warning\tauthor-missing\t0\t作成日と作成者の住所・氏名を書いたメモがありません\n");
  auto ok = run({kVemmoDoc, "lint", dir / "good.sav"}, dir);
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "");
  // Warnings alone do not fail.
  Family warned = correct_family();
  warned[5].zoku = "子";
  write_document(dir / "warned.sav", warned.entries, s);
  auto w = run({kVemmoDoc, "lint", dir / "warned.sav"}, dir);
  EXPECT_EQ(w.status, 0);
  // Only the first 16 bytes are compared: "warning", a tab, "zoku-ko" and a tab make 7 + 1 + 7 +
  // 1.
  EXPECT_EQ(w.out.substr(0, 16), "warning\tzoku-ko\t");

  // Line feeds and tabs typed into a date, and backslashes, stay inside their finding's line,
  // as escapes.
  Family typed = correct_family();
  typed[5].birth = "平成32年\n1月\t1日生";
  typed[4].zoku = "長男\\";
  write_document(dir / "typed.sav", typed.entries, s);
  auto t = run({kVemmoDoc, "lint", dir / "typed.sav"}, dir);
  EXPECT_EQ(t.status, 1);
  // In the output the typed backslash comes out doubled, written "\\\\" in this C++ literal. The
  // zoku-unknown warning on box 4 comes before the date error on box 5, and the date error alone
  // makes the status 1.
  EXPECT_EQ(t.out,
            "warning\tzoku-unknown\t4\t続柄「長男\\\\」は戸籍の表記にありません\n"
            "error\tdate-invalid\t5\t生年月日「平成32年\\n1月\\t1日生」は存在しない日付です\n");
}

}  // namespace
}  // namespace vemmo
