// The zoom factors the view steps through, and the step from any factor to the next.
#pragma once

#include <array>
#include <cmath>
#include <string>

namespace vemmo::zoom {

inline constexpr std::array<double, 12> kSteps{0.25, 0.33, 0.50, 0.67, 0.75, 0.90,
                                               1.00, 1.25, 1.50, 2.00, 3.00, 4.00};
inline constexpr double kMin = kSteps.front();
inline constexpr double kMax = kSteps.back();

// The next step above the factor (the factor itself at the largest).
inline double larger(double z) {
  for (double s : kSteps)
    if (s > z + 1e-9) return s;
  return kMax;
}

// The next step below the factor (the factor itself at the smallest).
inline double smaller(double z) {
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
    if (*it < z - 1e-9) return *it;
  return kMin;
}

// The largest step at which a drawing of this size fits a window of this size; the smallest
// step when none does.
inline double fitting(double width, double height, double window_width, double window_height) {
  double best = kMin;
  for (double s : kSteps)
    if (width * s <= window_width && height * s <= window_height) best = s;
  return best;
}

// The factor as shown: "100%", "33%".
inline std::string percent(double z) {
  return std::to_string(std::lround(z * 100)) + "%";
}

}  // namespace vemmo::zoom
