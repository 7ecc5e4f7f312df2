// Running Inkscape, poster and the CUPS commands: argument vectors, no shell.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vemmo {

// Starts argv[0] (looked up on the PATH) with these arguments, each file name one argument,
// never through a shell; standard input is empty, standard output and error are read and
// discarded. Waits for the end, calling `waiting` about every 50 ms meanwhile. The return
// code of the program; 1 when it cannot be started or does not end normally.
int run_and_wait(const std::vector<std::string>& argv, const std::function<void()>& waiting = {});

// The same, keeping what the program writes on standard output (for a version query).
int run_and_capture(const std::vector<std::string>& argv, std::string& out,
                    const std::function<void()>& waiting = {});

// What a run may add: variables for the program ("NAME=VALUE", over the editor's own), a
// time limit (zero: none) after which the program is ended and the run gives kTimedOut, and
// the most bytes of its output that are kept (zero: all); the rest is read and thrown away.
struct RunLimits {
  std::vector<std::string> env;
  std::chrono::milliseconds limit{0};
  std::size_t keep = 0;
};
// What a run ended at its time limit gives instead of a return code.
inline constexpr int kTimedOut = -1;
int run_and_capture(const std::vector<std::string>& argv, std::string& out,
                    const std::function<void()>& waiting, const RunLimits& limits);

// Starts the program on its own and returns at once; false when it cannot be started.
bool start_detached(const std::vector<std::string>& argv);

}  // namespace vemmo
