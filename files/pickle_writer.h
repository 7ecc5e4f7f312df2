// Writer of the document file format: values as a protocol 2 serialisation stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "model/value.h"

namespace vemmo {

// The deepest nesting of containers (list, tuple, dict, object) the writer writes and the reader
// accepts. Destroying, copying or comparing a Value recurses once per level, so this stays far
// below what a default thread stack holds.
inline constexpr std::size_t kPickleMaxDepth = 1000;

// Serialises `value` as one protocol 2 stream, from PROTO to STOP. The bytes are those Python's
// pickle.dumps(obj, protocol=2) writes for the equivalent object when equal texts (and equal byte
// strings) are one object there: each text is written once and referred to from the memo after
// that. Throws std::invalid_argument for a text that is not UTF-8, a class or module name that a
// GLOBAL cannot carry, or nesting deeper than kPickleMaxDepth.
std::string pickle_dumps(const Value& value);

namespace detail {

// Opcodes of the format, named as Python's pickletools names them.
enum Op : unsigned char {
  kMark = '(',
  kStop = '.',
  kPop = '0',
  kPopMark = '1',
  kDup = '2',
  kFloat = 'F',
  kInt = 'I',
  kBinInt = 'J',
  kBinInt1 = 'K',
  kLong = 'L',
  kBinInt2 = 'M',
  kNone = 'N',
  kPersId = 'P',
  kBinPersId = 'Q',
  kReduce = 'R',
  kString = 'S',
  kBinString = 'T',
  kShortBinString = 'U',
  kUnicode = 'V',
  kBinUnicode = 'X',
  kAppend = 'a',
  kBuild = 'b',
  kGlobal = 'c',
  kDict = 'd',
  kEmptyDict = '}',
  kAppends = 'e',
  kGet = 'g',
  kBinGet = 'h',
  kInst = 'i',
  kLongBinGet = 'j',
  kList = 'l',
  kEmptyList = ']',
  kObj = 'o',
  kPut = 'p',
  kBinPut = 'q',
  kLongBinPut = 'r',
  kSetItem = 's',
  kTuple = 't',
  kEmptyTuple = ')',
  kSetItems = 'u',
  kBinFloat = 'G',
  kProto = 0x80,
  kNewObj = 0x81,
  kExt1 = 0x82,
  kExt2 = 0x83,
  kExt4 = 0x84,
  kTuple1 = 0x85,
  kTuple2 = 0x86,
  kTuple3 = 0x87,
  kNewTrue = 0x88,
  kNewFalse = 0x89,
  kLong1 = 0x8a,
  kLong4 = 0x8b,
  kBinBytes = 'B',
  kShortBinBytes = 'C',
  kShortBinUnicode = 0x8c,
  kBinUnicode8 = 0x8d,
  kBinBytes8 = 0x8e,
  kEmptySet = 0x8f,
  kAddItems = 0x90,
  kFrozenSet = 0x91,
  kNewObjEx = 0x92,
  kStackGlobal = 0x93,
  kMemoize = 0x94,
  kFrame = 0x95,
  kByteArray8 = 0x96,
  kNextBuffer = 0x97,
  kReadonlyBuffer = 0x98,
};

// Python's pickler fills lists and dicts in batches of this many items.
inline constexpr std::size_t kBatchSize = 1000;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view s);

// A keyed hash of a byte string (memo tables and repeated-key checks): SipHash-1-3 with a key
// drawn once per process, so no file can be made whose texts all land in one bucket.
std::uint64_t hash_bytes(const char* p, std::size_t n);

}  // namespace detail
}  // namespace vemmo
