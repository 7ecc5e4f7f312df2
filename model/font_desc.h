// A font description: family, size in points, and the optional "bold" and "italic" words.
#pragma once

#include <string>

#include "model/value.h"

namespace vemmo {

struct FontDesc {
  std::string family;
  int size = 0;
  bool bold = false;
  bool italic = false;
  bool set = false;  // false: the field still holds "" (not yet computed)
  bool operator==(const FontDesc&) const = default;
};

// set_font_sub: (family, size) followed by "bold" and then "italic" when set.
FontDesc set_font_sub(const std::string& family, int size, int bold, int italic);

// Pixel height of a text row: int(size * dpi / ppi) with dpi 96 and ppi 72.
int px(int points);
inline constexpr int fntsp = 3;

// A tuple like ("IPA明朝", 12, "bold"), or "" when not set.
Value to_value(const FontDesc& f);
FontDesc font_from_value(const Value& v);

}  // namespace vemmo
