// Row and column insertion and deletion on the running editor, with their undo.
#include <random>

#include "edit/move_dlg.h"
#include "sheet/rowcol.h"
#include "tests/sheet/rowcol_testing.h"

namespace vemmo::testing {
namespace {

Value nums(std::initializer_list<double> v) {
  List l;
  for (double x : v) l.items.emplace_back(x);
  return l;
}
Value ids(std::initializer_list<Absid> v) {
  List l;
  for (Absid x : v) l.items.emplace_back(x);
  return l;
}

using RowColTest = SheetTest;

TEST_F(RowColTest, WorkedExampleByAPressOnTheGridLineAndItsUndo) {
  start();
  auto parent = box_at(1, 0);
  auto child = box_at(1, 1);
  auto l = parent_child(*parent, *child);
  ASSERT_EQ(route(l->absid), (Polyline{250, 200, 250, 220, 210, 220, 210, 280}));
  const std::string before = picture();

  ed().set_mode("RcIns");
  update();
  press(20, 280);  // on the row line at y = 280, left of the first column
  update();
  EXPECT_EQ(box_rect(child->absid), (tk::Coords{190, 510, 270, 660}));
  EXPECT_EQ(obj<Vemmo>(child->absid).kukei, (std::vector<double>{190, 510, 270, 660}));
  const Polyline rerouted{250, 200, 250, 220, 170, 220, 170, 490, 210, 490, 210, 510};
  EXPECT_EQ(route(l->absid), rerouted);
  EXPECT_EQ(obj<Setsuzoku>(l->absid).linecoords, rerouted);
  ASSERT_EQ(undo_stack().size(), 1u);
  const UndoRecord& r = undo_stack().top();
  EXPECT_EQ(r.op, "ROWINS");
  EXPECT_EQ(r.target, "ALL");
  EXPECT_EQ(
      r.data,
      Value(List{{List{{ids({child->absid}), nums({0, -230})}}, List{{ids({}), nums({0, -230})}},
                  List{{Value(l->absid), nums({250, 200, 250, 220, 210, 220, 210, 280})}}}}));
  EXPECT_TRUE(ed().is_modified());
  EXPECT_EQ(detached(), "");

  undo();
  EXPECT_EQ(picture(), before);
  EXPECT_TRUE(undo_stack().empty());

  // Items made between the command and its undo: the undo moves object by object instead.
  press(20, 280);
  update();
  ed().feature<Undo>()->canvas_probe();
  undo();
  EXPECT_EQ(picture(), before);
}

// A family: a couple in row 1 (columns 1 and 2) with two children hung from them in row 2, a
// parent of the husband in row 0 and a memo in row 2's gap.
struct Family {
  std::shared_ptr<Vemmo> grand, husband, wife, child1, child2;
  std::shared_ptr<Setsuzoku> up, couple, hung1, hung2;
  std::shared_ptr<MemoText> memo;
};

TEST_F(RowColTest, EdgeCases) {
  start();
  struct Case {
    const char* name;
    const char* mode;
    const char* kind;
    double g;
    std::function<void(Family&)> check;  // after the command
  };
  auto make = [&](Family& f) {
    f.grand = box_at(1, 0);
    f.husband = box_at(1, 1);
    f.wife = box_at(2, 1);
    f.child1 = box_at(1, 2);
    f.child2 = box_at(3, 2);
    f.up = parent_child(*f.grand, *f.husband);
    f.couple = marry(*f.husband, *f.wife);
    f.hung1 = hang(*f.couple, *f.child1);
    f.hung2 = hang(*f.couple, *f.child2);
    f.memo = memo_at(480, 420, "備考\n二行目のメモの続きです");  // from row 1 into row 2
  };
  const Case cases[] = {
      {"insertion with nothing behind", "RcIns", "row", 50 + 230 * 3,
       [&](Family&) {
         EXPECT_TRUE(undo_stack().empty());
         EXPECT_FALSE(ed().is_modified());
       }},
      {"deletion of an empty row", "RcRmv", "row", 50 + 230 * 4,
       [&](Family&) {
         ASSERT_EQ(undo_stack().size(), 1u);
         EXPECT_EQ(undo_stack().top().op, "ROWRMV");
         EXPECT_EQ(undo_stack().top().data, Value(List{}));
         EXPECT_TRUE(ed().is_modified());
       }},
      {"deletion of the couple's row", "RcRmv", "row", 280,
       [&](Family& f) {
         // The husband goes with the line to his parent, the marriage line and the hung lines.
         for (Absid gone : {f.husband->absid, f.wife->absid, f.up->absid, f.couple->absid,
                            f.hung1->absid, f.hung2->absid, f.memo->absid})
           EXPECT_EQ(reg().find(gone), nullptr) << gone;
         // The memo, anchored in this row, goes whole although it reaches into the next.
         EXPECT_TRUE(sheet().find_withtag(std::to_string(f.memo->absid) + "memo").empty());
         EXPECT_EQ(box_rect(f.child1->absid), (tk::Coords{190, 280, 270, 430}));
         EXPECT_TRUE(obj<Vemmo>(f.child1->absid).lineids.empty());
         const auto& subs = undo_stack().top().data.items();
         ASSERT_EQ(subs.size(), 4u);  // the memo, two boxes, the shift
         EXPECT_EQ(subs[0].items()[1], Value("MEMO"));
         EXPECT_EQ(subs[3].items()[0], Value("MOV"));
       }},
      {"a memo that only reaches into the band stays", "RcRmv", "row", 510,
       [&](Family& f) {
         ASSERT_NE(reg().find(f.memo->absid), nullptr);
         EXPECT_EQ(obj<MemoText>(f.memo->absid).coords, (std::vector<double>{480, 420}));
         size_t pieces = 0;
         for (const auto& col : obj<MemoText>(f.memo->absid).tatememo.cols)
           pieces += std::count(col.begin(), col.end(), '\n') + 1;
         EXPECT_EQ(sheet().find_withtag(std::to_string(f.memo->absid) + "memo").size(), pieces);
       }},
      {"column insertion between the spouses", "RcIns", "column", 330,
       [&](Family& f) {
         const Polyline detour{470, 310, 450, 310, 450, 250, 290, 250, 290, 310, 270, 310};
         EXPECT_EQ(route(f.couple->absid), detour);
         EXPECT_DOUBLE_EQ(route(f.hung1->absid)[1], 250);  // on the detour's upper run
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Family f;
    make(f);
    const std::string before = picture();
    rc(c.mode, c.kind, c.g);
    EXPECT_EQ(detached(), "");
    c.check(f);
    if (!undo_stack().empty()) {
      undo();
      EXPECT_EQ(picture(), before);
    }
    EXPECT_TRUE(undo_stack().empty());
    // Next case on an empty sheet.
    for (auto& e : std::vector<RegistryEntry>(reg().entries())) {
      if (reg().find(e.absid) && e.obj->type == "box")
        ed().feature<Boxes>()->deleteme(dynamic_cast<Vemmo&>(*e.obj));
    }
    for (auto& e : std::vector<RegistryEntry>(reg().entries()))
      if (reg().find(e.absid)) ed().feature<Memos>()->deleteme(dynamic_cast<MemoText&>(*e.obj));
    ed().clear_modified();
  }
}

TEST_F(RowColTest, ColumnInsertionAndDeletionBetweenNeighbouringSpouses) {
  start();
  auto husband = box_at(0, 0), wife = box_at(1, 0), child = box_at(0, 1), child2 = box_at(1, 1);
  auto couple = marry(*husband, *wife);
  auto h1 = hang(*couple, *child);
  auto h2 = hang(*couple, *child2);
  ASSERT_EQ(route(couple->absid), (Polyline{190, 110, 130, 110}));
  const std::string before = picture();
  rc("RcIns", "column", 190);
  EXPECT_EQ(route(couple->absid), (Polyline{330, 80, 310, 80, 310, 20, 150, 20, 150, 80, 130, 80}));
  EXPECT_EQ(route(h1->absid), (Polyline{160, 20, 160, 240, 90, 240, 90, 280}));
  EXPECT_EQ(detached(), "");
  rc("RcRmv", "column", 190);
  EXPECT_EQ(picture(), before);  // the same drawing, two records on the stack
  ASSERT_EQ(undo_stack().size(), 2u);
  EXPECT_EQ(detached(), "");
  undo();
  undo();
  EXPECT_EQ(picture(), before);
}

TEST_F(RowColTest, SixPointDetourRisesAboveTheRowAndItsHungLinesFollow) {
  start();
  auto husband = box_at(0, 1), wife = box_at(2, 1), child = box_at(2, 2);
  auto couple = marry(*husband, *wife);
  auto hung = hang(*couple, *child);
  ASSERT_EQ(route(couple->absid),
            (Polyline{330, 310, 310, 310, 310, 250, 150, 250, 150, 310, 130, 310}));
  rc("RcIns", "row", 280);
  EXPECT_EQ(route(couple->absid),
            (Polyline{330, 540, 310, 540, 310, 480, 150, 480, 150, 540, 130, 540}));
  EXPECT_EQ(route(hung->absid), (Polyline{300, 480, 300, 700, 370, 700, 370, 740}));
  EXPECT_EQ(detached(), "");
}

// Rows start at their grid line, so a hung child's top lies on one: before an insertion at the
// child's row, or after the deletion of the row above it. The hung line still starts where it
// did on its marriage line, whose upper run passes over the child's middle, so that a start
// taken from the child's side would differ.
TEST_F(RowColTest, AHungChildWhoseTopIsOnTheGridLineKeepsItsStart) {
  start();
  struct Case {
    const char* name;
    const char* mode;
    double g;
    int child_col, child_row;
    Polyline hung_before, hung_after;
  };
  const Case cases[] = {
      {"insertion at the child's row",
       "RcIns",
       280,
       1,
       1,
       {300, 20, 300, 240, 230, 240, 230, 280},
       {300, 20, 300, 470, 230, 470, 230, 510}},
      {"insertion at the row of a child two rows down",
       "RcIns",
       510,
       2,
       2,
       {300, 20, 300, 470, 370, 470, 370, 510},
       {300, 20, 300, 700, 370, 700, 370, 740}},
      {"deletion of the row between",
       "RcRmv",
       280,
       2,
       2,
       {300, 20, 300, 470, 370, 470, 370, 510},
       {300, 20, 300, 240, 370, 240, 370, 280}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto husband = box_at(0, 0), wife = box_at(3, 0);
    auto child = box_at(c.child_col, c.child_row);
    auto couple = marry(*husband, *wife);
    auto hung = hang(*couple, *child);
    const Polyline marriage = route(couple->absid);
    ASSERT_EQ(route(hung->absid), c.hung_before);
    const std::string before = picture();

    rc(c.mode, "row", c.g);
    EXPECT_EQ(box_rect(child->absid)[1], c.hung_after.back());
    EXPECT_EQ(route(couple->absid), marriage);
    EXPECT_EQ(route(hung->absid), c.hung_after);
    EXPECT_EQ(obj<Setsuzoku>(hung->absid).linecoords, c.hung_after);
    EXPECT_EQ(detached(), "");
    undo();
    EXPECT_EQ(picture(), before);
    for (auto& b : {husband, wife, child}) ed().feature<Boxes>()->deleteme(obj<Vemmo>(b->absid));
    ASSERT_TRUE(reg().empty());
  }
}

// Undo puts a box's diagonals back with the box, whether it moves the items the command moved
// or, once other items were made since, object by object.
TEST_F(RowColTest, UndoPutsTheDiagonalsBackWithTheirBox) {
  start();
  struct Case {
    const char* kind;
    bool item_made_since;
  };
  const Case cases[] = {{"row", false}, {"row", true}, {"column", false}, {"column", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.item_made_since ? ", an item made since" : ""));
    auto b = box_at(2, 1);
    BoxLooksResult looks = b->looks();
    looks.diagline = both_diag;
    ed().feature<Boxes>()->set_style(*b, looks);
    update();
    // The diagonals as drawn, and as they belong: from corner to corner of the rectangle.
    auto diagonals = [&] {
      std::vector<tk::Coords> out;
      for (long id : sheet().find_withtag(std::to_string(b->absid) + "diag"))
        out.push_back(sheet().coords(id));
      std::sort(out.begin(), out.end());
      return out;
    };
    auto corner_to_corner = [&] {
      auto r = box_rect(b->absid);
      std::vector<tk::Coords> out{{r[0], r[3], r[2], r[1]}, {r[0], r[1], r[2], r[3]}};
      std::sort(out.begin(), out.end());
      return out;
    };
    ASSERT_EQ(diagonals(), corner_to_corner());
    const tk::Coords at = box_rect(b->absid);
    const std::string before = picture();
    // The grid line at the box's top or left edge.
    rc("RcIns", c.kind, std::string(c.kind) == "row" ? at[1] : at[0]);
    ASSERT_NE(box_rect(b->absid), at);
    EXPECT_EQ(diagonals(), corner_to_corner());
    if (c.item_made_since) ed().feature<Undo>()->canvas_probe();
    undo();
    EXPECT_EQ(box_rect(b->absid), at);
    EXPECT_EQ(diagonals(), corner_to_corner());
    EXPECT_EQ(picture(), before);
    ed().feature<Boxes>()->deleteme(obj<Vemmo>(b->absid));
  }
}

// A box moved off the sheet's left or top edge is still in its row or column: its texts across
// the grid line move with it, and deleting its row or column deletes it.
TEST_F(RowColTest, BoxesBeyondTheSheetsLeftAndTopEdgesStayWhole) {
  start();
  const std::string long_name = "寿限無寿限無五劫の擦り切れ海砂利水魚の水行末";
  auto left = box_at(0, 1, "港区", long_name);  // its name runs above y = 280
  ed().feature<Undo>()->shift_object(left->absid, -280, 0);
  ed().feature<Undo>()->shift_position(left->absid, -280, 0);
  auto top = box_at(1, 0, "東京都\n千代田区\n千代田\n一丁目\n一番\n一号\nさくら荘");
  ed().feature<Undo>()->shift_object(top->absid, 0, -460);
  ed().feature<Undo>()->shift_position(top->absid, 0, -460);
  update();
  const std::string l = std::to_string(left->absid), t = std::to_string(top->absid);
  ASSERT_LT(sheet().bbox(l + "atrb")[0], 0);
  ASSERT_LT(sheet().bbox(l + "atrb")[1], 280);
  ASSERT_LT(sheet().bbox(t + "atrb")[3], 0);
  ASSERT_GT(sheet().bbox(t + "atrb")[2], 330);
  const auto ol = offsets(l, left->absid), ot = offsets(t, top->absid);
  const std::string before = picture();
  rc("RcIns", "row", 280);
  EXPECT_EQ(box_rect(left->absid), (tk::Coords{-230, 510, -150, 660}));
  EXPECT_EQ(offsets(l, left->absid), ol);
  // The column after the box's: the box stays, and so do its texts reaching into that column.
  rc("RcIns", "column", 330);
  EXPECT_EQ(box_rect(top->absid), (tk::Coords{190, -410, 270, -260}));
  EXPECT_EQ(offsets(t, top->absid), ot);
  undo();
  undo();
  EXPECT_EQ(picture(), before);
  rc("RcRmv", "row", 280);
  EXPECT_FALSE(ed().doc.registry.find(left->absid));
  rc("RcRmv", "column", 190);
  EXPECT_FALSE(ed().doc.registry.find(top->absid));
  undo();
  undo();
  EXPECT_EQ(picture(), before);
}

TEST_F(RowColTest, WholeObjectsMoveWithAllTheirTexts) {
  start();
  const std::string long_addr = "東京都千代田区千代田一丁目一番一号さくらマンション一〇一号室";
  auto above = box_at(1, 0, long_addr);  // address runs past y = 280
  auto below = box_at(1, 1, "港区", "寿限無寿限無五劫の擦り切れ海砂利水魚の水行末");  // name above
  const std::string a = std::to_string(above->absid), b = std::to_string(below->absid);
  // The texts really cross the grid line at y = 280.
  ASSERT_GT(sheet().bbox(a + "atrb")[3], 280);
  ASSERT_LT(sheet().bbox(b + "atrb")[1], 280);
  auto oa = offsets(a, above->absid), ob = offsets(b, below->absid);
  const std::string before = picture();
  rc("RcIns", "row", 280);
  EXPECT_EQ(box_rect(above->absid), (tk::Coords{190, 50, 270, 200}));
  EXPECT_EQ(box_rect(below->absid), (tk::Coords{190, 510, 270, 660}));
  EXPECT_EQ(offsets(a, above->absid), oa);
  EXPECT_EQ(offsets(b, below->absid), ob);
  undo();
  EXPECT_EQ(picture(), before);
  // The same by columns: an address of seven lines reaches into the next column.
  auto wide = box_at(1, 3, "東京都\n千代田区\n千代田\n一丁目\n一番\n一号\nさくら荘");
  auto right = box_at(2, 3);
  // Empty lines leave no items between the first line and the last: nothing lies on the line.
  auto gap = box_at(1, 4, "東京都\n\n\n\n\n\n\n千代田区");
  const std::string gp = std::to_string(gap->absid);
  ASSERT_GT(sheet().bbox(gp + "atrb")[2], 330);
  for (long id : sheet().find_overlapping(328, 0, 332, 2000)) {
    auto t = sheet().gettags(id);
    ASSERT_EQ(std::find(t.begin(), t.end(), gp + "atrb"), t.end());
  }
  auto og = offsets(gp, gap->absid);
  const std::string w = std::to_string(wide->absid);
  const std::string before_column = picture();
  ASSERT_GT(sheet().bbox(w + "atrb")[2], 330);
  auto ow = offsets(w, wide->absid), orr = offsets(std::to_string(right->absid), right->absid);
  rc("RcIns", "column", 330);
  EXPECT_EQ(box_rect(right->absid), (tk::Coords{470, 740, 550, 890}));
  EXPECT_EQ(offsets(w, wide->absid), ow);
  EXPECT_EQ(offsets(gp, gap->absid), og);
  EXPECT_EQ(offsets(std::to_string(right->absid), right->absid), orr);
  rc("RcRmv", "column", 330);
  EXPECT_EQ(picture(), before_column);
  undo();
  undo();
  EXPECT_EQ(picture(), before_column);
}

TEST_F(RowColTest, AMemoAcrossTheGridLineMovesWhole) {
  start();
  struct Case {
    const char* text;
    double x, y;
  };
  // Vertical columns from x leftwards; empty lines leave columns without text.
  const Case cases[] = {{"備考\n二行目\n三行目", 345, 1200}, {"あ\n\n\nい", 352, 1200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = memo_at(c.x, c.y, c.text);
    const std::string own = std::to_string(m->absid) + "memo";
    ASSERT_LT(sheet().bbox(own)[0], 330);
    ASSERT_GT(sheet().bbox(own)[2], 330);
    const std::string before = picture();
    auto items = [&] {
      std::vector<double> all;
      for (long id : sheet().find_withtag(own))
        for (double v : sheet().coords(id)) all.push_back(v);
      return all;
    };
    auto at = items();
    rc("RcIns", "column", 330);
    auto moved = items();
    ASSERT_EQ(moved.size(), at.size());
    for (size_t i = 0; i < at.size(); i += 2) EXPECT_EQ(moved[i], at[i] + 140);
    EXPECT_EQ(obj<MemoText>(m->absid).coords, (std::vector<double>{c.x + 140, c.y}));
    undo();
    EXPECT_EQ(picture(), before);
    ed().feature<Memos>()->deleteme(obj<MemoText>(m->absid));
  }
}

// A memo belongs to the row or column of its anchor: one that only reaches across the grid
// line is left where it is by an insertion there, and by the deletion of the new empty row or
// column after it, while what lies behind moves.
TEST_F(RowColTest, AMemoReachingAcrossTheGridLineStaysInItsOwnRowOrColumn) {
  start();
  struct Case {
    const char* kind;
    double g;
    double x, y;
    bool tate;
    const char* text;
  };
  const Case cases[] = {
      {"column", 330, 300, 1200, false, "横書きのメモが列の線を越える"},
      {"row", 510, 480, 420, true, "備考\n二行目のメモの続きです"},
      // Its later lines lie wholly behind the grid line.
      {"row", 510, 300, 495, false, "横書き\n二行目\n三行目\n四行目"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.text);
    const bool row = std::string(c.kind) == "row";
    auto behind = box_at(3, 4);
    auto m = memo_at(c.x, c.y, c.text, std::nullopt, c.tate);
    const std::string own = std::to_string(m->absid) + "memo";
    const auto box = sheet().bbox(own);
    ASSERT_LT(box[row ? 1 : 0], c.g);
    ASSERT_GT(box[row ? 3 : 2], c.g);
    const std::string before = picture();
    const double step = row ? 230 : 140;
    for (const char* mode : {"RcIns", "RcRmv"}) {
      SCOPED_TRACE(mode);
      rc(mode, c.kind, c.g);
      ASSERT_NE(reg().find(m->absid), nullptr);
      EXPECT_EQ(sheet().bbox(own), box);
      EXPECT_EQ(obj<MemoText>(m->absid).coords, (std::vector<double>{c.x, c.y}));
      const double moved = std::string(mode) == "RcIns" ? step : 0;
      EXPECT_EQ(box_rect(behind->absid),
                (tk::Coords{470 + (row ? 0 : moved), 970 + (row ? moved : 0),
                            550 + (row ? 0 : moved), 1120 + (row ? moved : 0)}));
    }
    EXPECT_EQ(picture(), before);
    undo();
    undo();
    EXPECT_EQ(picture(), before);
    ed().feature<Memos>()->deleteme(obj<MemoText>(m->absid));
    ed().feature<Boxes>()->deleteme(obj<Vemmo>(behind->absid));
    ed().undolist.clear();
  }
}

// The anchor of a memo linked to a box follows the box's drag, so that the memo still goes
// with the box in the row and column commands.
TEST_F(RowColTest, ALinkedMemoDraggedWithItsBoxMovesWithIt) {
  start();
  auto b = box_at(1, 1);
  auto m = memo_at(250, 300, "連動", b->absid);
  const std::string own = std::to_string(m->absid) + "memo";
  press(200, 290);
  motion(480, 290);  // two columns to the right, the memo with it
  release(480, 290);
  update();
  ASSERT_EQ(box_rect(b->absid), (tk::Coords{470, 280, 550, 430}));
  const auto at = sheet().bbox(own);
  rc("RcIns", "column", 330);
  EXPECT_EQ(box_rect(b->absid), (tk::Coords{610, 280, 690, 430}));
  EXPECT_EQ(sheet().bbox(own), (tk::Coords{at[0] + 140, at[1], at[2] + 140, at[3]}));
  EXPECT_EQ(obj<MemoText>(m->absid).coords, (std::vector<double>{250 + 280 + 140, 300}));
}

TEST_F(RowColTest, AWideOutlineDoesNotPutABoxIntoTheBandBeforeIt) {
  start();
  auto next = box_at(1, 2);
  BoxLooksResult looks = next->looks();
  looks.outlinewidth = 9;
  ed().feature<Boxes>()->set_style(*next, looks);
  // Its outline reaches into the band of row 1, which is deleted.
  ASSERT_FALSE(sheet().find_overlapping(0, 280, 2000, 280 + 229).empty());
  rc("RcRmv", "row", 280);
  ASSERT_NE(reg().find(next->absid), nullptr);
  EXPECT_EQ(box_rect(next->absid), (tk::Coords{190, 280, 270, 430}));
}

TEST_F(RowColTest, ObjectsPushedBeyondTheSheetStillMove) {
  start();
  auto low = box_at(1, 7);  // y 1660..1810 on the 2000 high sheet
  rc("RcIns", "row", 50);
  EXPECT_EQ(box_rect(low->absid)[1], 1660 + 230);
  rc("RcIns", "row", 50);  // it is now beyond ymax and still moves
  EXPECT_EQ(box_rect(low->absid)[1], 1660 + 460);
  auto again = box_at(1, 7);
  rc("RcIns", "row", 50);
  EXPECT_EQ(box_rect(again->absid)[1], 1660 + 230);
  EXPECT_EQ(box_rect(low->absid)[1], 1660 + 690);
}

// A random family, made the same way every run, restored exactly by undo.
TEST_F(RowColTest, RandomFamilyIsRestoredExactlyByUndo) {
  start();
  std::mt19937 rng(20261216);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  std::map<std::pair<int, int>, std::shared_ptr<Vemmo>> cells;
  std::vector<std::shared_ptr<Setsuzoku>> couples;
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 11; ++col) {
      if (pick(3) == 0) continue;
      cells[{col, row}] =
          box_at(col, row, pick(2) ? "東京都千代田区千代田一丁目一番一号さくら荘" : "港区");
    }
  }
  for (auto& [cell, b] : cells) {
    auto right = cells.find({cell.first + 1 + pick(2), cell.second});
    if (right != cells.end() && right->second->lineids.empty() && b->lineids.empty() && pick(2))
      couples.push_back(marry(*b, *right->second));
  }
  for (auto& couple : couples) {
    auto& husband = obj<Vemmo>(couple->frtoids[0]);
    for (auto& [cell, b] : cells)
      if (cell.second > (husband.kukei[1] - 50) / 230 && b->lineids.empty() && pick(4) == 0)
        hang(*couple, *b);
  }
  for (auto& [cell, b] : cells)
    if (b->lineids.empty() && pick(3) == 0) {
      auto up = cells.find({cell.first, cell.second - 1});
      if (up != cells.end()) parent_child(*up->second, *b);
    }
  for (int i = 0; i < 8; ++i)
    memo_at(40 + pick(1500), 40 + pick(1400), "備考メモ" + std::to_string(i));
  ASSERT_EQ(detached(), "");
  size_t hung = 0;
  for (auto& c : couples) hung += c->lineids.size();
  ASSERT_GE(couples.size(), 4u);
  ASSERT_GE(hung, 3u);

  const std::string before = picture();
  for (int step = 0; step < 16; ++step) {
    const bool row = step % 2 == 0;
    const double g = row ? 50 + 230 * pick(6) : 50 + 140 * pick(11);
    const char* mode = step % 4 < 2 ? "RcIns" : "RcRmv";
    SCOPED_TRACE(std::string(mode) + (row ? " row " : " column ") + std::to_string(g));
    rc(mode, row ? "row" : "column", g);
    EXPECT_EQ(detached(), "");
    // Every third step an item is made before the undo: it then moves object by object.
    if (step % 3 == 2) ed().feature<Undo>()->canvas_probe();
    if (!undo_stack().empty()) undo();
    EXPECT_EQ(picture(), before);
  }
  // Moving everything one column right and one row down, and back.
  drive_dialog("全体移動量", [this](const std::string& top) {
    fill(top + MoveDlg::e1_field, "+1");
    fill(top + MoveDlg::e2_field, "1");
    tk().call({top + MoveDlg::ok_button, "invoke"});
  });
  ed().ops.at("mov_all")();
  update();
  ASSERT_EQ(undo_stack().size(), 1u);
  EXPECT_EQ(detached(), "");
  EXPECT_NE(picture(), before);
  undo();
  EXPECT_EQ(picture(), before);
}

TEST_F(RowColTest, RowPopupThroughRealPointerClicks) {
  start();
  auto b = box_at(1, 1);
  update();
  const long x = tk().integer({"winfo", "rootx", Editor::canvas_path}) + 20;
  const long y = tk().integer({"winfo", "rooty", Editor::canvas_path}) + 280;
  // A release on the row line in standard mode posts the popup with "１行挿入" under the pointer.
  xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  settle();
  ASSERT_TRUE(tk().integer({"winfo", "ismapped", Editor::onerow_pop_menu}));
  EXPECT_EQ(tk().str({Editor::onerow_pop_menu, "entrycget", 0, "-label"}), "１行挿入");
  xdotool({"mousemove", std::to_string(x + 15), std::to_string(y + 8), "click", "1"});
  settle();
  EXPECT_EQ(box_rect(b->absid), (tk::Coords{190, 510, 270, 660}));
  ASSERT_EQ(undo_stack().size(), 1u);
  EXPECT_EQ(undo_stack().top().op, "ROWINS");

  // In row/column delete mode a real press on the line deletes the (now empty) row at once.
  ed().set_mode("RcRmv");
  update();
  xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  settle();
  EXPECT_EQ(box_rect(b->absid), (tk::Coords{190, 280, 270, 430}));
  EXPECT_EQ(undo_stack().top().op, "ROWRMV");
  EXPECT_FALSE(tk().integer({"winfo", "ismapped", Editor::onerow_pop_menu}));
}

}  // namespace
}  // namespace vemmo::testing
