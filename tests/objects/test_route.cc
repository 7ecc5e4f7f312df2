// Tests of the connection-line route geometry: lattice routes, simplification and re-routing.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/route.h"

namespace vemmo {

// Lets gtest print a Reroute in failure messages as {absid, before -> after}. It must live in
// namespace vemmo so that argument-dependent lookup finds it.
void PrintTo(const Reroute& r, std::ostream* os) {
  *os << "{" << r.absid << ", " << ::testing::PrintToString(r.before) << " -> "
      << ::testing::PrintToString(r.after) << "}";
}

namespace {

// Every box end in these tests carries absid 1, and every point end, made by point below, carries
// absid 2.
LineTarget box(Rect r) {
  return LineTarget::box(1, r);
}
// A point picked on a marriage line, used as the upper end of a parent-child line hung from it.
LineTarget point(double x, double y) {
  return LineTarget::line(2, {x, y});
}

// Boxes on the default lattice: column c, row r.
Rect cell(int c, int r) {
  // The lattice constants follow from the expected cells: xmargin 50, xttl 140, xsize 80, ymargin
  // 50, yttl 230, ysize 150. So cell(3, 2) has left 50 + 3*140 = 470 and top 50 + 2*230 = 510.
  const double left = xmargin + c * xttl, top = ymargin + r * yttl;
  return {left, top, left + xsize, top + ysize};
}

// The six-point marriage line from the box in column 3 to the box in column 1 of row 1.
const Polyline kOverOne{470, 310, 450, 310, 450, 250, 290, 250, 290, 310, 270, 310};

// Fails if fn returns normally, and requires the invalid_argument text to match exactly. Any other
// exception type escapes, and gtest reports it as a failure.
template <typename Fn>
void expect_invalid(Fn fn, const std::string& message) {
  try {
    fn();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(e.what(), message);
  }
}

TEST(Lattice, CellsAndPitches) {
  // Columns are 140 apart and boxes 80 wide, so neighbouring boxes in a row leave a 60-wide gap,
  // from 270 to 330 in row 1.
  EXPECT_EQ(cell(1, 1), (Rect{190, 280, 270, 430}));
  EXPECT_EQ(cell(3, 2), (Rect{470, 510, 550, 660}));
}

// kind is "fuhu" (marriage) or "oyako" (parent-child). fst and snd are the two ends in the order
// they were picked, and want is the expected route as a flat list of x, y pairs.
struct RouteCase {
  const char* name;
  const char* kind;
  LineTarget fst, snd;
  Polyline want;
};

TEST(CalcLineCoords, Routes) {
  // Marriage lines run from the left side of the right-hand box to the right side of the left-hand
  // box at y 340, whatever the pick order. When boxes lie between them, the line steps out 20,
  // rises to 30 above the row top (250) and drops back beside the left box.
  const RouteCase cases[] = {
      // Marriage lines.
      {"neighbours in a row",
       "fuhu",
       box({330, 280, 410, 430}),
       box({190, 280, 270, 430}),
       {330, 340, 270, 340}},
      {"neighbours in a row, left picked first",
       "fuhu",
       box(cell(1, 1)),
       box(cell(2, 1)),
       {330, 340, 270, 340}},
      {"one empty column between", "fuhu", box({470, 280, 550, 430}), box({190, 280, 270, 430}),
       kOverOne},
      {"two empty columns between",
       "fuhu",
       box(cell(1, 1)),
       box(cell(4, 1)),
       {610, 310, 590, 310, 590, 250, 290, 250, 290, 310, 270, 310}},
      {"right one lower, neighbouring columns",
       "fuhu",
       box(cell(2, 2)),
       box(cell(1, 1)),
       {330, 540, 310, 540, 310, 310, 270, 310}},
      {"right one higher, neighbouring columns",
       "fuhu",
       box(cell(1, 2)),
       box(cell(2, 1)),
       {330, 310, 310, 310, 310, 540, 270, 540}},
      {"different rows, farther apart",
       "fuhu",
       box(cell(3, 2)),
       box(cell(1, 1)),
       {470, 540, 450, 540, 450, 250, 290, 250, 290, 310, 270, 310}},
      {"same column, lower first",
       "fuhu",
       box(cell(1, 2)),
       box(cell(1, 1)),
       {190, 540, 170, 540, 170, 250, 290, 250, 290, 310, 270, 310}},
      {"same column, upper first",
       "fuhu",
       box(cell(1, 1)),
       box(cell(1, 2)),
       {190, 310, 170, 310, 170, 480, 290, 480, 290, 540, 270, 540}},
      // Parent-child lines between boxes.
      {"parent straight above",
       "oyako",
       box({190, 50, 270, 200}),
       box({190, 280, 270, 430}),
       {250, 200, 250, 220, 210, 220, 210, 280}},
      {"parent right of child, next row",
       "oyako",
       box(cell(2, 0)),
       box(cell(1, 1)),
       {350, 200, 350, 220, 250, 220, 250, 280}},
      {"parent left of child, next row",
       "oyako",
       box(cell(1, 0)),
       box(cell(2, 1)),
       {250, 200, 250, 220, 350, 220, 350, 280}},
      {"parent right of child, two rows down",
       "oyako",
       box(cell(2, 0)),
       box(cell(1, 2)),
       {350, 200, 350, 220, 290, 220, 290, 490, 250, 490, 250, 510}},
      {"parent left of child, two rows down",
       "oyako",
       box(cell(1, 0)),
       box(cell(2, 2)),
       {250, 200, 250, 220, 310, 220, 310, 490, 350, 490, 350, 510}},
      {"child above parent",
       "oyako",
       box(cell(1, 1)),
       box(cell(1, 0)),
       {250, 430, 250, 450, 170, 450, 170, 30, 210, 30, 210, 50}},
      // Parent-child lines hung from a marriage line.
      {"child in the next row",
       "oyako",
       point(300, 340),
       box({330, 510, 410, 660}),
       {300, 340, 300, 470, 370, 470, 370, 510}},
      {"child in the next row, box picked first",
       "oyako",
       box(cell(2, 2)),
       point(300, 340),
       {300, 340, 300, 470, 370, 470, 370, 510}},
      {"child exactly below", "oyako", point(230, 340), box(cell(1, 2)), {230, 340, 230, 510}},
      {"child two rows down",
       "oyako",
       point(300, 340),
       box(cell(2, 3)),
       {300, 340, 300, 700, 370, 700, 370, 740}},
      {"child in the same row, left of the point",
       "oyako",
       point(300, 340),
       box(cell(1, 1)),
       {300, 340, 300, 240, 230, 240, 230, 280}},
      {"child in the same row, right of the point",
       "oyako",
       point(300, 340),
       box(cell(3, 1)),
       {300, 340, 300, 470, 440, 470, 440, 240, 510, 240, 510, 280}},
      {"point in the top margin",
       "oyako",
       point(160, 30),
       box(cell(1, 1)),
       {160, 30, 160, 240, 230, 240, 230, 280}},
      // r = ysize: the bottom edge of row 1 counts as the gap below it, so the line runs down
      // to the gap below row 2.
      {"point exactly on a row's bottom edge",
       "oyako",
       point(300, 430),
       box(cell(1, 3)),
       {300, 430, 300, 700, 230, 700, 230, 740}},
      {"point in the gap below a row",
       "oyako",
       point(300, 230),
       box(cell(2, 2)),
       {300, 230, 300, 470, 370, 470, 370, 510}},
  };
  // SCOPED_TRACE puts the case name on any failure, since all cases share one assertion.
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared point for point, so an extra collinear point in the result would also fail.
    EXPECT_EQ(calclinecoords(c.kind, c.fst, c.snd), c.want);
  }
}

// A marriage line needs two box ends and a parent-child line needs a box for the child; any other
// kind string is rejected by name.
TEST(CalcLineCoords, RejectsEndsThatDoNotFitTheKind) {
  expect_invalid([] { calclinecoords("fuhu", point(300, 340), box(cell(1, 1))); },
                 "a marriage line joins two boxes");
  expect_invalid([] { calclinecoords("oyako", point(300, 340), point(300, 340)); },
                 "a parent-child line needs a child box");
  expect_invalid([] { calclinecoords("kon", box(cell(1, 1)), box(cell(2, 1))); },
                 "unknown line kind \"kon\"");
}

// The kind comes from how the target was built, with line ends 0 and box ends 1.
TEST(LineTargetTest, KindFollowsGeometry) {
  EXPECT_EQ(LineTarget::line(4, {300, 340}).kind(), LineOBJ);
  EXPECT_EQ(LineTarget::box(5, cell(0, 0)).kind(), KukeiOBJ);
  EXPECT_EQ(LineOBJ, 0);
  EXPECT_EQ(KukeiOBJ, 1);
}

// check_coords drops middle points that lie on a straight run and points that repeat their
// neighbour. A route of two points is kept even when it is slanted.
TEST(CheckCoords, KeepsOnlyCorners) {
  const struct {
    const char* name;
    Polyline in, want;
  } cases[] = {
      {"empty", {}, {}},
      {"two points, even slanted", {0, 0, 5, 5}, {0, 0, 5, 5}},
      {"corners only",
       {250, 200, 250, 220, 210, 220, 210, 280},
       {250, 200, 250, 220, 210, 220, 210, 280}},
      {"collinear vertical segments merge",
       {300, 340, 300, 470, 300, 700, 370, 700, 370, 740},
       {300, 340, 300, 700, 370, 700, 370, 740}},
      {"collinear horizontal segments merge",
       {0, 0, 0, 10, 5, 10, 9, 10, 9, 20},
       {0, 0, 0, 10, 9, 10, 9, 20}},
      {"zero-length jog", {230, 340, 230, 470, 230, 470, 230, 510}, {230, 340, 230, 510}},
      {"down and back up",
       {300, 340, 300, 470, 300, 470, 300, 240, 230, 240, 230, 280},
       {300, 340, 300, 240, 230, 240, 230, 280}},
      {"zero-length last segment", {0, 0, 0, 10, 5, 10, 5, 10}, {0, 0, 0, 10, 5, 10}},
      {"zero-length first segment", {0, 0, 0, 0, 0, 10, 5, 10}, {0, 0, 0, 10, 5, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check_coords(c.in), c.want);
  }
  // An odd count of numbers cannot be split into x, y pairs.
  expect_invalid([] { check_coords({1, 2, 3}); }, "a route is a flat list of x, y pairs");
}

// Only the first and last pairs are returned; middle points are ignored. Two numbers make a single
// point, which is too few.
TEST(RouteHelpers, BothEnds) {
  EXPECT_EQ(get_linecoords_both_ends({330, 340, 300, 340, 270, 340}),
            (std::array<Point, 2>{Point{330, 340}, Point{270, 340}}));
  expect_invalid([] { get_linecoords_both_ends({1, 2}); }, "a route needs at least two points");
}

// A point counts only when it lies on a horizontal or vertical segment between its ends, ends
// included; slanted segments never match.
TEST(RouteHelpers, IsOnLine) {
  const struct {
    const char* name;
    Point p;
    Polyline route;
    bool want;
  } cases[] = {
      {"first point", {470, 310}, kOverOne, true},
      {"last point", {270, 310}, kOverOne, true},
      {"on the upper run", {440, 250}, kOverOne, true},
      {"on a vertical segment", {450, 280}, kOverOne, true},
      {"beyond a vertical segment", {450, 240}, kOverOne, false},
      {"below the upper run", {300, 251}, kOverOne, false},
      {"under the gap of the last segment's end", {300, 310}, kOverOne, false},
      {"slanted segments are ignored", {5, 5}, {0, 0, 10, 10}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_on_line(c.p, c.route), c.want);
  }
}

// Returns the height of the route at x, taken from the first segment in stored order that covers
// it. A vertical segment at that x gives its first point's y, and no covering segment gives
// nullopt.
TEST(RouteHelpers, YCoordOnline) {
  const struct {
    const char* name;
    double x;
    Polyline route;
    std::optional<double> want;
  } cases[] = {
      {"upper run", 440, kOverOne, 250},
      {"first segment", 460, kOverOne, 310},
      {"shared end: the first segment decides", 450, kOverOne, 310},
      {"corner of the upper run", 290, kOverOne, 250},
      {"last segment", 280, kOverOne, 310},
      {"beyond the route", 500, kOverOne, std::nullopt},
      {"vertical segment gives its first point", 10, {10, 0, 10, 50, 30, 50}, 0},
      {"slanted segments are ignored", 5, {0, 0, 10, 10}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(get_ycoord_online(c.x, c.route), c.want);
  }
}

// The connection point is where hung parent-child lines start. On a straight line it is the middle
// of the gap, (330 + 270) / 2 = 300. Over a box it is the middle of the gap beside the right-hand
// box, (410 + 470) / 2 = 440, taken on the upper run.
TEST(RouteHelpers, FuhulineCpoint) {
  const struct {
    const char* name;
    Polyline route;
    Point want;
  } cases[] = {
      {"straight, middle of the gap", {330, 340, 270, 340}, {300, 340}},
      {"straight, dragged down", {330, 360, 270, 360}, {300, 360}},
      {"over one box: gap right of it, upper run", kOverOne, {440, 250}},
      {"neighbouring columns, different rows",
       {330, 540, 310, 540, 310, 310, 270, 310},
       {300, 310}},
      // One column: the corner above the second box's right side.
      {"same column, lower first",
       {190, 540, 170, 540, 170, 250, 290, 250, 290, 310, 270, 310},
       {290, 250}},
      {"same column, upper first",
       {190, 310, 170, 310, 170, 480, 290, 480, 290, 540, 270, 540},
       {290, 480}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Point got = get_fuhuline_cpoint(c.route);
    EXPECT_EQ(got, c.want);
    // The chosen point must lie on the route itself, or lines hung from it would start off the
    // line.
    EXPECT_TRUE(is_on_line(got, c.route));
  }
}

// Going by the cases, x snaps to the middle of a column gap, with a box's left edge starting the
// next gap. Any x from 190 up to 329 gives 300, midway between 270 and 330, while 189.9 and 50
// give 160.
TEST(RouteHelpers, LineclickPoint) {
  const struct {
    double cx, cy;
    Point want;
  } cases[] = {
      {175, 113, {160, 110}}, {190, 113.5, {300, 120}}, {329, 114, {300, 120}},
      {50, 110, {160, 110}},  {189.9, 117, {160, 120}}, {331, 340, {440, 340}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cx << ", " << c.cy);
    EXPECT_EQ(lineclick_point(c.cx, c.cy), c.want);
  }
}

// Looks for the segment within 3 of the point. It returns 'x' with the segment index for a
// vertical segment, which moves sideways, and 'y' for a horizontal one. On kOverOne, segment 3 is
// the vertical at x 290 and segment 2 the upper run at y 250.
TEST(SegmentDrag, FindsTheSegmentWithinThree) {
  const struct {
    const char* name;
    double x, y;
    std::optional<MovTarget> want;
  } cases[] = {
      {"vertical, 3 beside", 293, 280, MovTarget{'x', 3}},
      {"vertical, 4 beside", 294, 280, std::nullopt},
      {"horizontal, 3 above", 400, 247, MovTarget{'y', 2}},
      {"corner: the first segment wins", 450, 310, MovTarget{'y', 0}},
      {"beyond a corner", 460, 200, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_movtarget(kOverOne, c.x, c.y), c.want);
  }
}

// Both points of the chosen segment move to the pointer coordinate, floored to a multiple of 5, so
// 363 gives 360, 123 gives 120 and 127 gives 125. The other pointer coordinate passes through
// unchanged.
TEST(SegmentDrag, MovesOneSegmentSnappedToFive) {
  const struct {
    const char* name;
    Polyline keep;
    MovTarget target;
    double evx, evy;
    SegmentDrag want;
  } cases[] = {
      {"horizontal down",
       {330, 340, 270, 340},
       {'y', 0},
       301,
       363,
       {{330, 360, 270, 360}, 301, 360}},
      {"vertical to 123",
       kOverOne,
       {'x', 3},
       123,
       281,
       {{470, 310, 450, 310, 450, 250, 120, 250, 120, 310, 270, 310}, 120, 281}},
      {"vertical to 127",
       kOverOne,
       {'x', 3},
       127,
       281,
       {{470, 310, 450, 310, 450, 250, 125, 250, 125, 310, 270, 310}, 125, 281}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SegmentDrag got = drag_segment(c.keep, c.target, c.evx, c.evy);
    EXPECT_EQ(got.coords, c.want.coords);
    EXPECT_EQ(got.evx, c.want.evx);
    EXPECT_EQ(got.evy, c.want.evy);
  }
  // kOverOne has six points, so its segments are numbered 0 to 4.
  expect_invalid([] { drag_segment(kOverOne, {'x', 5}, 0, 0); }, "the route has no segment 5");
}

// A couple in row 1 (husband 1 in column 1, wife 2 in column 2) joined by the straight line 10,
// with two children hung from its connection point: 11 to box 3 (column 2, row 2), picked line
// first, and 12 to box 4 (column 1, row 2), picked box first.
RouteScene family() {
  RouteScene s;
  s.boxes = {{1, cell(1, 1)}, {2, cell(2, 1)}, {3, cell(2, 2)}, {4, cell(1, 2)}};
  s.lines[10] = {"fuhu", {2, 1}, {11, 12}, {330, 340, 270, 340}};
  s.lines[11] = {"oyako", {10, 3}, {}, {300, 340, 300, 470, 370, 470, 370, 510}};
  s.lines[12] = {"oyako", {4, 10}, {}, {300, 340, 300, 470, 230, 470, 230, 510}};
  return s;
}

TEST(WithlinesOfBox, SpouseMovedOneColumnRightGathersHungLines) {
  RouteScene s = family();
  s.boxes[2] = cell(3, 1);
  const std::vector<Reroute> want{
      {10, {330, 340, 270, 340}, kOverOne},
      {11, {300, 340, 300, 470, 370, 470, 370, 510}, {440, 250, 440, 470, 370, 470, 370, 510}},
      {12, {300, 340, 300, 470, 230, 470, 230, 510}, {440, 250, 440, 470, 230, 470, 230, 510}},
  };
  EXPECT_EQ(withlines_of_box(s, 2, {10}), want);
}

// When the child box moves, the hung line's start is kept if it lies on the marriage line, even
// when it is stored as the last point. Otherwise the start goes to the connection point (440,
// 250).
TEST(WithlinesOfBox, MovedChildOfHungLine) {
  // Couple 1 and 2 over one empty column; the child's line was picked at (300, 250).
  const struct {
    const char* name;
    Polyline hung, want;
  } cases[] = {
      {"start on the line is kept",
       {300, 250, 300, 470, 230, 470, 230, 510},
       {300, 250, 300, 470, 370, 470, 370, 510}},
      {"start stored last is kept",
       {230, 510, 230, 470, 300, 470, 300, 250},
       {300, 250, 300, 470, 370, 470, 370, 510}},
      {"start off the line goes to the connection point",
       {300, 260, 300, 470, 230, 470, 230, 510},
       {440, 250, 440, 470, 370, 470, 370, 510}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RouteScene s;
    s.boxes = {{1, cell(1, 1)}, {2, cell(3, 1)}, {3, cell(2, 2)}};  // 3 moved from column 1
    s.lines[10] = {"fuhu", {1, 2}, {11}, kOverOne};
    s.lines[11] = {"oyako", {3, 10}, {}, c.hung};
    // The child end is redrawn for box 3's new place, dropping to its top 510 at x 370, the middle
    // of column 2.
    EXPECT_EQ(withlines_of_box(s, 3, {11}), (std::vector<Reroute>{{11, c.hung, c.want}}));
  }
}

// A line between two boxes is redrawn from the new positions, giving the same routes as the
// calclinecoords cases for those cells.
TEST(WithlinesOfBox, ParentChildBetweenBoxes) {
  const Polyline before{250, 200, 250, 220, 210, 220, 210, 280};
  const struct {
    const char* name;
    std::int64_t moved;
    Rect to;
    Polyline want;
  } cases[] = {
      {"child moved right", 2, cell(2, 1), {250, 200, 250, 220, 350, 220, 350, 280}},
      {"parent moved right", 1, cell(2, 0), {350, 200, 350, 220, 250, 220, 250, 280}},
      {"child moved two rows down",
       2,
       cell(1, 2),
       {250, 200, 250, 220, 170, 220, 170, 490, 210, 490, 210, 510}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RouteScene s;
    s.boxes = {{1, cell(1, 0)}, {2, cell(1, 1)}};
    s.boxes[c.moved] = c.to;
    s.lines[5] = {"oyako", {1, 2}, {}, before};
    EXPECT_EQ(withlines_of_box(s, c.moved, {5}), (std::vector<Reroute>{{5, before, c.want}}));
  }
}

TEST(WithlinesOfBox, LineReroutedTwiceIsListedOnceWithItsFirstRoute) {
  // Wife 2 is also the child of a line hung from her own marriage line.
  RouteScene s;
  s.boxes = {{1, cell(1, 1)}, {2, cell(3, 1)}};
  const Polyline hung{300, 340, 300, 240, 370, 240, 370, 280};
  s.lines[10] = {"fuhu", {1, 2}, {11}, {330, 340, 270, 340}};
  s.lines[11] = {"oyako", {10, 2}, {}, hung};
  const std::vector<Reroute> want{
      {10, {330, 340, 270, 340}, kOverOne},
      {11, hung, {440, 250, 440, 240, 510, 240, 510, 280}},
  };
  EXPECT_EQ(withlines_of_box(s, 2, {10, 11}), want);
}

// Moving box 2 under box 1 gives the same-column marriage route. The hung line then starts from
// that route's connection point (290, 250) and keeps its drop to the child.
TEST(WithlinesOfBox, SpouseMovedIntoTheSameColumn) {
  RouteScene s;
  s.boxes = {{1, cell(1, 1)}, {2, cell(1, 2)}, {3, cell(2, 3)}};  // 2 came from column 2
  const Polyline old_couple{330, 540, 310, 540, 310, 310, 270, 310};
  const Polyline old_hung{300, 310, 300, 700, 370, 700, 370, 740};
  s.lines[10] = {"fuhu", {2, 1}, {11}, old_couple};
  s.lines[11] = {"oyako", {10, 3}, {}, old_hung};
  const Polyline couple{190, 540, 170, 540, 170, 250, 290, 250, 290, 310, 270, 310};
  // The hung line drops from the corner above the upper box's right side, beside both boxes.
  const Polyline hung{290, 250, 290, 700, 370, 700, 370, 740};
  const std::vector<Reroute> want{{10, old_couple, couple}, {11, old_hung, hung}};
  EXPECT_EQ(withlines_of_box(s, 2, {10}), want);

  // The chosen point is on the line: dragging the line elsewhere leaves the hung line alone.
  s.lines[10].coords = {190, 540, 165, 540, 165, 250, 290, 250, 290, 310, 270, 310};
  s.lines[11].coords = hung;
  EXPECT_TRUE(withlines_of_line(s, 10).empty());
}

// An unknown box or line id throws out_of_range naming the missing absid, whether it is the moved
// box or a listed line.
TEST(WithlinesOfBox, MissingObjectsAreReported) {
  const RouteScene s = family();
  const struct {
    std::int64_t box;
    std::vector<std::int64_t> lineids;
    std::string message;
  } cases[] = {
      {1, {99}, "no box or line with absid 99"},
      {98, {10}, "no box or line with absid 98"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      withlines_of_box(s, c.box, c.lineids);
      ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// After the marriage line itself is dragged, each hung line gets the new connection point as its
// start. A start that is no longer on the line jumps there, and a route stored child end first is
// turned round to start from the line. If no start changes height, nothing is returned.
TEST(WithlinesOfLine, RehangsHungLines) {
  const Polyline h11{300, 340, 300, 470, 370, 470, 370, 510};
  const Polyline h12{300, 340, 300, 470, 230, 470, 230, 510};
  const struct {
    const char* name;
    Polyline couple, hung11;
    std::vector<Reroute> want;
  } cases[] = {
      {"dragged 20 down: starts move 20 down",
       {330, 360, 270, 360},
       h11,
       {{11, h11, {300, 360, 300, 470, 370, 470, 370, 510}},
        {12, h12, {300, 360, 300, 470, 230, 470, 230, 510}}}},
      {"a start beyond the line jumps to the connection point",
       {330, 360, 270, 360},
       {440, 340, 440, 470, 370, 470, 370, 510},
       {{11, {440, 340, 440, 470, 370, 470, 370, 510}, {300, 360, 300, 470, 370, 470, 370, 510}},
        {12, h12, {300, 360, 300, 470, 230, 470, 230, 510}}}},
      {"a route stored child end first",
       {330, 360, 270, 360},
       {370, 510, 370, 470, 300, 470, 300, 340},
       {{11, {370, 510, 370, 470, 300, 470, 300, 340}, {300, 360, 300, 470, 370, 470, 370, 510}},
        {12, h12, {300, 360, 300, 470, 230, 470, 230, 510}}}},
      {"no start changes height", {330, 340, 270, 340}, h11, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RouteScene s = family();
    s.lines[10].coords = c.couple;
    s.lines[11].coords = c.hung11;
    EXPECT_EQ(withlines_of_line(s, 10), c.want);
  }
}

// The upper run still spans 300 to 450 at y 250, so the hung start (440, 250) stays on the line
// and nothing is rerouted.
TEST(WithlinesOfLine, SidewaysDragKeepingHeightsChangesNothing) {
  RouteScene s;
  s.boxes = {{1, cell(1, 1)}, {2, cell(3, 1)}, {3, cell(2, 2)}};
  s.lines[10] = {
      "fuhu", {1, 2}, {11}, {470, 310, 450, 310, 450, 250, 300, 250, 300, 310, 270, 310}};
  s.lines[11] = {"oyako", {10, 3}, {}, {440, 250, 440, 470, 370, 470, 370, 510}};
  EXPECT_TRUE(withlines_of_line(s, 10).empty());
  // With no hung lines left, moving the line alone still yields no reroutes.
  s.lines[10].lineids.clear();
  s.lines.erase(11);
  EXPECT_TRUE(withlines_of_line(s, 10).empty());
}

}  // namespace
}  // namespace vemmo
