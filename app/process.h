// Starting an external program with an argument vector, feeding its standard input and waiting.
#pragma once

#include <chrono>
#include <string>

namespace vemmo {

// Looks `program` up on the PATH (a name with a slash is taken as it is), starts it without
// arguments and without a shell in a process group of its own, writes `input` to its standard
// input, closes it, reads and discards what it writes on standard output and error, and waits
// until it ends, but no longer than `limit`: then the program and its group are killed, so a
// stuck program never freezes the window. True when the program ran, took the whole input and
// exited with status 0 in time; false on any failure (not found, not startable, broken pipe,
// killed, non-zero status, too slow). Never throws.
bool run_with_input(const std::string& program, const std::string& input,
                    std::chrono::milliseconds limit = std::chrono::seconds(2)) noexcept;

namespace detail {
// The executable file that the PATH lookup finds for `program`, or "" when there is none.
std::string find_on_path(const std::string& program);
}  // namespace detail

}  // namespace vemmo
