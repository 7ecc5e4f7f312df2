// Where the date columns of a person box start.
#include "objects/box_layout.h"

#include <algorithm>

#include "model/font_desc.h"
#include "text/unicode.h"

namespace vemmo {

// For example, "A\n \n" gives 1: the first line feed sets rows to 1, and the blank second row
// never raises it. Text that is not valid UTF-8 counts as one row unless it is empty.
std::size_t shown_rows(const std::string& form) {
  std::size_t rows = 0, row = 0;
  bool shown = false;
  const auto u = unicode::decode_utf8(form);
  if (!u) return form.empty() ? 0 : 1;
  for (char32_t c : *u) {
    if (c == U'\n') {
      if (shown) rows = row + 1;
      ++row;
      shown = false;
    } else if (c != U' ' && c != U'\t' && c != U'\r' && c != U'\u3000') {
      shown = true;
    }
  }
  if (shown) rows = row + 1;
  return rows;
}

double date_top(double box_top, double box_bottom, int date_size, std::size_t date_rows,
                bool four_char_group, int zoku_size, std::size_t zoku_rows) {
  const int fn = px(date_size);
  const double count = static_cast<double>(date_rows);
  // A four-character group takes one extra row because each such row is drawn as two rows of two.
  // For instance, 2 rows at pixel height fn start at bottom − (3·fn + fntsp).
  const double top =
      four_char_group ? box_bottom - (fn * (count + 1) + fntsp) : box_bottom - (fn * count + fntsp);
  // With no dates or no relationship rows there is nothing to collide with.
  if (date_rows == 0 || zoku_rows == 0) return top;
  const double zoku_end = box_top + fntsp + static_cast<double>(zoku_rows) * px(zoku_size);
  // The dates move only when the relationship's last row reaches past the computed top.
  if (zoku_end <= top) return top;
  return zoku_end + fntsp;
}

}  // namespace vemmo
