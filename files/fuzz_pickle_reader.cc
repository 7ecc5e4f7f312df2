// libFuzzer entry for the document reader: any input is refused cleanly or round-trips exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/pickle_reader.h"
#include "files/pickle_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vemmo::ReaderPolicy policy = [] {
    vemmo::ReaderPolicy p = vemmo::ReaderPolicy::document();
    p.max_copy_bytes = std::size_t{8} << 20;  // keeps each run fast; the limit itself is tested
    return p;
  }();
  vemmo::Value value;
  try {
    value =
        vemmo::pickle_loads(std::string_view(reinterpret_cast<const char*>(data), size), policy);
  } catch (const vemmo::PickleError&) {
    return 0;
  }
  // Whatever the reader admits, the writer can write, and reading that back writes the same bytes.
  const std::string once = vemmo::pickle_dumps(value);
  const std::string twice = vemmo::pickle_dumps(vemmo::pickle_loads(once, policy));
  if (once != twice) std::abort();
  return 0;
}
