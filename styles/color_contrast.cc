// Which text colour reads on a given background colour.
#include "styles/color_contrast.h"

#include <algorithm>
#include <cmath>

namespace vemmo {

namespace {

double linear(int component) {
  const double c = std::clamp(component, 0, 65535) / 65535.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

const char* text_color_on(int red, int green, int blue) {
  const double l = 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
  // The contrast ratios (L1 + 0.05) / (L2 + 0.05) with black (0) and with white (1).
  return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? "black" : "white";
}

}  // namespace vemmo
