// Writer of the document file format: values as a protocol 2 serialisation stream.
#include "files/pickle_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace vemmo {
namespace detail {

// Returns true only for strict UTF-8. The lead byte's range sets the sequence length and each
// continuation byte must be 10xxxxxx. Leads 0x80–0xc1 (continuations and overlong two-byte forms)
// and 0xf5 up are refused. The second-byte checks after 0xe0, 0xed, 0xf0 and 0xf4 refuse the other
// overlong forms, surrogates and code points past U+10FFFF. An empty string is valid.
bool is_utf8(std::string_view s) {
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char* end = p + s.size();
  while (p < end) {
    if (end - p >= 8) {  // most document text is ASCII field names and colours
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      // If no byte of the eight has its top bit set, all eight are ASCII and are skipped together.
      // Otherwise the byte-by-byte checks below start at the first of them.
      if ((w & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
    } else if (c < 0xc2) {
      return false;  // continuation byte or overlong two-byte form
    } else if (c < 0xe0) {
      if (end - p < 2 || (p[1] & 0xc0) != 0x80) return false;
      p += 2;
    } else if (c < 0xf0) {
      if (end - p < 3 || (p[1] & 0xc0) != 0x80 || (p[2] & 0xc0) != 0x80) return false;
      if (c == 0xe0 && p[1] < 0xa0) return false;   // overlong
      if (c == 0xed && p[1] >= 0xa0) return false;  // surrogate
      p += 3;
    } else if (c < 0xf5) {
      if (end - p < 4 || (p[1] & 0xc0) != 0x80 || (p[2] & 0xc0) != 0x80 || (p[3] & 0xc0) != 0x80)
        return false;
      if (c == 0xf0 && p[1] < 0x90) return false;   // overlong
      if (c == 0xf4 && p[1] >= 0x90) return false;  // above U+10FFFF
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

namespace {

struct HashKey {
  std::uint64_t k0, k1;
};

// The key is drawn on the first call and kept for the whole process, so every hash in one run
// agrees. Each 64-bit word joins two random_device draws.
const HashKey& hash_key() {
  static const HashKey key = [] {
    std::random_device rd;
    auto word = [&] { return std::uint64_t{rd()} << 32 | rd(); };
    return HashKey{word(), word()};
  }();
  return key;
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  // One SipRound. absorb() mixes in a message word with a single round, and hash_bytes ends with
  // three more rounds, which gives the 1-3 variant.
  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13) ^ v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16) ^ v2;
    v0 += v3;
    v3 = std::rotl(v3, 21) ^ v0;
    v2 += v1;
    v1 = std::rotl(v1, 17) ^ v2;
    v2 = std::rotl(v2, 32);
  }
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// Reads n bytes (at most 8) little-endian into the low end of a word. The unused high bytes stay
// zero, which the final partial block relies on.
std::uint64_t load_le(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < n; ++i)
    w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return w;
}

}  // namespace

// Full 8-byte blocks are absorbed first. The last block holds the remaining 0–7 bytes, with the
// input length's low byte in its top byte. For n = 11 that is one full block, then 3 bytes with 11
// << 56. An empty input still absorbs one block holding only the length.
std::uint64_t hash_bytes(const char* p, std::size_t n) {
  const HashKey& k = hash_key();
  SipState s{k.k0 ^ 0x736f6d6570736575ull, k.k1 ^ 0x646f72616e646f6dull,
             k.k0 ^ 0x6c7967656e657261ull, k.k1 ^ 0x7465646279746573ull};
  const std::uint64_t tail = std::uint64_t{n} << 56;
  for (; n >= 8; p += 8, n -= 8) s.absorb(load_le(p, 8));
  s.absorb(tail | load_le(p, n));
  s.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

namespace {

// The growing output: raw writes into a per-thread buffer that keeps its pages between calls,
// so a large document is not written through freshly faulted, zero-filled memory each time.
class Out {
 public:
  // The buffer is the thread's scratch string, kept at 4096 bytes or more so small documents never
  // reallocate. Old contents are not cleared: len_ starts at zero, and new writes overwrite them.
  Out() : buf_(scratch()) {
    if (buf_.size() < 4096) buf_.resize(4096);
  }
  // A buffer that grew past kKeep is released so one large document does not hold that memory for
  // the thread. A smaller one stays for the next call.
  ~Out() {
    if (buf_.size() > kKeep) std::string().swap(buf_);
  }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  // Returns n writable bytes after the written part without advancing; callers then add n through
  // done() or len_. Growth at least doubles the buffer, so appends cost amortised constant time.
  // The pointer is valid only until the next room() call.
  unsigned char* room(std::size_t n) {
    if (buf_.size() - len_ < n) buf_.resize(std::max(buf_.size() * 2, len_ + n));
    return reinterpret_cast<unsigned char*>(buf_.data()) + len_;
  }
  void done(std::size_t n) { len_ += n; }
  void op(unsigned char c) {
    *room(1) = c;
    len_ += 1;
  }
  void op_u8(unsigned char c, unsigned char b) {
    unsigned char* p = room(2);
    p[0] = c;
    p[1] = b;
    len_ += 2;
  }
  // Writes the low `width` bytes of v, least significant first. For example, v = 300 with width 4
  // gives 2c 01 00 00.
  void op_le(unsigned char c, std::uint32_t v, std::size_t width) {
    unsigned char* p = room(1 + width);
    p[0] = c;
    for (std::size_t i = 0; i < width; ++i) p[1 + i] = static_cast<unsigned char>(v >> (8 * i));
    len_ += 1 + width;
  }
  void raw(const void* data, std::size_t n) {
    std::memcpy(room(n), data, n);
    len_ += n;
  }
  // Copies the written bytes out, because the buffer itself stays with the thread.
  std::string finish() const { return std::string(buf_.data(), len_); }

 private:
  static constexpr std::size_t kKeep = std::size_t{16} << 20;  // beyond this, give it back
  static std::string& scratch() {
    thread_local std::string buf;
    return buf;
  }
  std::string& buf_;  // its size is the usable room; never shrunk between calls
  std::size_t len_ = 0;
};

// Byte strings seen so far, by content, with the memo index they were stored under.
class ContentMemo {
 public:
  // The slot count is a power of two (256, then doubled by grow), so `hash & mask` picks a slot. A
  // collision moves on to the next slot.
  ContentMemo() : slots_(256) {}

  // The memo index of earlier content equal to `s`, or -1.
  std::int64_t find(std::string_view s, std::uint64_t h) const {
    const std::size_t mask = slots_.size() - 1;
    // The probe always ends, because add keeps at least half the slots unused and every run
    // reaches one.
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& e = slots_[i];
      if (!e.used) return -1;
      if (e.hash == h && e.size == s.size() && std::memcmp(e.data, s.data(), s.size()) == 0)
        return e.index;
    }
  }

  // Remembers `s` (which must outlive the table) under `index`; `s` is not present yet.
  void add(std::string_view s, std::uint64_t h, std::uint32_t index) {
    // Grows before the table would pass half full: with 256 slots, the 129th entry doubles it to
    // 512.
    if (2 * (used_ + 1) > slots_.size()) grow();
    place(Slot{h, s.data(), s.size(), index, true});
    ++used_;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint32_t index = 0;
    bool used = false;
  };
  void place(const Slot& s) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = s.hash & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = s;
  }
  // Rehashes into twice as many slots using the stored hashes; the bytes themselves are not read
  // again.
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.used) place(s);
  }
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

const std::string kCodecsModule = "_codecs";
const std::string kEncodeName = "encode";
constexpr std::string_view kLatin1 = "latin1";

// Its memo tables and next_ describe a single stream, so pickle_dumps makes a fresh Writer for
// each call.
class Writer {
 public:
  std::string run(const Value& v) {
    out_.op_u8(kProto, 2);
    write(v, 0);
    out_.op(kStop);
    return out_.finish();
  }

 private:
  // These point at the caller's strings, which must outlive the Writer, as Instance names and the
  // file's constants do.
  struct GlobalRef {
    const std::string* module;
    const std::string* name;
    std::uint32_t index;
  };

  // `depth` counts the containers around `v`.
  void write(const Value& v, std::size_t depth) {
    const Value::Data& d = v.data();
    switch (v.kind()) {
      case Value::Kind::kNone:
        out_.op(kNone);
        return;
      case Value::Kind::kBool:
        out_.op(*std::get_if<bool>(&d) ? kNewTrue : kNewFalse);
        return;
      case Value::Kind::kInt:
        write_int(*std::get_if<std::int64_t>(&d));
        return;
      case Value::Kind::kFloat:
        write_float(*std::get_if<double>(&d));
        return;
      case Value::Kind::kStr:
        write_text(*std::get_if<std::string>(&d));
        return;
      case Value::Kind::kBytes:
        write_bytes(std::get_if<Bytes>(&d)->data);
        return;
      case Value::Kind::kList:
        write_list(*std::get_if<List>(&d), depth);
        return;
      case Value::Kind::kTuple:
        write_tuple(*std::get_if<Tuple>(&d), depth);
        return;
      case Value::Kind::kDict:
        write_dict(*std::get_if<Dict>(&d), depth);
        return;
      case Value::Kind::kInstance:
        write_instance(*std::get_if<Instance>(&d), depth);
        return;
    }
  }

  // Each container passes the number of containers around it. A container at depth kPickleMaxDepth
  // or more is refused before any of it is written.
  static void enter(std::size_t depth) {
    if (depth >= kPickleMaxDepth)
      throw std::invalid_argument("value nested deeper than " + std::to_string(kPickleMaxDepth));
  }

  // Indices are handed out in write order, which is the order the reader numbers them. BINPUT
  // carries one byte for 0–255; LONG_BINPUT carries four bytes from 256 on.
  void memo_put() {
    const std::uint32_t i = next_++;
    if (i < 256)
      out_.op_u8(kBinPut, static_cast<unsigned char>(i));
    else
      out_.op_le(kLongBinPut, i, 4);
  }

  void memo_get(std::uint32_t i) {
    if (i < 256)
      out_.op_u8(kBinGet, static_cast<unsigned char>(i));
    else
      out_.op_le(kLongBinGet, i, 4);
  }

  // Picks the shortest form. 0–255 uses BININT1 and 256–65535 uses BININT2. The rest of the int32
  // range, negatives included, uses BININT, and anything wider uses LONG1.
  void write_int(std::int64_t i) {
    if (i >= 0 && i <= 0xff) {
      out_.op_u8(kBinInt1, static_cast<unsigned char>(i));
    } else if (i >= 0 && i <= 0xffff) {
      out_.op_le(kBinInt2, static_cast<std::uint32_t>(i), 2);
    } else if (i >= INT32_MIN && i <= INT32_MAX) {
      out_.op_le(kBinInt, static_cast<std::uint32_t>(i), 4);
    } else {
      // Python's LONG1: the magnitude's bit count / 8 + 1 bytes of two's complement, less one
      // byte when a negative number's top byte is only sign.
      const std::uint64_t u = static_cast<std::uint64_t>(i);
      const std::uint64_t magnitude = i < 0 ? 0 - u : u;
      // For 2^31: 32 bits gives n = 5, written 00 00 00 80 00, where the extra zero keeps it
      // positive. For INT64_MIN: the magnitude 2^63 gives n = 9, written 00×7 80 ff. The top ff
      // sits over a byte with its high bit set and is only sign, so n drops to 8.
      std::size_t n = static_cast<std::size_t>(64 - std::countl_zero(magnitude)) / 8 + 1;
      unsigned char b[9];
      for (std::size_t k = 0; k < n; ++k)
        b[k] = k < 8 ? static_cast<unsigned char>(u >> (8 * k)) : (i < 0 ? 0xff : 0);
      if (i < 0 && n > 1 && b[n - 1] == 0xff && (b[n - 2] & 0x80) != 0) --n;
      out_.op_u8(kLong1, static_cast<unsigned char>(n));
      out_.raw(b, n);
    }
  }

  // BINFLOAT stores the IEEE 754 bits most significant byte first, unlike the little-endian
  // integer opcodes.
  void write_float(double f) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(f);
    unsigned char* p = out_.room(9);
    p[0] = kBinFloat;
    for (int k = 0; k < 8; ++k) p[1 + k] = static_cast<unsigned char>(bits >> (56 - 8 * k));
    out_.done(9);
  }

  void binunicode_header(std::size_t n) {
    if (n > 0xffffffffu) throw std::invalid_argument("text longer than 4 GiB");
    out_.op_le(kBinUnicode, static_cast<std::uint32_t>(n), 4);
  }

  // A text equal to one already written becomes a GET of the first copy, so UTF-8 is checked only
  // for texts actually written. The index recorded is next_ before memo_put, which is the index
  // that put takes.
  void write_text(std::string_view s) {
    const std::uint64_t h = hash_bytes(s.data(), s.size());
    if (const std::int64_t i = texts_.find(s, h); i >= 0) {
      memo_get(static_cast<std::uint32_t>(i));
      return;
    }
    if (!is_utf8(s)) throw std::invalid_argument("text is not valid UTF-8");
    binunicode_header(s.size());
    out_.raw(s.data(), s.size());
    texts_.add(s, h, next_);
    memo_put();
  }

  // As Python 3 writes bytes under protocol 2: _codecs.encode(<latin-1 text>, "latin1").
  void write_bytes(const std::string& b) {
    const std::uint64_t h = hash_bytes(b.data(), b.size());
    if (const std::int64_t i = bytes_.find(b, h); i >= 0) {
      memo_get(static_cast<std::uint32_t>(i));
      return;
    }
    write_global(kCodecsModule, kEncodeName);
    // Each byte becomes its Latin-1 code point in UTF-8. Bytes below 0x80 stay as they are, and
    // the others take two bytes each. For example, bytes 41 e9 give n = 3 and the text 41 c3 a9.
    std::size_t n = b.size();
    for (unsigned char c : b) n += c >> 7;
    binunicode_header(n);
    unsigned char* p = out_.room(n);
    for (unsigned char c : b) {
      if (c < 0x80) {
        *p++ = c;
      } else {
        *p++ = static_cast<unsigned char>(0xc0 | (c >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
      }
    }
    out_.done(n);
    memo_put();  // the decoded text is its own object in Python, never shared
    // The function, the text and "latin1" as a two-tuple feed REDUCE. Memoising its result under
    // the recorded index makes a later equal byte string a single GET.
    write_text(kLatin1);
    out_.op(kTuple2);
    memo_put();
    out_.op(kReduce);
    bytes_.add(b, h, next_);
    memo_put();
  }

  // A global already written, compared by content rather than by pointer, becomes a GET. Names are
  // checked because GLOBAL ends each name at a newline.
  void write_global(const std::string& module, const std::string& name) {
    for (const GlobalRef& g : globals_) {
      if (*g.module == module && *g.name == name) {
        memo_get(g.index);
        return;
      }
    }
    for (const std::string* s : {&module, &name}) {
      if (s->empty() || s->find('\n') != std::string::npos || !is_utf8(*s))
        throw std::invalid_argument("class or module name not writable: \"" + *s + "\"");
    }
    out_.op(kGlobal);
    out_.raw(module.data(), module.size());
    out_.op('\n');
    out_.raw(name.data(), name.size());
    out_.op('\n');
    globals_.push_back({&module, &name, next_});
    memo_put();
  }

  // The list is memoised before its items. An empty list stops after the PUT, and one item uses
  // APPEND. Longer lists go in MARK … APPENDS batches of kBatchSize; 2500 items become 1000, 1000
  // and 500.
  void write_list(const List& l, std::size_t depth) {
    enter(depth);
    out_.op(kEmptyList);
    memo_put();
    const std::size_t n = l.items.size();
    if (n == 1) {
      write(l.items[0], depth + 1);
      out_.op(kAppend);
      return;
    }
    for (std::size_t i = 0; i < n;) {
      out_.op(kMark);
      for (const std::size_t stop = std::min(n, i + kBatchSize); i < stop; ++i)
        write(l.items[i], depth + 1);
      out_.op(kAppends);
    }
  }

  // A tuple is built from its items, so it is memoised after them. One to three items use
  // TUPLE1–TUPLE3, chosen as kTuple1 + n − 1.
  void write_tuple(const Tuple& t, std::size_t depth) {
    enter(depth);
    const std::size_t n = t.items.size();
    if (n == 0) {
      out_.op(kEmptyTuple);  // a singleton in Python: never memoised
      return;
    }
    if (n > 3) out_.op(kMark);
    for (const Value& v : t.items) write(v, depth + 1);
    out_.op(n > 3 ? static_cast<unsigned char>(kTuple)
                  : static_cast<unsigned char>(kTuple1 + n - 1));
    memo_put();
  }

  void write_dict(const Dict& d, std::size_t depth) {
    enter(depth);
    out_.op(kEmptyDict);
    memo_put();
    const std::size_t n = d.items.size();
    if (n == 0) return;
    if (n == 1) {
      write(d.items[0].first, depth + 1);
      write(d.items[0].second, depth + 1);
      out_.op(kSetItem);
      return;
    }
    // Like Python's pickler, a dict whose size is a multiple of the batch ends in an empty batch.
    std::size_t i = 0, count;
    // Trace: 2000 items give batches of 1000 and 1000. The second batch is full, so an empty MARK
    // SETITEMS follows. 1500 items give 1000 and 500 and stop.
    do {
      out_.op(kMark);
      count = 0;
      for (; i < n && count < kBatchSize; ++i, ++count) {
        write(d.items[i].first, depth + 1);
        write(d.items[i].second, depth + 1);
      }
      out_.op(kSetItems);
    } while (count == kBatchSize);
  }

  // What Python writes for a plain class instance: copyreg.__newobj__ with no arguments, then the
  // instance dict as BUILD state (no state at all when the dict is empty).
  void write_instance(const Instance& o, std::size_t depth) {
    enter(depth);
    // EMPTY_TUPLE is NEWOBJ's empty argument tuple. The state goes through write_dict at this same
    // depth, which passes the check again, so its entries count one level deeper.
    write_global(o.module, o.name);
    out_.op(kEmptyTuple);
    out_.op(kNewObj);
    memo_put();
    if (o.state.items.empty()) return;
    write_dict(o.state, depth);
    out_.op(kBuild);
  }

  Out out_;
  ContentMemo texts_;
  ContentMemo bytes_;
  std::vector<GlobalRef> globals_;
  // The memo index the next PUT takes. add() reads it just before memo_put advances it.
  std::uint32_t next_ = 0;
};

}  // namespace
}  // namespace detail

std::string pickle_dumps(const Value& value) {
  return detail::Writer().run(value);
}

}  // namespace vemmo
