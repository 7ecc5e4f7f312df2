// Where a drawing goes on one A4 sheet.
#include "export/a4_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vemmo::a4 {

// Room for a portrait page with the blank field is 510.24 × 657.64 pt (595.28 − 2 × 42.52 across,
// 841.89 − 42.52 − 141.73 down), so a drawing 1000 px wide gets scale 0.51 and sits at x = 42.52.
Layout layout(double width_px, double height_px, const Options& opt) {
  Layout l;
  l.page_width = opt.landscape ? kPageLongPt : kPageShortPt;
  l.page_height = opt.landscape ? kPageShortPt : kPageLongPt;
  const double margin = kMarginMm * kPtPerMm;
  const double bottom = (opt.cert_margin ? kCertMarginMm : kMarginMm) * kPtPerMm;
  const double room_w = l.page_width - 2 * margin;
  const double room_h = l.page_height - margin - bottom;
  l.scale = kNaturalScale;
  // A zero or negative side sets no limit on the scale.
  if (width_px > 0) l.scale = std::min(l.scale, room_w / width_px);
  if (height_px > 0) l.scale = std::min(l.scale, room_h / height_px);
  l.width = width_px * l.scale;
  l.height = height_px * l.scale;
  l.x = (l.page_width - l.width) / 2;
  // The drawing always starts at the top margin; any room left goes below it, above the blank
  // field.
  l.y = margin;
  return l;
}

std::optional<double> smallest_text_px(std::string_view svg) {
  static constexpr std::string_view key = "font-size=\"";
  std::optional<double> best;
  // Searching again from one past the match finds each attribute exactly once.
  for (std::size_t at = svg.find(key); at != std::string_view::npos; at = svg.find(key, at + 1)) {
    const std::size_t start = at + key.size();
    const std::size_t end = svg.find('"', start);
    if (end == std::string_view::npos) break;
    const std::string value(svg.substr(start, end - start));
    char* rest = nullptr;
    double size = std::strtod(value.c_str(), &rest);
    if (rest == value.c_str() || size <= 0) continue;
    const std::string unit(rest);
    // At 96 dpi, 9pt is 12 px.
    if (unit == "pt") {
      size = size * 96 / 72;
    } else if (!unit.empty() && unit != "px") {
      continue;
    }
    if (!best || size < *best) best = size;
  }
  return best;
}

std::size_t text_characters(std::string_view svg) {
  std::size_t n = 0;
  for (std::size_t at = svg.find("<text"); at != std::string_view::npos;
       at = svg.find("<text", at + 1)) {
    const std::size_t open_end = svg.find('>', at);
    if (open_end == std::string_view::npos) break;
    // A self-closed text holds no characters.
    if (svg[open_end - 1] == '/') continue;  // an empty text
    const std::size_t close = svg.find("</text>", open_end);
    if (close == std::string_view::npos) break;
    bool entity = false;
    for (std::size_t i = open_end + 1; i < close; ++i) {
      const auto c = static_cast<unsigned char>(svg[i]);
      if (entity) {
        entity = c != ';';
        continue;
      }
      // UTF-8 continuation bytes are skipped, so a three-byte character like 図 counts once.
      if ((c & 0xC0) == 0x80 || c == '\n') continue;  // inside a character, or a row's end
      // An entity counts once, at its '&'; the bytes up to ';' are skipped, so "&amp;" adds one.
      entity = c == '&';
      ++n;
    }
    at = close;
  }
  return n;
}

std::string too_much_text(std::string_view svg) {
  const std::size_t n = text_characters(svg);
  // The limit works out to 2 × 99 × 140 = 27720 characters.
  if (n <= kMostLegibleCharacters) return "";
  return "図の文字が多すぎるため（" + std::to_string(n) + "文字）、出力しませんでした。A4の1枚に" +
         "読める大きさで収まるのはおよそ" + std::to_string(kMostLegibleCharacters) +
         "文字までです。";
}

std::string small_text_warning(std::optional<double> smallest_px, double scale) {
  if (!smallest_px) return "";
  // Points per canvas pixel times pixels gives points: 8 px at scale 0.5 is 4 pt, which warns.
  const double pt = *smallest_px * scale;
  if (pt >= kSmallestReadablePt) return "";
  char buf[32];
  // Rounded down, so that a size just under the limit never reads as the limit itself.
  std::snprintf(buf, sizeof buf, "%.1f", std::floor(pt * 10) / 10);
  return std::string("文字が約") + buf + "ポイントまで縮小されます。続けますか？";
}

}  // namespace vemmo::a4
