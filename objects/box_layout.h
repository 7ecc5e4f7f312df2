// Where the date columns of a person box start: pure arithmetic, shared by drawing and tests.
#pragma once

#include <cstddef>
#include <string>

namespace vemmo {

// The rows of a vertical form (line feeds between rows) up to its last one that shows
// something: blank rows (spaces, ideographic spaces) at the end take no place on the sheet.
std::size_t shown_rows(const std::string& form);

// The top (anchor "n") of a date column of date_rows elements in a box from box_top to
// box_bottom: it ends fntsp above the bottom edge, a column holding a four-character group one
// row higher. When the relationship column above it (zoku_rows shown rows from box_top + 3)
// would reach that first row, the dates start fntsp below the relationship's last row instead,
// and may then run past the bottom edge. Without a collision the place is exactly as before.
double date_top(double box_top, double box_bottom, int date_size, std::size_t date_rows,
                bool four_char_group, int zoku_size, std::size_t zoku_rows);

}  // namespace vemmo
