// The cell grid: its lines, their looks and tags, and what presses on them do.
#include "sheet/grid.h"
#include "tests/support/editor_fixture.h"

namespace vemmo::testing {
namespace {

// Fixture for the grid tests; with(tag) returns the ids of the canvas items that carry the tag.
class GridTest : public EditorTest {
 protected:
  std::vector<long> with(const char* tag) { return canvas().find_withtag(tag); }
};

TEST_F(GridTest, DefaultSheetHasItsLines) {
  start();
  std::vector<double> upper, plain_rows, left, plain_cols;
  for (long id : with("gridline")) {
    auto c = canvas().coords(id);
    auto tags = canvas().gettags(id);
    EXPECT_EQ(canvas().itemcget(id, "-dash"), "3 5");
    EXPECT_EQ(canvas().itemcget(id, "-fill"), "dark gray");
    // A line is horizontal when both ends share a y coordinate; otherwise it is taken as vertical.
    bool horizontal = c[1] == c[3];
    // Interactive lines carry the tags gridline, upleft and then upper or left; plain ones carry
    // only gridline.
    bool interactive = tags.size() == 3;
    if (interactive) {
      EXPECT_EQ(tags[1], "upleft");
      EXPECT_EQ(canvas().itemcget(id, "-activewidth"), "3.0");
      EXPECT_EQ(canvas().itemcget(id, "-activefill"), "dark blue");
      EXPECT_EQ(tags[2], horizontal ? "upper" : "left");
    } else {
      EXPECT_EQ(tags, std::vector<std::string>{"gridline"});
    }
    if (horizontal) {
      EXPECT_EQ(c, (tk::Coords{0, c[1], 2000, c[1]}));
      (interactive ? upper : plain_rows).push_back(c[1]);
    } else {
      EXPECT_EQ(c, (tk::Coords{c[0], 0, c[0], 2000}));
      (interactive ? left : plain_cols).push_back(c[0]);
    }
  }
  // Row tops run every 230 from 50 to 1890 (9 lines); row bottoms run from 200 to 1810 (8 lines),
  // since the last bottom, 2040, lies past the 2000 edge. Column left edges run every 140 from 50
  // to 1870 and right edges from 130 to 1950, 14 lines each.
  ASSERT_EQ(upper.size(), 9u);
  ASSERT_EQ(plain_rows.size(), 8u);
  ASSERT_EQ(left.size(), 14u);
  ASSERT_EQ(plain_cols.size(), 14u);
  EXPECT_EQ(upper.front(), 50);
  EXPECT_EQ(upper.back(), 1890);
  EXPECT_EQ(plain_rows.front(), 200);
  EXPECT_EQ(plain_rows.back(), 1810);
  EXPECT_EQ(left.back(), 1870);
  EXPECT_EQ(plain_cols.back(), 1950);
  // Row lines first, top to bottom, then column lines.
  auto all = with("gridline");
  EXPECT_EQ(canvas().coords(all.front())[1], 50);
  EXPECT_EQ(canvas().coords(all.back())[0], 1950);
}

TEST_F(GridTest, LinesAtTheSheetEdgeAreLeftOut) {
  start();
  // A sheet whose size ends exactly on a line's coordinate gets no line there.
  ed().doc.xmax = 1950;
  ed().doc.ymax = 1890;
  // The existing lines are removed first, so redrawing at the new size doesn't stack on the old
  // ones.
  ed().feature<Grid>()->del_gridlines();
  EXPECT_TRUE(with("gridline").empty());
  ed().feature<Grid>()->gridlines();
  EXPECT_EQ(with("upper").size(), 8u);
  EXPECT_EQ(with("left").size(), 14u);
  // With xmax 1950 and ymax 1890, the row top at 1890 and the column right edge at 1950 are
  // dropped, which leaves 8 + 8 + 14 + 13 lines.
  EXPECT_EQ(with("gridline").size(), 8u + 8u + 14u + 13u);
}

TEST_F(GridTest, PressesReachTheRowAndColumnCommandsOnlyInTheirModes) {
  std::vector<std::string> ins, rmv;
  start(linux_chkres(), [&](Editor& e) {
    for (std::string k : {"row", "column"}) {
      // k is captured by value, so each recorder keeps its own "row" or "column".
      e.ops["onercins_" + k] = [&ins, k] { ins.push_back(k); };
      e.ops["onercrmv_" + k] = [&rmv, k] { rmv.push_back(k); };
    }
  });
  // Column line at x = 190, row line at y = 280 (away from each other).
  for (const char* mode : {"Nor", "Box", "Del"}) {
    ed().set_mode(mode);
    // x = 190 is column 1's left edge, and y = 700 falls between row lines, so only the column
    // line is hit.
    press(190, 700);
  }
  EXPECT_TRUE(ins.empty());
  ed().set_mode("RcIns");
  press(190, 700);
  ed().set_mode("RcRmv");
  // x = 600 falls between column lines, so this press hits only row 1's top line at y = 280.
  press(600, 280);
  EXPECT_EQ(ins, std::vector<std::string>{"column"});
  EXPECT_EQ(rmv, std::vector<std::string>{"row"});
  EXPECT_EQ(ed().rc_coord, 280);
}

TEST_F(GridTest, ReleaseInStandardModePostsTheRowMenu) {
  start(linux_chkres(), [&](Editor& e) {
    for (const char* name : {"onercins_row", "onercins_column", "onercrmv_row", "onercrmv_column"})
      e.ops[name] = [] {};
  });
  ed().set_mode("Box");
  click(600, 510);
  EXPECT_EQ(tk().integer({"winfo", "ismapped", Editor::onerow_pop_menu}), 0);
  ed().set_mode("Nor");
  click(600, 510);
  // Lets Tk map the posted menu before winfo ismapped reads it.
  update();
  EXPECT_EQ(tk().integer({"winfo", "ismapped", Editor::onerow_pop_menu}), 1);
  EXPECT_EQ(ed().rc_coord, 510);
  EXPECT_EQ(tk().str({Editor::onerow_pop_menu, "entrycget", 0, "-label"}), "１行挿入");
  EXPECT_EQ(tk().str({Editor::onerow_pop_menu, "entrycget", 2, "-label"}), "１行削除");
  // Unposts the menu so it doesn't stay open after the test.
  tk().call({"::tk::MenuUnpost", Editor::onerow_pop_menu});
}

}  // namespace
}  // namespace vemmo::testing
