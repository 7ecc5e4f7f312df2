// Box style record: initial values, the looks result mapping and the nested-list shape.
#include <gtest/gtest.h>

#include "model/box_style.h"

namespace vemmo {
namespace {

// Wraps a brace list of values in a list Value, so nested record shapes can be written inline;
// v({}) gives the empty list.
Value v(std::initializer_list<Value> items) {
  return List{std::vector<Value>(items)};
}

TEST(BoxStyle, InitialRecordHasItsExactShape) {
  Value expected =
      v({v({10, 0, 0}), v({12, 0, 0}), v({10, 0, 0}), v({10, 0, 0}), v({8, 0, 0}), v({v({}), 1}),
         v({"black", "black", "black", "black", "black", "black", "#E4E4E4"}),
         v({0, 1, v({}), "black"})});
  // Checked both ways, so writing and reading the record agree on every position.
  EXPECT_EQ(to_value(box_init_style()), expected);
  EXPECT_EQ(box_style_from_value(expected), box_init_style());
}

TEST(BoxStyle, LooksResultRegroupsTheColours) {
  BoxLooksResult r;
  const char* colors[] = {"c0", "c1", "c2", "c3", "c4"};
  // For i = 3 this gives size 4, flags 1 and 0, which is what the regrouped texts[3] must hold.
  for (int i = 0; i < 5; ++i) r.texts[i] = LooksText{i + 1, i % 2, 1 - i % 2, colors[i]};
  r.dashptn = {3, 5};
  r.outlinewidth = 4;
  r.outline_color = "co";
  r.bg_color = "cb";
  r.diagline = both_diag;
  r.diagwidth = 2;
  r.diagptrn = {1, 2};
  r.diagcolor = "cd";
  BoxStyleRecord rec = style_record_from_looks(r);
  // The five text colours come first, then the outline and the background; the diagonal colour
  // stays outside this array in diagcolor.
  EXPECT_EQ(rec.colors, (std::array<std::string, 7>{"c0", "c1", "c2", "c3", "c4", "co", "cb"}));
  EXPECT_EQ(rec.texts[3], (TextStyle{4, 1, 0}));
  EXPECT_EQ(rec.dashptn, (std::vector<int>{3, 5}));
  EXPECT_EQ(rec.outlinewidth, 4);
  EXPECT_EQ(rec.diagline, both_diag);
  EXPECT_EQ(rec.diagptrn, (std::vector<int>{1, 2}));
  EXPECT_EQ(rec.diagcolor, "cd");
  EXPECT_EQ(box_style_from_value(to_value(rec)), rec);
}

TEST(BoxStyle, WrongShapesAreRefused) {
  // Neither a number nor a string is a list, and the empty list and a list holding one triple are
  // too short for the eight entries.
  for (const Value& bad : {Value(1), v({}), v({v({10, 0, 0})}), Value("x")})
    EXPECT_THROW(box_style_from_value(bad), std::invalid_argument);
}

}  // namespace
}  // namespace vemmo
