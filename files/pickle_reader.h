// Restricted reader of the document file format: a serialisation stream to a value, no code run.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/pickle_writer.h"
#include "files/value.h"

namespace vemmo {

// A stream the reader refuses: damaged, cut short, hostile or outside what the policy admits.
// what() is "<reason> at offset <n>"; n is the offset of the opcode at fault.
class PickleError : public std::runtime_error {
 public:
  PickleError(const std::string& reason, std::size_t offset);
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

struct ClassName {
  std::string module;
  std::string name;
};

// What a stream may hold beyond plain values (None, bool, int, float, text, list, tuple, dict).
struct ReaderPolicy {
  std::vector<ClassName> classes;  // built through NEWOBJ (+ BUILD) as an Instance
  bool allow_bytes = false;        // byte strings: _codecs.encode(text, "latin1") or BINBYTES
  std::size_t max_depth = kPickleMaxDepth;  // nesting of containers; never above kPickleMaxDepth
  // Memory that memo references may add: each reference yields a copy, so a small stream could
  // otherwise ask for exponentially many. A reference to a short text costs nothing.
  std::size_t max_copy_bytes = std::size_t{64} << 20;

  // The document file: the classes Vemmo, Setsuzoku and MemoText of "__main__", byte strings.
  static ReaderPolicy document();
  // Plain values only (the settings file).
  static ReaderPolicy plain();
};

// Decodes one stream. It must start with PROTO (protocol 2 to 5) and end with STOP at the last
// byte; data after STOP is refused. Refused before any value is built: opcodes outside the
// admitted set (INST, OBJ, persistent ids, extension codes, sets, buffers, the text-protocol
// opcodes, ...) and GLOBAL names the policy does not admit. STACK_GLOBAL, REDUCE (only the
// byte-string form), NEWOBJ (an admitted class with no arguments) and BUILD (a dict of text keys
// onto an Instance) are checked as they are met. Values referred to twice through the memo come
// out as independent copies. Throws PickleError.
Value pickle_loads(std::string_view bytes, const ReaderPolicy& policy);

}  // namespace vemmo
