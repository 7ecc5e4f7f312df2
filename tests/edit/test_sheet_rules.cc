// The checks of moving everything and the sizing of the sheet.
#include <gtest/gtest.h>

#include "edit/sheet_rules.h"

namespace vemmo {
namespace {

TEST(MovAllError, TheLastFailingCheckGivesTheMessage) {
  const Bounds drawing{49, 49, 271, 431};  // a box at column 1, row 0 and one below, outlines
  struct Case {
    double dx, dy;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, ""},
      {140, 230, ""},
      {-140, 0, "左右移動が範囲外です"},         // 49 - 140 < 0
      {0, -230, "上下移動が範囲外です"},         // above the sheet
      {-140, -230, "上下移動が範囲外です"},      // both: the later check speaks
      {140 * 13, 0, "左右移動が範囲外です"},     // beyond xmax
      {-140, 230 * 7, "上下移動が範囲外です"},   // left and bottom: the last one
      {140 * 13, -230, "左右移動が範囲外です"},  // top and right: the right comes later
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    EXPECT_EQ(mov_all_error(drawing, c.dx, c.dy, 2000, 2000), c.message);
  }
  // Exactly at the sheet's edges is allowed.
  EXPECT_EQ(mov_all_error({49, 230, 271, 431}, 0, -230, 2000, 2000), "");
  EXPECT_EQ(mov_all_error({0, 0, 2000, 2000}, 0, 0, 2000, 2000), "");
  // A drawing already in the margin (a memo at y = 20) checks only the sides it moves toward.
  const Bounds high{49, 20, 271, 431};
  EXPECT_EQ(mov_all_error(high, 140, 0, 2000, 2000), "");
  EXPECT_EQ(mov_all_error(high, 0, 230, 2000, 2000), "");
  EXPECT_EQ(mov_all_error(high, 0, -230, 2000, 2000), "上下移動が範囲外です");
}

TEST(NewSheetSize, RaisesToTheMinimumAndAroundTheDrawing) {
  using Size = std::optional<std::pair<double, double>>;
  const std::optional<Bounds> none;
  struct Case {
    double w, h, xmax, ymax;
    std::optional<Bounds> drawing;
    Size size;
  };
  const Case cases[] = {
      {0, 0, 2000, 2000, none, std::nullopt},           // both empty
      {2000, 2000, 2000, 2000, none, std::nullopt},     // the same size
      {2000, 0, 2000, 2000, none, std::nullopt},        // one empty, other equal
      {3000, 0, 2000, 2000, none, Size{{3000, 2000}}},  // the height stays
      {0, 1500, 2000, 2000, none, Size{{2000, 1500}}},  // the width stays
      {1000, 1000, 2000, 2000, Bounds{49, 49, 1234, 431}, Size{{1300, 1000}}},
      {1000, 1000, 2000, 2000, Bounds{49, 49, 1200, 1500}, Size{{1200, 1500}}},  // multiples
      {1000, 1000, 2000, 2000, Bounds{49, 49, 1201, 1001}, Size{{1300, 1100}}},
      {5000, 4000, 2000, 2000, Bounds{49, 49, 1201, 1001}, Size{{5000, 4000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(new_sheet_size(c.w, c.h, c.xmax, c.ymax, c.drawing), c.size);
  }
}

}  // namespace
}  // namespace vemmo
