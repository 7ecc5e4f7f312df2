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
