// Tests of the geometry of line marks: the divorce cross and the double line.
#include <gtest/gtest.h>

#include <cmath>

#include "model/line_marks.h"

namespace vemmo {
namespace {

struct CrossCase {
  const char* name;
  Polyline route;
  Polyline stroke1, stroke2;
};

TEST(RikonStrokes, CrossTheMiddleOfTheLongestHorizontalSegment) {
  const CrossCase cases[] = {
      // Neighbours: the gap between the boxes is the whole line, 60 wide.
      {"straight", {330, 340, 270, 340}, {288, 328, 312, 352}, {288, 352, 312, 328}},
      // Over one box: the upper run (450 -> 290) is the longest.
      {"six points",
       {470, 310, 450, 310, 450, 250, 290, 250, 290, 310, 270, 310},
       {358, 238, 382, 262},
       {358, 262, 382, 238}},
      // Rows apart, neighbouring columns: the lower run is 40 long, so the cross is 20 wide.
      {"four points",
       {330, 310, 310, 310, 310, 540, 270, 540},
       {280, 530, 300, 550},
       {280, 550, 300, 530}},
      // Of two equally long runs the first counts.
      {"tie", {0, 0, 100, 0, 100, 50, 0, 50}, {38, -12, 62, 12}, {38, 12, 62, -12}},
      // A run dragged upright: the longest segment serves.
      {"no horizontal", {300, 100, 300, 180}, {288, 128, 312, 152}, {288, 152, 312, 128}},
      {"repeated points", {330, 340, 330, 340, 270, 340}, {288, 328, 312, 352}, {288, 352, 312, 328}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = rikon_strokes(c.route);
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)[0], c.stroke1);
    EXPECT_EQ((*s)[1], c.stroke2);
  }
  EXPECT_FALSE(rikon_strokes({300, 100, 300, 100}));
  EXPECT_FALSE(rikon_strokes({}));
}

struct ClearCase {
  const char* name;
  Polyline route;
  std::vector<Polyline> hung;
  Polyline stroke1, stroke2;
};

TEST(RikonStrokes, KeepClearOfEveryHungLine) {
  const ClearCase cases[] = {
      // Neighbours with a child hung from the middle: the cross takes the first half, at most
      // half as wide as it.
      {"hung from the middle",
       {330, 340, 270, 340},
       {{300, 340, 300, 470, 230, 470, 230, 510}},
       {307.5, 332.5, 322.5, 347.5},
       {307.5, 347.5, 322.5, 332.5}},
      // Over one box, the hung line starting near the upper run's right end.
      {"hung near an end",
       {470, 310, 450, 310, 450, 250, 290, 250, 290, 310, 270, 310},
       {{440, 250, 440, 470, 510, 470, 510, 510}},
       {353, 238, 377, 262},
       {353, 262, 377, 238}},
      // A line that crosses the segment counts as one hung from it.
      {"crossing", {0, 0, 100, 0}, {{60, -50, 60, 50}}, {18, -12, 42, 12}, {18, 12, 42, -12}},
      // Running beside it within the cross's reach.
      {"beside", {0, 0, 100, 0}, {{20, 5, 50, 5}}, {63, -12, 87, 12}, {63, 12, 87, -12}},
      {"out of reach", {0, 0, 100, 0}, {{20, 30, 50, 30}}, {38, -12, 62, 12}, {38, 12, 62, -12}},
      // The only horizontal run is covered: an upright one serves.
      {"horizontal run covered",
       {0, 0, 0, 100, 40, 100},
       {{-10, 105, 50, 105}},
       {-12, 38, 12, 62},
       {-12, 62, 12, 38}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = rikon_strokes(c.route, c.hung);
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)[0], c.stroke1);
    EXPECT_EQ((*s)[1], c.stroke2);
  }
}

struct DoubleCase {
  const char* name;
  Polyline route;
  Polyline left, right;
};

