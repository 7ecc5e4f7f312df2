// Restricted reader of the document file format: a serialisation stream to a value, no code run.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/pickle_writer.h"
#include "model/value.h"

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

// A stream that reads cleanly but holds an integer wider than 64 bits: no value here can hold it.
class PickleRangeError : public PickleError {
 public:
  using PickleError::PickleError;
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
  // Values built, copies included: memory stays proportional to what the caller can use.
  std::size_t max_values = std::size_t{1} << 26;

  // The document file: the classes Vemmo, Setsuzoku and MemoText of "__main__", byte strings,
  // at most kDocumentMaxValues values and kDocumentMaxCopyBytes of shared copies.
  static ReaderPolicy document();
  // Plain values only, at most 100,000 of them (the settings file).
  static ReaderPolicy plain();
};

// A real document of a thousand persons holds about 200,000 values and copies a few kilobytes of
// shared texts; these bounds take as many persons as a document may hold objects, so whatever
// the editor can make it can save.
inline constexpr std::size_t kDocumentMaxValues = 2'000'000;
inline constexpr std::size_t kDocumentMaxCopyBytes = std::size_t{16} << 20;

// What one decoding used of the policy's allowances.
struct ReadStats {
  std::size_t values = 0;
  std::size_t copy_bytes = 0;
};

// Decodes one stream. It must start with PROTO (protocol 2 to 5) and end with STOP at the last
// byte; data after STOP is refused. Refused before any value is built: opcodes outside the
// admitted set (INST, OBJ, persistent ids, extension codes, sets, buffers, the text-protocol
// opcodes, ...) and GLOBAL names the policy does not admit. STACK_GLOBAL, REDUCE (only the
// byte-string form), NEWOBJ (an admitted class with no arguments) and BUILD (a dict of text keys
// onto an Instance) are checked as they are met. Values referred to twice through the memo come
// out as independent copies. Throws PickleError; PickleRangeError when the stream is whole but
// holds an integer beyond 64 bits. `stats`, when given, receives what was used.
Value pickle_loads(std::string_view bytes, const ReaderPolicy& policy, ReadStats* stats = nullptr);

}  // namespace vemmo
