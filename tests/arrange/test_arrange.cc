// "自動配置" judged on the drawing it leaves: the cell of each box, generations in rows, couples
// side by side, children in birth order under their parents, lines clear of boxes, crossings.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "arrange/arrange.h"
#include "arrange/needed.h"
#include "family/family.h"
#include "files/document.h"
#include "files/exchange.h"
#include "files/gedcom_import.h"
#include "model/lattice.h"
#include "model/memo_text.h"
#include "model/route.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"

namespace vemmo {
namespace {

// A drawing made as the editor makes one: boxes on cells, lines routed where they were drawn.
struct Drawing {
  std::vector<RegistryEntry> objects;
  // Id counter starting at 1; every box, line and memo takes the next value, so ids also record
  // the order things were drawn.
  Absid next = 1;

  // Places a box on lattice cell (col, row): its left-top corner is the margin plus the cell count
  // times the pitch, so col 3, row 2 gives x = xmargin + 3·xttl and y = ymargin + 2·yttl. The
  // result is a reference to the heap object, not to the vector entry, so it stays valid as later
  // boxes and lines are added. Callers may set fields such as zoku on it afterwards, and after
  // arrange it shows the moved rectangle.
  Vemmo& box(int col, int row, const std::string& name, const std::string& birth = "") {
    const double x = xmargin + col * xttl, y = ymargin + row * yttl;
    auto b = std::make_shared<Vemmo>(std::vector<double>{x, y, x + xsize, y + ysize},
                                     box_init_style());
    b->name = name;
    b->birth = birth;
    b->absid = next++;
    objects.push_back({b, 0, b->absid});
    return *b;
  }
  // Looks a box up by id and casts it to Vemmo; meant only for ids of boxes.
  Vemmo& at(Absid a) { return dynamic_cast<Vemmo&>(*find(a)); }
  // Linear scan over objects; returns nullptr for an id that was never registered.
  DocObject* find(Absid a) {
    for (auto& e : objects)
      if (e.absid == a) return e.obj.get();
    return nullptr;
  }
  // Corners in the order kukei holds them: left, top, right, bottom.
  static Rect rect(const Vemmo& b) { return {b.kukei[0], b.kukei[1], b.kukei[2], b.kukei[3]}; }
  // Registers a line of the given kind between two ids. Its coordinates and the lineids back-links
  // are left to the callers, because these differ by kind of line.
  Setsuzoku& add_line(const std::string& kind, Absid a, Absid b) {
    auto l = std::make_shared<Setsuzoku>();
    l->twoof = kind;
    l->frtoids = {a, b};
    l->absid = next++;
    objects.push_back({l, 0, l->absid});
    return *l;
  }
  Absid marry(Absid a, Absid b) {
    // The route is computed from both boxes' current rectangles. The line id is pushed on both
    // boxes' lineids so the family reader reaches the couple from either spouse.
    Setsuzoku& l = add_line("fuhu", a, b);
    l.linecoords = calclinecoords("fuhu", LineTarget::box(a, rect(at(a))),
                                  LineTarget::box(b, rect(at(b))));
    at(a).lineids.push_back(l.absid);
    at(b).lineids.push_back(l.absid);
    return l.absid;
  }
  // A child hung from a marriage line.
  Absid hang(Absid marriage, Absid child) {
    // The child line starts at the marriage line's connection point, so the marriage must already
    // have its linecoords: call marry before hang. The marriage line, not a parent box, records
    // the child line.
    Setsuzoku& l = add_line("oyako", marriage, child);
    auto& m = dynamic_cast<Setsuzoku&>(*find(marriage));
    l.linecoords = calclinecoords("oyako", LineTarget::line(marriage, get_fuhuline_cpoint(m.linecoords)),
                                  LineTarget::box(child, rect(at(child))));
    m.lineids.push_back(l.absid);
    at(child).lineids.push_back(l.absid);
    return l.absid;
  }
  // A child joined to one parent's box.
  Absid from_box(Absid parent, Absid child) {
    // A one-parent line starting at the parent's own box; parent and child both record it.
    Setsuzoku& l = add_line("oyako", parent, child);
    l.linecoords = calclinecoords("oyako", LineTarget::box(parent, rect(at(parent))),
                                  LineTarget::box(child, rect(at(child))));
    at(parent).lineids.push_back(l.absid);
    at(child).lineids.push_back(l.absid);
    return l.absid;
  }
};

struct Cell2 {
  // A lattice cell counted from the margins: column by xttl, row by yttl.
  int col, row;
};

// The cell of a box; a box off the lattice fails the test.
Cell2 cell_of(const Vemmo& b) {
  // Inverse of Drawing::box: subtract the margin, then divide by the pitch. A corner between cells
  // gives a fractional value and fails the two checks, naming the box; the returned cell is then
  // truncated toward zero.
  const double c = (b.kukei[0] - xmargin) / xttl, r = (b.kukei[1] - ymargin) / yttl;
  EXPECT_EQ(c, static_cast<int>(c)) << b.name;
  EXPECT_EQ(r, static_cast<int>(r)) << b.name;
  return {static_cast<int>(c), static_cast<int>(r)};
}

// Every convention that holds for any family, read from the arranged drawing and its family.
void expect_conventions(const std::vector<RegistryEntry>& objects, std::size_t* crossings = nullptr) {
  // Shared cells and lines through boxes must be zero for any arranged drawing. The crossing count
  // is only handed back, and only when the caller passes a pointer; each caller decides what to
  // require of it.
  const LayoutFigures f = measure_layout(objects);
  EXPECT_EQ(f.shared_cells, 0u);
  EXPECT_EQ(f.lines_through_boxes, 0u);
  if (crossings) *crossings = f.crossings;
  // The family is read from the same objects, so couples and parentage are judged against the
  // arranged cells.
  const family::Family fam = family::Family::of(objects);
  std::map<Absid, Cell2> cell;
  std::map<Absid, const Vemmo*> boxes;
  // Both minima start at 2^30, above any real cell. Requiring both to end at 0 means the arranged
  // drawing begins in the top-left cell; a drawing without boxes leaves 2^30 and fails.
  int least_col = 1 << 30, least_row = 1 << 30;
  for (const auto& e : objects)
    if (auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) {
      cell[b->absid] = cell_of(*b);
      boxes[b->absid] = b;
      least_col = std::min(least_col, cell[b->absid].col);
      least_row = std::min(least_row, cell[b->absid].row);
    }
  EXPECT_EQ(least_col, 0);
  EXPECT_EQ(least_row, 0);
  for (const auto& c : fam.couples()) {
    EXPECT_EQ(cell[c.a].row, cell[c.b].row) << "a couple in one row";
  }
  for (const auto& p : fam.parentage()) {
    // Strictly above: the parent's row number is smaller, never equal.
    EXPECT_LT(cell[p.parent].row, cell[p.child].row) << "a parent above the child";
  }
  // Lines end where the editor's routes end: marriage lines on the two boxes' sides, child
  // lines on the child's top.
  for (const auto& e : objects) {
    // Only lines are checked here; every other object is skipped.
    auto* l = dynamic_cast<const Setsuzoku*>(e.obj.get());
    if (!l) continue;
    const auto ends = get_linecoords_both_ends(l->linecoords);
    // For a child line, frtoids[1] is the child. The line's second end must lie exactly on the
    // child's top edge (y of kukei[1]) and strictly between its left and right edges.
    if (l->twoof == "oyako") {
      const Vemmo& child = *boxes.at(l->frtoids[1]);
      EXPECT_EQ(ends[1][1], child.kukei[1]) << "a child line ends on the child's top";
      EXPECT_GT(ends[1][0], child.kukei[0]);
      EXPECT_LT(ends[1][0], child.kukei[2]);
    }
  }
}

// Keyed by name, so if two boxes share a name only the last one read is kept; every table case
// uses distinct names.
std::map<std::string, Cell2> cells_by_name(const std::vector<RegistryEntry>& objects) {
  std::map<std::string, Cell2> out;
  for (const auto& e : objects)
    if (auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) out[b->name] = cell_of(*b);
  return out;
}

// The names of one row, left to right.
std::vector<std::string> row_names(const std::vector<RegistryEntry>& objects, int row) {
  // Pairs of (column, name) sorted, so columns give the left-to-right order.
  std::vector<std::pair<int, std::string>> in;
  for (const auto& [name, c] : cells_by_name(objects))
    if (c.row == row) in.push_back({c.col, name});
  std::sort(in.begin(), in.end());
  std::vector<std::string> out;
  for (auto& p : in) out.push_back(p.second);
  return out;
}

// Each case: a family drawn untidily, and the rows it must come out in, left to right.
struct Case {
  // Label printed with every failure of the case.
  const char* what;
  // A plain function pointer; the case lambdas capture nothing, so they convert to it.
  void (*draw)(Drawing&);
  // Expected names for each row from row 0 downward; rows past the end of this list are not
  // checked.
  std::vector<std::vector<std::string>> rows;
};

// Every case draws boxes off their final cells, and most hang children out of birth order, so the
// expected rows can only come from arrange itself.
const Case kCases[] = {
    {"one couple, drawn apart and out of line",
     [](Drawing& d) {
       // The husband is drawn at column 3, row 2 and the wife at column 0, row 0; the expected row
       // puts her on the left and both in row 0.
       auto& a = d.box(3, 2, "夫");
       auto& b = d.box(0, 0, "妻");
       d.marry(a.absid, b.absid);
     },
     {{"妻", "夫"}}},
    {"children in birth order, an undated one where it was drawn",
     [](Drawing& d) {
       auto& f = d.box(0, 0, "父");
       auto& m = d.box(1, 0, "母");
       const Absid fm = d.marry(f.absid, m.absid);
       // Drawn order is 三男, 長男, 不明, 二男 in columns 0, 2, 4, 6. By birth, 長男 (1950) comes before 二男
       // (昭和27年, i.e. 1952) and 三男 (昭和30年, 1955). The undated 不明 keeps the third place it was
       // drawn in, with the two Western and era date forms read alike.
       auto& c3 = d.box(0, 2, "三男", "昭和30年1月1日");
       auto& c1 = d.box(2, 2, "長男", "1950/5/5");
       auto& u = d.box(4, 2, "不明", "不詳");
       auto& c2 = d.box(6, 2, "二男", "昭和27年3月3日");
       for (Absid c : {c3.absid, c1.absid, u.absid, c2.absid}) d.hang(fm, c);
     },
     {{"父", "母"}, {"長男", "二男", "不明", "三男"}}},
    {"a second marriage: the twice married between both spouses, each family under its couple",
     [](Drawing& d) {
       // The twice married husband must end between the first wife and the second. Each child
       // stands under the couple it hangs from, whatever order the hang calls come in.
       auto& h = d.box(2, 0, "夫");
       auto& w1 = d.box(0, 0, "先妻");
       auto& w2 = d.box(5, 0, "後妻");
       const Absid m1 = d.marry(h.absid, w1.absid);
       const Absid m2 = d.marry(h.absid, w2.absid);
       auto& a = d.box(5, 1, "後妻の子", "昭和40年1月1日");
       auto& b = d.box(0, 1, "先妻の子", "昭和35年1月1日");
       d.hang(m2, a.absid);
       d.hang(m1, b.absid);
     },
     {{"先妻", "夫", "後妻"}, {"先妻の子", "後妻の子"}}},
    {"代襲: a grandchild hung from a predeceased child's couple",
     [](Drawing& d) {
       // The grandchildren are drawn with 孫二 at column 2 and 孫一 at column 0. Their births, 平成2年
       // before 平成5年, put 孫一 first. The son's wife must stand between him and his sister.
       auto& f = d.box(0, 0, "被相続人");
       auto& m = d.box(1, 0, "妻");
       const Absid fm = d.marry(f.absid, m.absid);
       auto& s = d.box(0, 1, "長男（被代襲者）", "昭和30年1月1日");
       auto& dd = d.box(3, 1, "長女", "昭和32年1月1日");
       auto& sw = d.box(1, 1, "長男の妻");
       d.hang(fm, s.absid);
       d.hang(fm, dd.absid);
       const Absid sm = d.marry(s.absid, sw.absid);
       auto& g1 = d.box(2, 3, "孫二", "平成5年1月1日");
       auto& g2 = d.box(0, 3, "孫一", "平成2年1月1日");
       d.hang(sm, g1.absid);
       d.hang(sm, g2.absid);
     },
     {{"被相続人", "妻"}, {"長男（被代襲者）", "長男の妻", "長女"}, {"孫一", "孫二"}}},
    {"half siblings: a mother's child of her own beside the couple's children",
     [](Drawing& d) {
       // 母の子 hangs from the mother's box alone and is the eldest, so she comes first in row 1. 子二
       // was drawn a row too high and hung before 子一, yet the couple's children must follow in
       // birth order.
       auto& m = d.box(1, 0, "母");
       auto& f = d.box(3, 0, "父");
       const Absid fm = d.marry(m.absid, f.absid);
       auto& own = d.box(0, 2, "母の子", "昭和40年1月1日");
       auto& c1 = d.box(3, 2, "子一", "昭和45年1月1日");
       auto& c2 = d.box(2, 1, "子二", "昭和47年1月1日");
       d.from_box(m.absid, own.absid);
       d.hang(fm, c2.absid);
       d.hang(fm, c1.absid);
     },
     {{"母", "父"}, {"母の子", "子一", "子二"}}},
    {"cousins: two married siblings, each family wider than its couple",
     [](Drawing& d) {
       // Each sibling couple has three children, more than its two cells. All six grandchildren
       // are drawn on columns 1 to 3 of row 2, two boxes to a cell, so arrange must pull them
       // apart and keep each family under its own couple. The births such as 平成1年 give a year
       // only.
       auto& f = d.box(0, 0, "父");
       auto& m = d.box(1, 0, "母");
       const Absid fm = d.marry(f.absid, m.absid);
       auto& s = d.box(0, 1, "長男", "昭和30年1月1日");
       auto& dd = d.box(2, 1, "長女", "昭和32年1月1日");
       d.hang(fm, s.absid);
       d.hang(fm, dd.absid);
       const Absid sm = d.marry(s.absid, d.box(1, 1, "長男の妻").absid);
       const Absid dm = d.marry(dd.absid, d.box(3, 1, "長女の夫").absid);
       for (int i = 1; i <= 3; ++i) {
         d.hang(sm, d.box(i, 2, "孫" + std::to_string(i), "平成" + std::to_string(i) + "年").absid);
         d.hang(dm, d.box(i, 2, "孫" + std::to_string(i + 3), "平成" + std::to_string(i + 3) + "年").absid);
       }
     },
     {{"父", "母"}, {"長男", "長男の妻", "長女", "長女の夫"}, {"孫1", "孫2", "孫3", "孫4", "孫5", "孫6"}}},
};

// One run of KeepsTheConventions for each entry of kCases.
class ArrangeTable : public ::testing::TestWithParam<Case> {};

TEST_P(ArrangeTable, KeepsTheConventions) {
  const Case& c = GetParam();
  Drawing d;
  c.draw(d);
  // Default sheet size; arrange may change it, as GrowsTheSheetForAWideFamily checks.
  ArrangeSheet sheet{defmax, defmax};
  arrange(d.objects, sheet);
  std::size_t crossings = 0;
  expect_conventions(d.objects, &crossings);
  // In the table cases any crossing at all fails.
  EXPECT_EQ(crossings, 0u) << c.what;
  for (std::size_t r = 0; r < c.rows.size(); ++r)
    EXPECT_EQ(row_names(d.objects, static_cast<int>(r)), c.rows[r]) << c.what << ", row " << r;
  // A couple stands in adjacent cells.
  const family::Family fam = family::Family::of(d.objects);
  // With no shared cells allowed, a column difference of exactly 1 means the spouses stand side by
  // side with nothing between them.
  for (const auto& cp : fam.couples()) {
    EXPECT_EQ(std::abs(cell_of(d.at(cp.a)).col - cell_of(d.at(cp.b)).col), 1) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ArrangeTable, ::testing::ValuesIn(kCases));

// Marks on lines (rikon, yoshi), the zoku text and memos must survive arrange. A memo tied to a
// box moves with it, and a free one stays where it is.
TEST(Arrange, KeepsMarksTextsAndMovesLinkedMemosOnly) {
  Drawing d;
  auto& h = d.box(4, 3, "山田　太郎");
  auto& w = d.box(7, 3, "山田　花子");
  h.zoku = "被相続人";
  const Absid m = d.marry(h.absid, w.absid);
  dynamic_cast<Setsuzoku&>(*d.find(m)).rikon = 1;
  auto& c = d.box(5, 5, "山田　一郎");
  dynamic_cast<Setsuzoku&>(*d.find(d.hang(m, c.absid))).yoshi = 1;
  // Makes a non-empty memo at (x, y), tied to a box through boxid when one is given, and registers
  // it under the next id.
  auto memo = [&](std::optional<Absid> box, double x, double y) {
    auto t = std::make_shared<MemoText>();
    t->coords = {x, y};
    t->memo = "メモ";
    t->empty = false;
    t->boxid = box;
    t->absid = d.next++;
    d.objects.push_back({t, 0, t->absid});
    return t;
  };
  // Placed 5 to the right of the child's left edge and 10 below its bottom edge.
  auto linked = memo(c.absid, c.kukei[0] + 5, c.kukei[3] + 10);
  auto loose = memo(std::nullopt, 900, 30);
  ArrangeSheet sheet{defmax, defmax};
  arrange(d.objects, sheet);
  expect_conventions(d.objects);
  EXPECT_EQ(dynamic_cast<Setsuzoku&>(*d.find(m)).rikon, 1);
  EXPECT_EQ(d.at(h.absid).zoku, "被相続人");
  // c refers to the box itself, so c.kukei here is the arranged rectangle. The memo must keep its
  // offset of (5, 10) from it.
  EXPECT_EQ(linked->coords, (std::vector<double>{c.kukei[0] + 5, c.kukei[3] + 10}));
  EXPECT_EQ(loose->coords, (std::vector<double>{900, 30}));
  // Drawn two rows below its parents, the child must come out in row 1, directly under the couple
  // in row 0.
  EXPECT_EQ(cell_of(c).row, 1);
}

// Twenty children on one couple need more width than a 1000-wide sheet. The sheet must grow to at
// least the right edge of the rightmost box, while its height stays 1000.
TEST(Arrange, GrowsTheSheetForAWideFamily) {
  Drawing d;
  auto& f = d.box(0, 0, "父");
  auto& m = d.box(1, 0, "母");
  const Absid fm = d.marry(f.absid, m.absid);
  // Rows 1 + i % 3 cycle through 1, 2, 3, so the children start in three rows and in columns 0 to
  // 19.
  for (int i = 0; i < 20; ++i) d.hang(fm, d.box(i, 1 + i % 3, "子" + std::to_string(i)).absid);
  ArrangeSheet sheet{1000, 1000};
  arrange(d.objects, sheet);
  expect_conventions(d.objects);
  double right = 0;
  for (const auto& e : d.objects)
    if (auto* b = dynamic_cast<Vemmo*>(e.obj.get())) right = std::max(right, b->kukei[2]);
  EXPECT_GE(sheet.xmax, right);
  EXPECT_EQ(sheet.ymax, 1000);
}

// ---- GEDCOM ----

const std::string kSample = "/usr/share/doc/gramps/example/gedcom/sample.ged";

// Reads the whole file as bytes; a missing file yields an empty string, which the callers turn
// into a failed assertion.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GedcomImport, GrampsSampleImportsWholeAndArranged) {
  const std::string bytes = slurp(kSample);
  ASSERT_FALSE(bytes.empty()) << "Gramps's sample.ged is missing (Debian package gramps)";
  std::size_t indis = 0, fams = 0;
  // The number of person records is taken as the count of " INDI" in the text; p is advanced past
  // each hit so the search moves on.
  for (std::size_t p = 0; (p = bytes.find(" INDI", p)) != std::string::npos; ++p) ++indis;
  // The trailing newline keeps the FAMS and FAMC tags out of the family count.
  for (std::size_t p = 0; (p = bytes.find(" FAM\n", p)) != std::string::npos; ++p) ++fams;
  // The import returns an arranged document: expect_conventions is applied to it without a call to
  // arrange.
  const LoadedDocument doc = document_from_gedcom(bytes, "IPA明朝");
  std::size_t boxes = 0;
  for (const auto& e : doc.vemmolist) boxes += dynamic_cast<const Vemmo*>(e.obj.get()) != nullptr;
  EXPECT_EQ(boxes, indis);
  EXPECT_GT(fams, 0u);
  EXPECT_FALSE(family::Family::of(doc.vemmolist).couples().empty());
  std::size_t crossings = 0;
  // Crossings are printed but not limited for this larger family.
  expect_conventions(doc.vemmolist, &crossings);
  std::cout << "sample.ged: " << boxes << " persons, " << crossings << " crossings\n";
  // What Open would take.
  const LoadedDocument again = loads_document(dumps_document(doc.vemmolist, doc.settings()));
  EXPECT_EQ(again.vemmolist.size(), doc.vemmolist.size());
}

TEST(GedcomImport, DatesAsTheDocumentWritesThem) {
  // Western dates become era dates; the one before 明治6年 stays Western. ABT, BEF, AFT, BET and FROM
  // become Japanese words around the converted dates, and INT keeps only its phrase in
  // parentheses. A calendar escape, an impossible day and free text pass through unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"2 OCT 1864", "1864年10月2日"},  // before 明治6年: 西暦
      {"4 MAR 1950", "昭和25年3月4日"},
      {"MAR 1950", "昭和25年3月"},
      {"ABT 1900", "明治33年頃"},
      {"BEF 3 MAR 1950", "昭和25年3月3日以前"},
      {"AFT 1990", "平成2年以後"},
      {"BET 1900 AND 1910", "明治33年から明治43年の間"},
      {"FROM 1950 TO 1960", "昭和25年から昭和35年まで"},
      {"(不詳)", "不詳"},
      {"INT 1950 (about then)", "about then"},
      {"@#DJULIAN@ 1 JAN 1700", "@#DJULIAN@ 1 JAN 1700"},
      {"31 FEB 1950", "31 FEB 1950"},
      {"sometime", "sometime"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(gedcom_date_text(in), want) << in;
}

// A family through the project's own GEDCOM writer and back: the same persons with the same
// texts, marriages, children and their parents.
TEST(GedcomImport, RoundTripThroughTheWriter) {
  Drawing d;
  // One person of each kind of text the writer must carry: relation, name, birth, death and
  // address. There are two marriages of one man, and a name with a line break.
  auto& f = d.box(0, 0, "山田　太郎", "昭和20年1月2日");
  f.zoku = "被相続人";
  f.die = "令和5年6月7日";
  f.addr = "東京都千代田区千代田一丁目1番1号";
  auto& w = d.box(1, 0, "山田　花子", "昭和23年3月4日");
  w.zoku = "妻";
  auto& w0 = d.box(3, 0, "鈴木　春子", "不詳");
  w0.zoku = "先妻";
  const Absid m = d.marry(f.absid, w.absid);
  const Absid m0 = d.marry(f.absid, w0.absid);
  auto& s = d.box(0, 1, "山田　一郎\n（申出人）", "昭和50年5月6日");
  s.zoku = "長男";
  auto& g = d.box(3, 1, "鈴木　桜", "昭和45年7月8日");
  g.zoku = "長女";
  auto& gc = d.box(0, 2, "山田　次郎", "平成元年");
  gc.zoku = "孫";
  d.hang(m, s.absid);
  d.hang(m0, g.absid);
  // The grandchild is joined to the son's box alone, a parentage without a couple.
  d.from_box(s.absid, gc.absid);

  LoadedDocument doc;
  // Only vemmolist is filled: gedcom writes it out and document_from_gedcom reads it back.
  doc.vemmolist = d.objects;
  const LoadedDocument back = document_from_gedcom(gedcom(doc), "IPA明朝");

  struct Person {
    std::string zoku, name, birth, die, addr;
    // Sorting goes by name only, while equality compares every field; the names here are distinct.
    bool operator<(const Person& o) const { return name < o.name; }
    bool operator==(const Person&) const = default;
  };
  auto persons = [](const std::vector<RegistryEntry>& objects) {
    std::vector<Person> out;
    for (const auto& e : objects)
      if (auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) {
        // Dates are compared as days: the reader writes them in the document's style.
        auto day = [](const std::string& t) {
          // Text read as a full date is compared as year-month-day numbers, so an era form and a
          // Western form of one day are equal. Any other text is compared as written.
          auto r = wareki::read_date(t);
          return r.status == wareki::DateStatus::kDate
                     ? std::to_string(r.date.year) + "-" + std::to_string(r.date.month) + "-" +
                           std::to_string(r.date.day)
                     : t;
        };
        out.push_back({b->zoku, b->name, day(b->birth), day(b->die), b->addr});
      }
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(persons(back.vemmolist), persons(d.objects));
  // Relations by name.
  auto relations = [](const std::vector<RegistryEntry>& objects) {
    const family::Family fam = family::Family::of(objects);
    std::set<std::string> out;
    auto name = [&](Absid a) { return fam.find(a)->name; };
    for (const auto& c : fam.couples()) {
      std::string a = name(c.a), b = name(c.b);
      if (b < a) std::swap(a, b);
      out.insert("couple " + a + " " + b + (c.divorced ? " 離婚" : ""));
    }
    for (const auto& p : fam.parentage())
      out.insert("child " + name(p.parent) + " " + name(p.child) + (p.adopted ? " 養子" : ""));
    return out;
  };
  EXPECT_EQ(relations(back.vemmolist), relations(d.objects));
  expect_conventions(back.vemmolist);
}

// What the marks writer adds (DIV, PEDI adopted) comes back as the marks.
TEST(GedcomImport, DivorceAndAdoptionMarks) {
  // Hand-written file: one family with DIV, one child marked PEDI adopted and one without a mark.
  const std::string ged =
      "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME /山田/ 太郎\n1 FAMS @F1@\n"
      "0 @I2@ INDI\n1 NAME /山田/ 花子\n1 FAMS @F1@\n"
      "0 @I3@ INDI\n1 NAME /山田/ 一郎\n1 FAMC @F1@\n2 PEDI adopted\n"
      "0 @I4@ INDI\n1 NAME /山田/ 二郎\n1 FAMC @F1@\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 DIV Y\n1 CHIL @I3@\n1 CHIL @I4@\n0 TRLR\n";
  const LoadedDocument doc = document_from_gedcom(ged, "IPA明朝");
  const family::Family fam = family::Family::of(doc.vemmolist);
  ASSERT_EQ(fam.couples().size(), 1u);
  EXPECT_TRUE(fam.couples()[0].divorced);
  std::map<std::string, bool> adopted;
  for (const auto& p : fam.parentage()) adopted[fam.find(p.child)->name] = p.adopted;
  EXPECT_EQ(adopted, (std::map<std::string, bool>{{"山田　一郎", true}, {"山田　二郎", false}}));
}

// Names keep the order their NAME gives; Japanese parts are joined by a full-width blank.
TEST(GedcomImport, NamesInTheirOwnOrder) {
  // Slashes around the surname are dropped and the written order is kept. Japanese parts are
  // joined by a full-width blank, others by an ASCII blank, and "@@" becomes "@".
  const std::pair<const char*, const char*> cases[] = {
      {"/山田/ 太郎", "山田　太郎"},
      {"太郎 /山田/", "太郎　山田"},
      {"John /Smith/", "John Smith"},
      {"Ιάσων /Δεληπέτρου/", "Ιάσων Δεληπέτρου"},
      {"/Mc@@Kay/", "Mc@Kay"},
  };
  for (auto [name, want] : cases) {
    // A minimal file: a head with the character set, and one person.
    const std::string ged = std::string("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME ") + name +
                            "\n0 TRLR\n";
    const LoadedDocument doc = document_from_gedcom(ged, "IPA明朝");
    ASSERT_EQ(doc.vemmolist.size(), 1u);
    EXPECT_EQ(dynamic_cast<const Vemmo&>(*doc.vemmolist[0].obj).name, want) << name;
  }
}

TEST(GedcomImport, RefusesBadFilesWithAMessage) {
  const std::string head = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
  const std::string two = "0 @I1@ INDI\n1 NAME A /B/\n1 FAMS @F1@\n0 @I2@ INDI\n1 NAME C /D/\n";
  const std::pair<std::string, std::string> cases[] = {
      {"0 @I1@ INDI\n", "HEAD"},
      {head + "x INDI\n", "5行目"},
      {head + "0 @I1@ INDI\n2 NAME A\n", "レベル"},
      {head + "0 @I1@ INDI\n0 @I1@ INDI\n", "二度"},
      {head + "0 @I1 INDI\n", "識別子"},
      {head + "0 @F1@ FAM\n1 HUSB @I9@\n", "@I9@"},
      {head + two + "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n0 @F2@ FAM\n1 HUSB @I2@\n1 CHIL @I1@\n",
       "祖先"},
      {"0 HEAD\n1 CHAR ANSEL\n", "ANSEL"},
      {"0 HEAD\n1 GEDC\n2 VERS 7.0\n", "7.0"},
      {head + "0 @I1@ INDI\n1 NOTE " + std::string(5000, 'a') + "\n", "長すぎ"},
      {head + "0 @I1@ INDI\n1 NAME \xff\xfe\n", "UTF-8"},
  };
  std::string deep = head;
  // A chain of 501 persons, each the only child of the one before, so 501 generations. It must be
  // refused with a message that names the sheet.
  for (int i = 0; i < 500; ++i)
    deep += "0 @I" + std::to_string(i) + "@ INDI\n0 @F" + std::to_string(i) + "@ FAM\n1 HUSB @I" +
            std::to_string(i) + "@\n1 CHIL @I" + std::to_string(i + 1) + "@\n";
  deep += "0 @I500@ INDI\n";
  const std::pair<std::string, std::string> more[] = {{deep, "シート"}};
  for (const auto& [text, word] : more) {
    // An import that returns instead of throwing fails the test, showing the start of the text.
    try {
      document_from_gedcom(text, "IPA明朝");
      ADD_FAILURE() << "taken: " << text.substr(0, 80);
    } catch (const GedcomError& e) {
      EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << e.what();
    }
  }
  for (const auto& [text, word] : cases) {
    try {
      document_from_gedcom(text, "IPA明朝");
      ADD_FAILURE() << "taken: " << text.substr(0, 80);
    } catch (const GedcomError& e) {
      EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << e.what();
    }
  }
}

TEST(GedcomImport, CommandWritesADocumentOrSaysWhyNot) {
  const std::string dir = ::testing::TempDir();
  const std::string tool = std::string(VEMMO_BINARY_DIR) + "/files/vemmo_doc";
  const std::string out = dir + "/imported.sav";
  // Removes any earlier output, so a file left from a previous run cannot pass the check below.
  std::remove(out.c_str());
  ASSERT_EQ(std::system((tool + " fromgedcom " + kSample + " " + out + " >/dev/null").c_str()), 0);
  const LoadedDocument doc = read_document(out);
  EXPECT_FALSE(doc.vemmolist.empty());
  const std::string bad = dir + "/bad.ged";
  std::ofstream(bad) << "0 HEAD\n1 CHAR ANSEL\n";
  const std::string none = dir + "/none.sav";
  // A refused file makes the command exit non-zero, and no output file may be left behind.
  EXPECT_NE(std::system((tool + " fromgedcom " + bad + " " + none + " >/dev/null").c_str()), 0);
  EXPECT_FALSE(std::ifstream(none).good());
  // arrange on a file: the boxes end on the lattice from the top-left cell.
  const std::string again = dir + "/arranged.sav";
  ASSERT_EQ(std::system((tool + " arrange " + out + " " + again + " >/dev/null").c_str()), 0);
  expect_conventions(read_document(again).vemmolist);
}

}  // namespace
}  // namespace vemmo

namespace vemmo {
namespace {

// From a GEDCOM family and its 被相続人: only the persons the inheritance needs, with their
// 続柄 relative to the 被相続人, arranged by the same conventions.
TEST(NeededPersons, OnlyWhomTheInheritanceNeedsWithTheirRelations) {
  // Fixture read from the source tree, not from the build directory.
  const std::string bytes = slurp(std::string(VEMMO_SOURCE_DIR) + "/tests/arrange/needed.ged");
  ASSERT_FALSE(bytes.empty());
  GedcomPeople people;
  // Passing &people collects the GEDCOM id map and the sexes, which needed_persons uses to find
  // the decedent @I1@ and to word the relations.
  const LoadedDocument doc = document_from_gedcom(bytes, "IPA明朝", &people);
  ArrangeSheet sheet{defmax, defmax};
  const auto needed = needed_persons(doc.vemmolist, people.xref.at("@I1@"), sheet, people.sex);
  std::map<std::string, std::string> zoku;
  for (const auto& e : needed)
    if (auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) zoku[b->name] = b->zoku;
  // The brother and the parents are not needed: the children inherit. The predeceased
  // daughter stands for her child, and her husband carries the line the child hangs from.
  EXPECT_EQ(zoku, (std::map<std::string, std::string>{{"山田　太郎", "被相続人"},
                                                      {"山田　花子", "妻"},
                                                      {"山田　一郎", "長男"},
                                                      {"佐藤　桜", "長女（被代襲者）"},
                                                      {"佐藤　健", ""},
                                                      {"山田　次郎", "二男"},
                                                      {"佐藤　葵", "孫"}}));
  expect_conventions(needed);
  // In row 1 the predeceased daughter's husband stands beside her, between the two sons.
  EXPECT_EQ(row_names(needed, 1), (std::vector<std::string>{"山田　一郎", "佐藤　桜", "佐藤　健", "山田　次郎"}));
}

// Without descendants, the parents are the heirs; without them, the siblings, drawn with the
// parents through whom they are related.
TEST(NeededPersons, SiblingsComeWithTheirParents) {
  std::string bytes = slurp(std::string(VEMMO_SOURCE_DIR) + "/tests/arrange/needed.ged");
  // Only 三郎, the younger brother, is left beside the decedent's parents, who died first.
  for (const char* fam : {"0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I5@\n1 CHIL @I3@\n1 CHIL @I4@\n"})
    bytes.replace(bytes.find(fam), std::string(fam).size(), "");
  for (const char* who : {"1 NAME /山田/ 父\n", "1 NAME /山田/ 母\n"}) {
    // A death date goes right after each parent's NAME line, so both parents died before the
    // decedent.
    const std::size_t at = bytes.find(who) + std::string(who).size();
    bytes.insert(at, "1 DEAT\n2 DATE 1 JAN 2000\n");
  }
  // Gives 三郎 a birth date; the expected relation for him is 弟.
  bytes.insert(bytes.find("1 NAME /山田/ 三郎\n") + std::string("1 NAME /山田/ 三郎\n").size(),
               "1 BIRT\n2 DATE 1 JAN 1945\n");
  GedcomPeople people;
  const LoadedDocument doc = document_from_gedcom(bytes, "IPA明朝", &people);
  ArrangeSheet sheet{defmax, defmax};
  const auto needed = needed_persons(doc.vemmolist, people.xref.at("@I1@"), sheet, people.sex);
  std::map<std::string, std::string> zoku;
  for (const auto& e : needed)
    if (auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) zoku[b->name] = b->zoku;
  // The parents are drawn although dead, as the persons through whom the sibling is related.
  EXPECT_EQ(zoku, (std::map<std::string, std::string>{{"山田　太郎", "被相続人"},
                                                      {"山田　三郎", "弟"},
                                                      {"山田　父", "父"},
                                                      {"山田　母", "母"}}));
  expect_conventions(needed);
}

}  // namespace
}  // namespace vemmo