TEST(DoubleLine, FollowsEveryCornerAtTheSameDistance) {
  const DoubleCase cases[] = {
      // Straight down from the connection point: left of "down" is +x on the screen.
      {"vertical", {300, 340, 300, 510}, {301.5, 340, 301.5, 510}, {298.5, 340, 298.5, 510}},
      // Hung: down, right, down; the corners are mitred.
      {"hung",
       {300, 340, 300, 470, 370, 470, 370, 510},
       {301.5, 340, 301.5, 468.5, 371.5, 468.5, 371.5, 510},
       {298.5, 340, 298.5, 471.5, 368.5, 471.5, 368.5, 510}},
      // Box to box, child to the left: down, left, down.
      {"box to box",
       {250, 200, 250, 220, 210, 220, 210, 280},
       {251.5, 200, 251.5, 221.5, 211.5, 221.5, 211.5, 280},
       {248.5, 200, 248.5, 218.5, 208.5, 218.5, 208.5, 280}},
      // Down, across, up, across, down: the line around a child in the row above.
      {"around",
       {300, 340, 300, 470, 440, 470, 440, 240, 370, 240, 370, 280},
       {301.5, 340, 301.5, 468.5, 438.5, 468.5, 438.5, 241.5, 371.5, 241.5, 371.5, 280},
       {298.5, 340, 298.5, 471.5, 441.5, 471.5, 441.5, 238.5, 368.5, 238.5, 368.5, 280}},
      {"repeated points",
       {300, 340, 300, 340, 300, 510},
       {301.5, 340, 301.5, 510},
       {298.5, 340, 298.5, 510}},
      {"no length", {300, 340, 300, 340}, {300, 340}, {300, 340}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = double_line(c.route);
    EXPECT_EQ(d[0], c.left);
    EXPECT_EQ(d[1], c.right);
  }
}

struct SiblingCase {
  const char* name;
  Polyline route;
  std::vector<Polyline> siblings;
  std::vector<Polyline> own, shared;
};

TEST(YoshiShapes, TheDoubleLineRunsOnlyOnTheChildsOwnPart) {
  const SiblingCase cases[] = {
      {"alone", {300, 340, 300, 470, 370, 470, 370, 510}, {}, {{300, 340, 300, 470, 370, 470, 370, 510}}, {}},
      // Children on either side share the stem.
      {"stem",
       {300, 340, 300, 470, 370, 470, 370, 510},
       {{300, 340, 300, 470, 230, 470, 230, 510}},
       {{300, 470, 370, 470, 370, 510}},
       {{300, 340, 300, 470}}},
      // On the same side they share the stem and the bar up to the nearer child.
      {"stem and bar",
       {300, 340, 300, 470, 510, 470, 510, 510},
       {{300, 340, 300, 470, 370, 470, 370, 510}},
       {{370, 470, 510, 470, 510, 510}},
       {{300, 340, 300, 470, 370, 470}}},
      {"sibling drawn the other way",
       {300, 340, 300, 470, 510, 470, 510, 510},
       {{370, 510, 370, 470, 300, 470, 300, 340}},
       {{370, 470, 510, 470, 510, 510}},
       {{300, 340, 300, 470, 370, 470}}},
      // Two siblings, and a stretch in the middle only.
      {"middle",
       {0, 0, 100, 0},
       {{30, 0, 45, 0}, {40, 0, 60, 0, 60, 50}},
       {{0, 0, 30, 0}, {60, 0, 100, 0}},
       {{30, 0, 60, 0}}},
      {"parallel, apart", {0, 0, 100, 0}, {{0, 1, 100, 1}}, {{0, 0, 100, 0}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Polyline> want;
    for (const Polyline& o : c.own) {
      const auto d = double_line(o);
      want.insert(want.end(), d.begin(), d.end());
    }
    want.insert(want.end(), c.shared.begin(), c.shared.end());
    EXPECT_EQ(yoshi_shapes(c.route, c.siblings), want);
  }
}

TEST(DoubleLine, ADiagonalCornerKeepsTheDistance) {
  // A right angle turned by 45 degrees: the mitre lies gap/2 from both shifted segments.
  const auto d = double_line({0, 0, 100, 100, 200, 0}, 2);
  ASSERT_EQ(d[0].size(), 6u);
  EXPECT_DOUBLE_EQ(d[0][2], 100);
  EXPECT_NEAR(d[0][3], 100 - std::sqrt(2.0), 1e-12);
  EXPECT_DOUBLE_EQ(d[1][2], 100);
  EXPECT_NEAR(d[1][3], 100 + std::sqrt(2.0), 1e-12);
}

}  // namespace
}  // namespace vemmo
