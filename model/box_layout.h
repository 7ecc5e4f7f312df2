// Where the texts of a person box stand, and the sizes they are drawn at so that they stay in
// the box: pure arithmetic, shared by drawing, the box dialog, the checker and tests.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace vemmo {

struct Vemmo;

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

// The texts drawn inside the box; the address stands in the gap beside it and is not fitted.
enum class BoxField { kZoku, kName, kBirth, kDie };
inline constexpr std::size_t kBoxFields = 4;

// Point sizes of the four texts, in BoxField order.
using BoxSizes = std::array<int, kBoxFields>;

// Nothing is made smaller than this to fit.
inline constexpr int kSmallestFitPt = 6;

struct BoxFit {
  BoxSizes chosen{};  // as the document holds them
  BoxSizes drawn{};   // what the box is drawn at
  // The texts still outside the box or on another text at the sizes drawn; empty when the box
  // fits.
  std::vector<BoxField> overflowing;
  bool fits() const { return overflowing.empty(); }
  bool shrunk() const { return drawn != chosen; }
};

// The sizes a box's texts are drawn at. A box whose texts fit at the chosen sizes keeps them.
// Otherwise, step by step, the largest text among those that leave the box or run into another
// is made one point smaller (the relationship before the name before the dates when they are
// alike), down to kSmallestFitPt, until everything fits or nothing is left to make smaller;
// texts made smaller keep the relationship fntsp above the birth date.
// Rows are taken as squares of their pixel height, half-width characters half as wide; squares
// may overlap the box edge or each other by a pixel, which the glyphs' side bearings keep clear.
BoxFit fit_box(const Vemmo& b);

// The user's word for a field: 続柄, 氏名, 生年月日, 死亡年月日.
const char* field_word(BoxField f);

// The box dialog's note on the fit: "" when the box is drawn at the chosen sizes.
std::string fit_note(const BoxFit& fit);

}  // namespace vemmo
