// Font descriptions and text row heights.
#include "model/font_desc.h"

#include <stdexcept>

namespace vemmo {

FontDesc set_font_sub(const std::string& family, int size, int bold, int italic) {
  // Any nonzero bold or italic counts as set, and set is true, so to_value writes a tuple rather
  // than "".
  return FontDesc{family, size, bold != 0, italic != 0, true};
}

int px(int points) {
  // Integer division truncates: 10 pt gives 960 / 72 = 13 px, 12 pt gives 16 px.
  return points * 96 / 72;
}

Value to_value(const FontDesc& f) {
  if (!f.set) return Value("");
  Tuple t;
  t.items = {Value(f.family), Value(f.size)};
  if (f.bold) t.items.emplace_back("bold");
  if (f.italic) t.items.emplace_back("italic");
  return t;
}

FontDesc font_from_value(const Value& v) {
  if (v.is_str()) {
    // Only "" is accepted as a string, giving an unset description; words after the size other
    // than "bold" and "italic" are passed by.
    if (!v.as_str().empty()) throw std::invalid_argument("font description");
    return FontDesc{};
  }
  const auto& items = v.items();
  if (items.size() < 2) throw std::invalid_argument("font description");
  FontDesc f{items[0].as_str(), static_cast<int>(items[1].as_number()), false, false, true};
  for (size_t i = 2; i < items.size(); ++i) {
    if (items[i].as_str() == "bold") f.bold = true;
    if (items[i].as_str() == "italic") f.italic = true;
  }
  return f;
}

}  // namespace vemmo
