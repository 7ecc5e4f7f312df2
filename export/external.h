// Running Inkscape and poster: argument vectors, no shell, output read and thrown away.
#pragma once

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

// Starts the program on its own and returns at once; false when it cannot be started.
bool start_detached(const std::vector<std::string>& argv);

}  // namespace vemmo
