// Where a drawing goes on one A4 sheet: margins, the blank certification field, the scale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vemmo::a4 {

inline constexpr double kPtPerMm = 72.0 / 25.4;
inline constexpr double kPageShortPt = 210 * kPtPerMm;  // 595.28
inline constexpr double kPageLongPt = 297 * kPtPerMm;   // 841.89
inline constexpr double kMarginMm = 15;
// The bureau writes its certification text into the bottom 5 cm of the statement.
inline constexpr double kCertMarginMm = 50;
// One canvas pixel at 96 dpi: the drawing's natural size.
inline constexpr double kNaturalScale = 0.75;
// Text below this size (points) is hard to read on paper: the user is asked first.
inline constexpr double kSmallestReadablePt = 6;

struct Options {
  bool landscape = false;
  bool cert_margin = true;  // leave the bottom 50 mm blank
};

// The page and the drawing's place on it, in points, origin at the top-left corner.
struct Layout {
  double page_width = 0;
  double page_height = 0;
  double x = 0;  // the drawing's top-left corner
  double y = 0;
  double width = 0;  // the drawing's size on the page
  double height = 0;
  double scale = 0;  // points per canvas pixel: kNaturalScale or less
};

// The drawing of width × height canvas pixels on one sheet: natural size when it fits inside
// the margins, else scaled down uniformly to fit; centred across, aligned to the top margin.
Layout layout(double width_px, double height_px, const Options& opt);

// The smallest font size of the SVG's texts, in canvas pixels (a size in pt counts at 96 dpi);
// nothing when the SVG has no sized text.
std::optional<double> smallest_text_px(std::string_view svg);

// The warning before text gets too small, or "" when it stays readable.
std::string small_text_warning(std::optional<double> smallest_px, double scale);

// The characters one sheet can show at kSmallestReadablePt: its full-width cells of that size,
// two half-width characters to a cell. A drawing with more could not show its text legibly on
// one page, and the renderer would take minutes over it: such a page is refused before.
inline constexpr std::size_t kMostLegibleCharacters =
    2 * static_cast<std::size_t>(kPageShortPt / kSmallestReadablePt) *
    static_cast<std::size_t>(kPageLongPt / kSmallestReadablePt);

// The characters of the SVG's texts (an entity counts as one).
std::size_t text_characters(std::string_view svg);

// Why the page is refused, or "" when its text can be shown: for an SVG whose texts hold more
// than kMostLegibleCharacters.
std::string too_much_text(std::string_view svg);

}  // namespace vemmo::a4
