// What a document may hold: the one set of bounds for the reader, the writer's last check and
// the dialogs where text and numbers come in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/unicode.h"

namespace vemmo {

// Each bound lies far beyond anything the editor or a real diagram makes (the dialogs offer
// sizes and widths of 1 to 99 and sheets up to 9999), and keeps the time and memory of opening
// and drawing any file small.
struct DocumentLimits {
  static constexpr std::size_t max_objects = 10'000;
  static constexpr double max_sheet = 100'000;         // xmax, ymax: the grid grows with them
  static constexpr double max_coordinate = 1'000'000;  // |x|, |y| of every stored position
  static constexpr int min_font_size = 1;
  static constexpr int max_font_size = 999;    // points
  static constexpr int max_width = 999;        // pixels of an outline, diagonal or line
  static constexpr std::size_t max_dash = 64;  // values in a dash pattern, each 1 to 255
  static constexpr int max_dash_value = 255;
  static constexpr std::size_t max_line_points = 1'000;
  // Every row (and every word of an address) of a stored text becomes a canvas item.
  static constexpr std::size_t max_rows = 1'000;          // in one text
  static constexpr std::size_t max_text_bytes = 100'000;  // in one text
  static constexpr std::size_t max_document_rows = 100'000;
  static constexpr std::size_t max_document_text_bytes = std::size_t{8} << 20;
  static constexpr std::size_t max_fonts = 256;         // distinct font descriptions
  static constexpr std::size_t max_family_bytes = 256;  // the name of a font family
  static constexpr std::size_t max_colors = 4'096;      // distinct colour texts
  static constexpr std::int64_t max_absid = std::int64_t{1} << 62;
};

// What the dialogs offer. A file may hold more; such values are taken as the nearest of these
// when a document is read, since the cost of drawing a glyph or a stroke grows with its size.
struct DialogLimits {
  static constexpr int max_font_size = 99;  // points
  static constexpr int max_width = 99;      // pixels of an outline, diagonal or line
};

// The dash pattern a stroke of `width` pixels is drawn with. The X server and the renderers
// pay for every dash across the whole width, so no dash or gap is drawn shorter than a tenth of
// the width (a pattern at widths below 20, and every one the dialogs allow at widths up to 99
// with dashes of 9 or more, is drawn as stored).
inline std::vector<int> drawn_dash(const std::vector<int>& dash, int width) {
  const int shortest = width / 10;
  std::vector<int> out(dash);
  for (int& d : out) d = std::clamp(d, shortest, DocumentLimits::max_dash_value);
  return out;
}

// How a stored text is drawn: an item per row (split at line feeds) or, in address columns, an
// item per word (split at runs of white space).
enum class TextSplit { kRows, kWords };

// The canvas items a text becomes.
inline std::size_t text_items(std::string_view s, TextSplit split) {
  if (split == TextSplit::kRows)
    return 1 + static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
  std::size_t n = 0;
  if (auto u = unicode::decode_utf8(s)) {
    bool in_word = false;
    for (char32_t c : *u) {
      const bool space = unicode::is_space(c);
      n += !space && !in_word ? 1 : 0;
      in_word = !space;
    }
  }
  return n;
}

// The first bound of one text that `s` goes beyond.
enum class TextLimit { kNone, kBytes, kRows };
inline TextLimit text_limit(std::string_view s, TextSplit split = TextSplit::kRows) {
  if (s.size() > DocumentLimits::max_text_bytes) return TextLimit::kBytes;
  if (text_items(s, split) > DocumentLimits::max_rows) return TextLimit::kRows;
  return TextLimit::kNone;
}

}  // namespace vemmo
