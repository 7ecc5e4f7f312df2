// Where a box's date column starts: today's place unless the relationship above reaches it.
#include <gtest/gtest.h>

#include "objects/box_layout.h"

namespace vemmo {
namespace {

TEST(BoxLayout, ShownRowsStopAtTheLastRowWithSomethingInIt) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0},
      {" ", 0},
      {"被\n相\n続\n人", 4},
      {"長\n男\n\u3000", 2},
      {"\u3000\n長", 2},
      {"ＣＡ\nＤＢ\nＥ\u3000", 3},
      {"\n\n", 0},
  };
  for (const auto& [form, rows] : cases) EXPECT_EQ(shown_rows(form), rows) << form;
}

TEST(BoxLayout, DatesStartBelowARelationshipThatReachesThem) {
  struct Case {
    const char* what;
    double top, bottom;
    int date_size;
    std::size_t date_rows;
    bool four;
    int zoku_size;
    std::size_t zoku_rows;
    double expected;
  };
  // Default sizes: rows of 13 pixels; the relationship's rows start at top + 3.
  const Case cases[] = {
      {"two rows above an eight-part date", 50, 200, 10, 8, false, 10, 2, 93},
      {"three rows end at 92, one above the date", 50, 200, 10, 8, false, 10, 3, 93},
      {"four rows end at 105: the date starts 3 below", 50, 200, 10, 8, false, 10, 4, 108},
      {"four rows above a short date", 50, 200, 10, 4, false, 10, 4, 145},
      {"no relationship shown", 50, 200, 10, 11, false, 10, 0, 54},
      {"one row above an eleven-part date", 50, 200, 10, 11, false, 10, 1, 69},
      {"a four-digit group takes a row more", 50, 200, 10, 4, true, 10, 4, 132},
      {"a four-digit group reached", 50, 200, 10, 7, true, 10, 4, 108},
      {"12 pt relationship touching 8 pt dates", 50, 200, 8, 8, false, 12, 4, 117},
      {"12 pt relationship over 8 pt dates", 50, 200, 8, 8, false, 12, 5, 136},
      {"a box of the second row", 280, 430, 10, 8, false, 10, 4, 338},
  };
  for (const Case& c : cases)
    EXPECT_EQ(date_top(c.top, c.bottom, c.date_size, c.date_rows, c.four, c.zoku_size, c.zoku_rows),
              c.expected)
        << c.what;
}

}  // namespace
}  // namespace vemmo
