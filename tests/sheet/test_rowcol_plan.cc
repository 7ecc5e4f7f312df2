// The shift of row and column commands on plain rectangles and routes.
#include <gtest/gtest.h>

#include "sheet/rowcol_plan.h"

namespace vemmo {
namespace {

Rect cell(int col, int row) {
  const double x = xmargin + col * xttl, y = ymargin + row * yttl;
  return {x, y, x + xsize, y + ysize};
}

MoveEntry group(std::vector<std::int64_t> ids, double dx, double dy) {
  return {true, std::move(ids), 0, {dx, dy}};
}
MoveEntry line(std::int64_t aid, Polyline data) {
  return {false, {}, aid, std::move(data)};
}

// Boxes and memos belong to the row or column of their anchor, whatever reaches across.
TEST(RowColPlan, AnchoredInTheBand) {
  struct Case {
    std::vector<double> at;
    bool row;
    double width;
    bool in;
  };
  const Case cases[] = {
      {{330, 900}, false, 140, true},             // on the column's left edge
      {{329, 900}, false, 140, false},            // a memo starting left of it, however long
      {{469, 900}, false, 140, true},             // the gap behind the column is its own
      {{470, 900}, false, 140, false},            // the next column
      {{300, 510}, true, 230, true},              // rows go by y
      {{900, 509}, true, 230, false},             // a vertical memo reaching down from above
      {{900, 1e6}, true, 1e300, true},            // the move region reaches past the sheet
      {{190, 280, 270, 430}, false, 140, false},  // a box rectangle: its left edge counts
      {{}, true, 230, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.at));
    EXPECT_EQ(anchored_in(c.at, c.row, c.row ? 510 : 330, c.width), c.in);
  }
}

TEST(RowColPlan, WorkedExampleOfARowInsertion) {
  ShiftInput in;
  in.row = true;
  in.sign = 1;
  in.g = 280;
  in.objects = {2};
  in.partial = {3};
  const Polyline before{250, 200, 250, 220, 210, 220, 210, 280};
  in.scene.boxes = {{1, cell(1, 0)}, {2, cell(1, 1)}};
  in.scene.lines = {{3, RouteLine{"oyako", {1, 2}, {}, before}}};
  ShiftPlan p = plan_shift(in);
  EXPECT_EQ(p.dy, 230);
  EXPECT_EQ(p.dx, 0);
  EXPECT_EQ(p.entries,
            (std::vector<MoveEntry>{group({2}, 0, -230), group({}, 0, -230), line(3, before)}));
  ASSERT_EQ(p.routes.size(), 1u);
  EXPECT_EQ(p.routes.at(3), (Polyline{250, 200, 250, 220, 170, 220, 170, 490, 210, 490, 210, 510}));
}

// A couple A (left) and B with a child C hung from their marriage line.
struct Family {
  Rect a, b, c;
  ShiftInput in;
  Family(Rect a_, Rect b_, Rect c_) : a(a_), b(b_), c(c_) {
    const Polyline fuhu = calclinecoords("fuhu", LineTarget::box(1, a), LineTarget::box(2, b));
    const Point start = get_fuhuline_cpoint(fuhu);
    const Polyline hung =
        calclinecoords("oyako", LineTarget::line(4, start), LineTarget::box(3, c));
    in.scene.boxes = {{1, a}, {2, b}, {3, c}};
    in.scene.lines = {{4, RouteLine{"fuhu", {1, 2}, {5}, fuhu}},
                      {5, RouteLine{"oyako", {4, 3}, {}, hung}}};
  }
  const Polyline& route(std::int64_t aid) const { return in.scene.lines.at(aid).coords; }
};

TEST(RowColPlan, DetourRisingAboveTheRowMovesItsHungLineWhole) {
  // Spouses with an empty cell between them: the marriage line rises 30 above their row.
  Family f(cell(0, 1), cell(2, 1), cell(2, 2));
  ASSERT_EQ(f.route(4), (Polyline{330, 310, 310, 310, 310, 250, 150, 250, 150, 310, 130, 310}));
  ASSERT_EQ(f.route(5), (Polyline{300, 250, 300, 470, 370, 470, 370, 510}));
  f.in.g = 280;
  f.in.objects = {1, 2, 3};
  f.in.partial = {4, 5};
  ShiftPlan p = plan_shift(f.in);
  EXPECT_EQ(p.routes.at(4), (Polyline{330, 540, 310, 540, 310, 480, 150, 480, 150, 540, 130, 540}));
  EXPECT_EQ(p.routes.at(5), (Polyline{300, 480, 300, 700, 370, 700, 370, 740}));
  EXPECT_EQ(p.entries, (std::vector<MoveEntry>{group({1, 2, 3}, 0, -230), group({}, 0, -230),
                                               line(5, {0, -230}), line(4, f.route(4))}));
}

TEST(RowColPlan, ColumnInsertionBetweenNeighboursAndItsDeletion) {
  Family f(cell(0, 0), cell(1, 0), cell(0, 1));
  ASSERT_EQ(f.route(4), (Polyline{190, 110, 130, 110}));
  ASSERT_EQ(f.route(5), (Polyline{160, 110, 160, 240, 90, 240, 90, 280}));
  f.in.row = false;
  f.in.g = 190;
  f.in.objects = {2};
  f.in.partial = {4};
  ShiftPlan ins = plan_shift(f.in);
  EXPECT_EQ(ins.dx, 140);
  const Polyline detour{330, 80, 310, 80, 310, 20, 150, 20, 150, 80, 130, 80};
  EXPECT_EQ(ins.routes.at(4), detour);
  // The hung line now starts on the detour's upper run at the same x.
  EXPECT_EQ(ins.routes.at(5), (Polyline{160, 20, 160, 240, 90, 240, 90, 280}));
  EXPECT_EQ(ins.entries, (std::vector<MoveEntry>{group({2}, -140, 0), group({}, -140, 0),
                                                 line(5, f.route(5)), line(4, f.route(4))}));

  // Deleting the empty column turns it back.
  Family back(cell(0, 0), cell(2, 0), cell(0, 1));
  back.in.scene.lines.at(4).coords = detour;
  back.in.scene.lines.at(5).coords = ins.routes.at(5);
  back.in.row = false;
  back.in.sign = -1;
  back.in.g = 190;
  back.in.objects = {2};
  back.in.partial = {4};
  ShiftPlan del = plan_shift(back.in);
  EXPECT_EQ(del.routes.at(4), f.route(4));
  EXPECT_EQ(del.routes.at(5), f.route(5));
}

TEST(RowColPlan, HungLineTakenOffItsMarriageLineIsRoutedAnew) {
  // Spouses in two rows; a row inserted between them: the steps move the hung line down with
  // the marriage line's first point, off the part of the line that stayed.
  Family f(cell(0, 0), cell(1, 1), cell(1, 2));
  ASSERT_EQ(f.route(4), (Polyline{190, 310, 170, 310, 170, 80, 130, 80}));
  ASSERT_EQ(f.route(5), (Polyline{160, 80, 160, 470, 230, 470, 230, 510}));
  f.in.g = 280;
  f.in.objects = {2, 3};
  f.in.partial = {4, 5};
  ShiftPlan p = plan_shift(f.in);
  EXPECT_EQ(p.routes.at(4), (Polyline{190, 540, 170, 540, 170, 80, 130, 80}));
  EXPECT_EQ(p.routes.at(5), (Polyline{160, 80, 160, 700, 230, 700, 230, 740}));
  EXPECT_EQ(p.entries, (std::vector<MoveEntry>{group({2, 3}, 0, -230), group({}, 0, -230),
                                               line(5, {0, -230}), line(4, f.route(4)),
                                               line(5, {160, 310, 160, 700, 230, 700, 230, 740})}));
}

}  // namespace
}  // namespace vemmo
