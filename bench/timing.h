// Timing helpers of the benchmarks: one measurement, the median of several, and the ratio of
// two sides measured in interleaved pairs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace vemmo::bench {

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The CPU time this process has used so far, in ms.
inline double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <typename F>
double time_ms(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One figure swings from run to run on a shared machine: both sides are measured several
// times, one pair after the other, so that each pair sees the same state of the machine, and
// the goal is judged on the median of the pairs' ratios.
inline constexpr int kPairs = 9;

struct Ratios {
  std::vector<double> each;  // ours / theirs, pair by pair
  double median() const { return bench::median(each); }
  double low() const { return *std::min_element(each.begin(), each.end()); }
  double high() const { return *std::max_element(each.begin(), each.end()); }
};

// Runs `pairs` pairs of ours() and theirs(), each giving its own figure (ms, kB); which side
// goes first alternates from pair to pair.
template <typename Ours, typename Theirs>
Ratios paired(int pairs, Ours&& ours, Theirs&& theirs) {
  Ratios r;
  for (int i = 0; i < pairs; ++i) {
    double a = 0, b = 0;
    if (i % 2 == 0) {
      a = ours();
      b = theirs();
    } else {
      b = theirs();
      a = ours();
    }
    r.each.push_back(b > 0 ? a / b : 0);
  }
  return r;
}

// The benchmark's line in the summary that `make bench` prints: "BENCH name: median ratio
// ... (spread ...)", the goal after it when there is one ("<= 1.25").
inline void summary(const std::string& name, const std::string& what, const Ratios& r,
                    const std::string& goal = "") {
  std::printf("BENCH %s: %s median %.3g (spread %.3g-%.3g over %zu pairs)%s\n", name.c_str(),
              what.c_str(), r.median(), r.low(), r.high(), r.each.size(),
              goal.empty() ? "" : ("; goal " + goal).c_str());
  std::fflush(stdout);
}

}  // namespace vemmo::bench
