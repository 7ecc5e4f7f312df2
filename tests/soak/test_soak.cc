// The seeded soak, and replays of the faults it found.
#include <cstdlib>
#include <iostream>

#include "tests/soak/soak.h"

namespace vemmo::testing {
namespace {

// `make soak STEPS=N SEED=S` runs this with other numbers.
TEST_F(SoakTest, SeededStepsKeepTheDocumentWhole) {
  const char* seed_text = std::getenv("VEMMO_SOAK_SEED");
  const char* steps_text = std::getenv("VEMMO_SOAK_STEPS");
  const std::uint64_t seed = seed_text ? std::stoull(seed_text) : 20261216;
  const int steps = steps_text ? std::stoi(steps_text) : 1000;
  std::cout << "soak seed " << seed << ", " << steps << " steps" << std::endl;
  soak(seed, steps);
}

}  // namespace
}  // namespace vemmo::testing
