// libFuzzer entry for the whole load path without Tk: reader, document mapping and every check
// made before an open document is touched. Whatever loads, saves and loads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vemmo::LoadedDocument d;
  try {
    d = vemmo::loads_document(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const vemmo::DocumentError&) {
    return 0;
  }
  // A document that opens can be saved, and what is saved opens as the same document.
  const std::string once = vemmo::dumps_document(d.vemmolist, d.settings());
  const vemmo::LoadedDocument again = vemmo::loads_document(once);
  if (vemmo::dumps_document(again.vemmolist, again.settings()) != once) std::abort();
  return 0;
}
