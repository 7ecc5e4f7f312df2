// Timing helpers of the benchmarks: one measurement, and the median of several.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace vemmo::bench {

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <typename F>
double time_ms(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace vemmo::bench
