// Restricted reader of the document file format: a serialisation stream to a value, no code run.
#include "files/pickle_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vemmo {

PickleError::PickleError(const std::string& reason, std::size_t offset)
    : std::runtime_error(reason + " at offset " + std::to_string(offset)), offset_(offset) {}

ReaderPolicy ReaderPolicy::document() {
  ReaderPolicy p;
  p.classes = {{"__main__", "Vemmo"}, {"__main__", "Setsuzoku"}, {"__main__", "MemoText"}};
  p.allow_bytes = true;
  p.max_values = kDocumentMaxValues;
  p.max_copy_bytes = kDocumentMaxCopyBytes;
  return p;
}

ReaderPolicy ReaderPolicy::plain() {
  ReaderPolicy p;
  // The settings file holds a name or two; a planted file of millions of values is refused.
  p.max_values = 100'000;
  p.max_copy_bytes = std::size_t{1} << 20;
  return p;
}

namespace detail {
namespace {

const char* op_name(unsigned char c) {
  switch (c) {
    case kMark:
      return "MARK";
    case kStop:
      return "STOP";
    case kPop:
      return "POP";
    case kPopMark:
      return "POP_MARK";
    case kDup:
      return "DUP";
    case kFloat:
      return "FLOAT";
    case kInt:
      return "INT";
    case kBinInt:
      return "BININT";
    case kBinInt1:
      return "BININT1";
    case kLong:
      return "LONG";
    case kBinInt2:
      return "BININT2";
    case kNone:
      return "NONE";
    case kPersId:
      return "PERSID";
    case kBinPersId:
      return "BINPERSID";
    case kReduce:
      return "REDUCE";
    case kString:
      return "STRING";
    case kBinString:
      return "BINSTRING";
    case kShortBinString:
      return "SHORT_BINSTRING";
    case kUnicode:
      return "UNICODE";
    case kBinUnicode:
      return "BINUNICODE";
    case kAppend:
      return "APPEND";
    case kBuild:
      return "BUILD";
    case kGlobal:
      return "GLOBAL";
    case kDict:
      return "DICT";
    case kEmptyDict:
      return "EMPTY_DICT";
    case kAppends:
      return "APPENDS";
    case kGet:
      return "GET";
    case kBinGet:
      return "BINGET";
    case kInst:
      return "INST";
    case kLongBinGet:
      return "LONG_BINGET";
    case kList:
      return "LIST";
    case kEmptyList:
      return "EMPTY_LIST";
    case kObj:
      return "OBJ";
    case kPut:
      return "PUT";
    case kBinPut:
      return "BINPUT";
    case kLongBinPut:
      return "LONG_BINPUT";
    case kSetItem:
      return "SETITEM";
    case kTuple:
      return "TUPLE";
    case kEmptyTuple:
      return "EMPTY_TUPLE";
    case kSetItems:
      return "SETITEMS";
    case kBinFloat:
      return "BINFLOAT";
    case kProto:
      return "PROTO";
    case kNewObj:
      return "NEWOBJ";
    case kExt1:
      return "EXT1";
    case kExt2:
      return "EXT2";
    case kExt4:
      return "EXT4";
    case kTuple1:
      return "TUPLE1";
    case kTuple2:
      return "TUPLE2";
    case kTuple3:
      return "TUPLE3";
    case kNewTrue:
      return "NEWTRUE";
    case kNewFalse:
      return "NEWFALSE";
    case kLong1:
      return "LONG1";
    case kLong4:
      return "LONG4";
    case kBinBytes:
      return "BINBYTES";
    case kShortBinBytes:
      return "SHORT_BINBYTES";
    case kShortBinUnicode:
      return "SHORT_BINUNICODE";
    case kBinUnicode8:
      return "BINUNICODE8";
    case kBinBytes8:
      return "BINBYTES8";
    case kEmptySet:
      return "EMPTY_SET";
    case kAddItems:
      return "ADDITEMS";
    case kFrozenSet:
      return "FROZENSET";
    case kNewObjEx:
      return "NEWOBJ_EX";
    case kStackGlobal:
      return "STACK_GLOBAL";
    case kMemoize:
      return "MEMOIZE";
    case kFrame:
      return "FRAME";
    case kByteArray8:
      return "BYTEARRAY8";
    case kNextBuffer:
      return "NEXT_BUFFER";
    case kReadonlyBuffer:
      return "READONLY_BUFFER";
    default:
      return nullptr;
  }
}

// Names from a hostile stream go into messages as printable ASCII only.
std::string printable(std::string_view s) {
  std::string r;
  for (char c : s.substr(0, 64)) r += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (s.size() > 64) r += "...";
  return r;
}

std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

std::uint64_t le64(const unsigned char* p) {
  return std::uint64_t{le32(p)} | std::uint64_t{le32(p + 4)} << 32;
}

// What a stack entry is besides a value: a resolved global, only an operand of NEWOBJ/REDUCE.
constexpr std::uint16_t kPlain = 0;
constexpr std::uint16_t kEncode = 1;      // _codecs.encode
constexpr std::uint16_t kFirstClass = 2;  // + index into ReaderPolicy::classes

// Memo states found by the scan; referenced indexes then get a slot number >= 0.
constexpr std::int32_t kUnset = -3;
constexpr std::int32_t kUnused = -2;
constexpr std::int32_t kReferenced = -1;

// A referenced text costs its heap bytes: libstdc++ keeps up to 15 inside the string.
constexpr std::size_t kInlineText = 15;
constexpr std::size_t kNode = sizeof(Value);

class Reader {
 public:
  Reader(std::string_view data, const ReaderPolicy& policy)
      : p_(reinterpret_cast<const unsigned char*>(data.data())),
        n_(data.size()),
        policy_(policy),
        max_depth_(std::min(policy.max_depth, kPickleMaxDepth)) {}

  Value run(ReadStats* stats) {
    scan();
    Value v = build();
    if (stats != nullptr) *stats = ReadStats{values_, copied_};
    return v;
  }

 private:
  struct Slot {
    Slot() = default;
    template <class T>
    Slot(T&& value, std::uint32_t d, std::uint16_t g)
        : v(std::forward<T>(value)), depth(d), global(g) {}
    Value v;
    std::uint32_t depth = 0;  // nesting of v: 0 for a scalar, 1 + deepest item for a container
    std::int32_t watch = -1;  // first memo entry waiting for this container to be complete
    std::uint16_t global = kPlain;
  };

  // A memo index that the stream refers to again. Containers are copied into the memo when they
  // leave the stack, complete; until then `pending` names their stack slot.
  struct MemoEntry {
    Value v;
    std::size_t weight = 0;
    std::size_t nodes = 0;
    std::uint32_t depth = 0;
    std::int64_t pending = -1;
    std::int32_t next = -1;  // next entry waiting on the same slot
    std::uint16_t global = kPlain;
  };

  [[noreturn]] void fail(const std::string& reason) const { throw PickleError(reason, at_); }

  // ---- Pass 1: walk the opcodes without building anything. Checks every length against the
  // data, refuses opcodes and globals outside the policy, checks memo indexes and finds the
  // memo entries that are referenced again.

  void need(std::size_t pos, std::size_t k) const {
    if (n_ - pos < k) fail("stream ends early");
  }

  void scan() {
    at_ = 0;
    if (n_ == 0) fail("stream ends early");
    if (p_[0] != kProto) fail("missing PROTO");
    need(0, 2);
    if (p_[1] < 2 || p_[1] > 5) fail("unsupported protocol " + std::to_string(p_[1]));
    memo_state_.assign(std::min<std::size_t>(n_ / 32 + 16, 1u << 16), kUnset);
    std::size_t pos = 2;
    std::uint32_t puts = 0;
    for (;;) {
      at_ = pos;
      if (pos >= n_) fail("stream ends early");
      const unsigned char c = p_[pos++];
      std::uint64_t len = 0;
      switch (c) {
        case kMark:
        case kEmptyDict:
        case kEmptyList:
        case kEmptyTuple:
        case kNone:
        case kNewTrue:
        case kNewFalse:
        case kAppend:
        case kAppends:
        case kSetItem:
        case kSetItems:
        case kTuple:
        case kTuple1:
        case kTuple2:
        case kTuple3:
        case kStackGlobal:
        case kNewObj:
        case kBuild:
        case kReduce:
          continue;
        case kBinInt1:
          len = 1;
          break;
        case kBinInt2:
          len = 2;
          break;
        case kBinInt:
          len = 4;
          break;
        case kBinFloat:
          len = 8;
          break;
        case kLong1:
        case kLong4:
          need(pos, c == kLong1 ? 1 : 4);
          len = c == kLong1 ? p_[pos] : le32(p_ + pos);
          pos += c == kLong1 ? 1 : 4;
          break;
        case kShortBinBytes:
        case kBinBytes:
        case kBinBytes8:
          if (!policy_.allow_bytes) fail(std::string("refused opcode ") + op_name(c));
          [[fallthrough]];
        case kShortBinUnicode:
        case kBinUnicode:
        case kBinUnicode8: {
          const std::size_t width = (c == kShortBinUnicode || c == kShortBinBytes) ? 1
                                    : (c == kBinUnicode8 || c == kBinBytes8)       ? 8
                                                                                   : 4;
          need(pos, width);
          len = width == 1 ? p_[pos] : width == 4 ? le32(p_ + pos) : le64(p_ + pos);
          pos += width;
          break;
        }
        case kFrame:  // frames only group opcodes; their bounds just have to be inside the data
          need(pos, 8);
          need(pos + 8, le64(p_ + pos) > n_ ? n_ + 1 : le64(p_ + pos));
          pos += 8;
          continue;
        case kBinPut:
        case kLongBinPut:
        case kMemoize: {
          std::uint64_t index = puts;
          if (c != kMemoize) {
            need(pos, c == kBinPut ? 1 : 4);
            index = c == kBinPut ? p_[pos] : le32(p_ + pos);
            pos += c == kBinPut ? 1 : 4;
          }
          mark_put(index);
          ++puts;
          continue;
        }
        case kBinGet:
        case kLongBinGet: {
          need(pos, c == kBinGet ? 1 : 4);
          const std::uint64_t index = c == kBinGet ? p_[pos] : le32(p_ + pos);
          pos += c == kBinGet ? 1 : 4;
          if (index >= memo_state_.size() || memo_state_[index] == kUnset)
            fail("memo index " + std::to_string(index) + " not set");
          memo_state_[index] = kReferenced;
          continue;
        }
        case kGlobal: {
          std::string_view module, name;
          pos = global_names(pos, module, name);
          if (resolve(module, name) < 0)
            fail("refused global " + printable(module) + "." + printable(name));
          continue;
        }
        case kStop:
          if (pos != n_) {
            at_ = pos;
            fail("data after STOP");
          }
          finish_scan();
          return;
        default:
          if (const char* name = op_name(c)) fail(std::string("refused opcode ") + name);
          char hex[8];
          std::snprintf(hex, sizeof hex, "0x%02x", c);
          fail(std::string("unknown opcode ") + hex);
      }
      need(pos, len > n_ ? n_ + 1 : static_cast<std::size_t>(len));
      pos += static_cast<std::size_t>(len);
    }
  }

  // Reads GLOBAL's two lines; returns the position after them.
  std::size_t global_names(std::size_t pos, std::string_view& module,
                           std::string_view& name) const {
    auto line = [&](std::string_view& out) {
      const void* nl = pos < n_ ? std::memchr(p_ + pos, '\n', n_ - pos) : nullptr;
      if (nl == nullptr) fail("stream ends early");
      const std::size_t end = static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - p_);
      out = std::string_view(reinterpret_cast<const char*>(p_) + pos, end - pos);
      pos = end + 1;
    };
    line(module);
    line(name);
    return pos;
  }

  int resolve(std::string_view module, std::string_view name) const {
    if (policy_.allow_bytes && module == "_codecs" && name == "encode") return kEncode;
    for (std::size_t i = 0; i < policy_.classes.size(); ++i)
      if (policy_.classes[i].module == module && policy_.classes[i].name == name)
        return static_cast<int>(kFirstClass + i);
    return -1;
  }

  void mark_put(std::uint64_t index) {
    // Python numbers the memo from 0 up; an index beyond the stream's length cannot be honest,
    // and capping it keeps the table within the input's size.
    if (index > n_) fail("memo index " + std::to_string(index) + " out of range");
    if (index >= memo_state_.size())
      memo_state_.resize(std::max<std::size_t>(index + 1, memo_state_.size() * 2), kUnset);
    if (memo_state_[index] != kUnset) fail("memo index " + std::to_string(index) + " set twice");
    memo_state_[index] = kUnused;
  }

  void finish_scan() {
    std::int32_t next = 0;
    for (std::int32_t& s : memo_state_)
      if (s == kReferenced) s = next++;
    memo_.resize(static_cast<std::size_t>(next));
  }

  // ---- Pass 2: build the value on an explicit stack. Lengths were checked by the scan.

  Value build() {
    stack_.reserve(64);
    std::size_t pos = 2;
    std::uint32_t puts = 0;
    for (;;) {
      at_ = pos;
      const unsigned char c = p_[pos++];
      switch (c) {
        case kFrame:
          pos += 8;
          break;
        case kMark:
          if (marks_.size() >= max_depth_) fail_depth();
          marks_.push_back(stack_.size());
          break;
        case kEmptyDict:
          push(Dict{}, 1);
          break;
        case kEmptyList:
          push(List{}, 1);
          break;
        case kEmptyTuple:
          push(Tuple{}, 1);
          break;
        case kNone:
          push(Nil{}, 0);
          break;
        case kNewTrue:
          push(true, 0);
          break;
        case kNewFalse:
          push(false, 0);
          break;
        case kBinInt1:
          push(std::int64_t{p_[pos]}, 0);
          pos += 1;
          break;
        case kBinInt2:
          push(std::int64_t{p_[pos] | p_[pos + 1] << 8}, 0);
          pos += 2;
          break;
        case kBinInt:
          push(std::int64_t{static_cast<std::int32_t>(le32(p_ + pos))}, 0);
          pos += 4;
          break;
        case kLong1:
        case kLong4: {
          const std::size_t n = c == kLong1 ? p_[pos] : le32(p_ + pos);
          pos += c == kLong1 ? 1 : 4;
          std::uint64_t u = 0;
          for (std::size_t k = 0; k < n && k < 8; ++k) u |= std::uint64_t{p_[pos + k]} << (8 * k);
          if (n > 0 && n < 8 && (p_[pos + n - 1] & 0x80) != 0) u |= ~std::uint64_t{0} << (8 * n);
          if (n > 8 && !fits_64(p_ + pos, n)) {
            // Read on, so that a damaged stream is still told apart from a whole one.
            if (!too_wide_) too_wide_at_ = at_;
            too_wide_ = true;
            push(Nil{}, 0);
          } else {
            push(static_cast<std::int64_t>(u), 0);
          }
          pos += n;
          break;
        }
        case kBinFloat: {
          std::uint64_t u = 0;
          for (int k = 0; k < 8; ++k) u = u << 8 | p_[pos + k];
          push(std::bit_cast<double>(u), 0);
          pos += 8;
          break;
        }
        case kShortBinUnicode:
        case kBinUnicode:
        case kBinUnicode8:
        case kShortBinBytes:
        case kBinBytes:
        case kBinBytes8: {
          const bool text = c == kShortBinUnicode || c == kBinUnicode || c == kBinUnicode8;
          const std::size_t width = (c == kShortBinUnicode || c == kShortBinBytes) ? 1
                                    : (c == kBinUnicode8 || c == kBinBytes8)       ? 8
                                                                                   : 4;
          const std::size_t len = width == 1   ? p_[pos]
                                  : width == 4 ? le32(p_ + pos)
                                               : static_cast<std::size_t>(le64(p_ + pos));
          pos += width;
          std::string_view s(reinterpret_cast<const char*>(p_) + pos, len);
          if (!text) {
            push(Bytes{std::string(s)}, 0);
          } else {
            if (!is_utf8(s)) fail("invalid UTF-8");
            push(s, 0);
          }
          pos += len;
          break;
        }
        case kBinPut:
          put(p_[pos]);
          pos += 1;
          ++puts;
          break;
        case kLongBinPut:
          put(le32(p_ + pos));
          pos += 4;
          ++puts;
          break;
        case kMemoize:
          put(puts++);
          break;
        case kBinGet:
          get(p_[pos]);
          pos += 1;
          break;
        case kLongBinGet:
          get(le32(p_ + pos));
          pos += 4;
          break;
        case kAppend:
          append();
          break;
        case kAppends:
          appends();
          break;
        case kSetItem:
          setitem();
          break;
        case kSetItems:
          setitems();
          break;
        case kTuple1:
        case kTuple2:
        case kTuple3:
          tuple(stack_.size() - (c - kTuple1 + 1));
          break;
        case kTuple:
          tuple(pop_mark());
          break;
        case kGlobal: {
          std::string_view module, name;
          pos = global_names(pos, module, name);
          push(Nil{}, 0, static_cast<std::uint16_t>(resolve(module, name)));
          break;
        }
        case kStackGlobal:
          stack_global();
          break;
        case kNewObj:
          newobj();
          break;
        case kReduce:
          reduce();
          break;
        case kBuild:
          build_state();
          break;
        case kStop:
          return stop();
        default:
          fail("unknown opcode");  // the scan let nothing else through
      }
    }
  }

  // Two's complement in n > 8 bytes: it fits when every byte past the eighth only repeats the
  // sign of the eighth.
  static bool fits_64(const unsigned char* b, std::size_t n) {
    const unsigned char fill = (b[7] & 0x80) != 0 ? 0xff : 0x00;
    for (std::size_t k = 8; k < n; ++k)
      if (b[k] != fill) return false;
    return true;
  }

  [[noreturn]] void fail_depth() const {
    fail("nesting deeper than " + std::to_string(max_depth_));
  }

  // Builds the value in its stack slot from whatever Value can be made of.
  template <class T>
  void push(T&& v, std::uint32_t depth, std::uint16_t global = kPlain) {
    count(1);
    stack_.emplace_back(std::forward<T>(v), depth, global);
  }

  void count(std::size_t values) {
    values_ += values;
    if (values_ > policy_.max_values) fail("more values than a document may hold");
  }

  std::size_t fence() const { return marks_.empty() ? 0 : marks_.back(); }

  void require(std::size_t k) const {
    if (stack_.size() - fence() < k) fail("stack underflow");
  }

  std::size_t pop_mark() {
    if (marks_.empty()) fail("MARK missing");
    const std::size_t m = marks_.back();
    marks_.pop_back();
    return m;
  }

  // The container below a MARK that was just popped.
  Slot& below_mark(std::size_t m) {
    if (m == 0 || m - 1 < fence()) fail("stack underflow");
    return stack_[m - 1];
  }

  [[noreturn]] void bad_operand() const {
    fail(std::string("bad operand for ") + op_name(p_[at_]));
  }

  // An entry leaves the stack: it must be a value, and memo entries waiting for it get it now.
  Value&& take(Slot& s) {
    if (s.global != kPlain) bad_operand();
    if (s.watch >= 0) settle(s);
    return std::move(s.v);
  }

  void deepen(Slot& container, std::uint32_t item_depth) {
    if (item_depth + 1 > container.depth) {
      container.depth = item_depth + 1;
      if (container.depth > max_depth_) fail_depth();
    }
  }

  template <class Vec>
  static void grow(Vec& v, std::size_t extra) {
    if (v.capacity() - v.size() < extra) v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
  }

  void append() {
    require(2);
    Slot& target = stack_[stack_.size() - 2];
    if (target.global != kPlain || !target.v.is_list()) bad_operand();
    Slot& item = stack_.back();
    deepen(target, item.depth);
    target.v.as_list().items.push_back(take(item));
    stack_.pop_back();
  }

  void appends() {
    const std::size_t m = pop_mark();
    Slot& target = below_mark(m);
    if (target.global != kPlain || !target.v.is_list()) bad_operand();
    auto& items = target.v.as_list().items;
    grow(items, stack_.size() - m);
    for (std::size_t i = m; i < stack_.size(); ++i) {
      deepen(target, stack_[i].depth);
      items.push_back(take(stack_[i]));
    }
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(m), stack_.end());
  }

  // Keys must be hashable in Python: no lists, dicts or objects, also not inside a tuple.
  void check_key(const Value& key) {
    if (key.is_str() || !(key.is_list() || key.is_dict() || key.is_instance() || key.is_tuple()))
      return;
    scratch_.clear();
    scratch_.push_back(&key);
    while (!scratch_.empty()) {
      const Value* v = scratch_.back();
      scratch_.pop_back();
      if (v->is_list() || v->is_dict() || v->is_instance()) fail("unhashable key");
      if (v->is_tuple())
        for (const Value& item : v->as_tuple().items) scratch_.push_back(&item);
    }
  }

  void setitem() {
    require(3);
    Slot& target = stack_[stack_.size() - 3];
    if (target.global != kPlain || !target.v.is_dict()) bad_operand();
    Slot& key = stack_[stack_.size() - 2];
    Slot& value = stack_.back();
    check_key(key.v);
    deepen(target, std::max(key.depth, value.depth));
    auto& items = target.v.as_dict().items;
    if (!items.empty()) needs_dedupe_ = true;
    Value k = take(key);
    items.emplace_back(std::move(k), take(value));
    stack_.resize(stack_.size() - 2);
  }

  void setitems() {
    const std::size_t m = pop_mark();
    Slot& target = below_mark(m);
    if (target.global != kPlain || !target.v.is_dict() || (stack_.size() - m) % 2 != 0)
      bad_operand();
    Dict& d = target.v.as_dict();
    const bool was_empty = d.items.empty();
    grow(d.items, (stack_.size() - m) / 2);
    for (std::size_t i = m; i < stack_.size(); i += 2) {
      check_key(stack_[i].v);
      deepen(target, std::max(stack_[i].depth, stack_[i + 1].depth));
      Value k = take(stack_[i]);
      d.items.emplace_back(std::move(k), take(stack_[i + 1]));
    }
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(m), stack_.end());
    // The usual case, a whole dict in one batch, is checked for repeated keys right away; other
    // ways of growing a dict are checked once at the end, so no stream can make this quadratic.
    if (was_empty)
      dedupe(d);
    else
      needs_dedupe_ = true;
  }

  void tuple(std::size_t first) {
    if (first < fence() || first > stack_.size()) fail("stack underflow");
    std::vector<Value> items;
    items.reserve(stack_.size() - first);
    Slot tuple_slot;
    tuple_slot.depth = 1;
    for (std::size_t i = first; i < stack_.size(); ++i) {
      deepen(tuple_slot, stack_[i].depth);
      items.push_back(take(stack_[i]));
    }
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(first), stack_.end());
    push(Tuple{std::move(items)}, tuple_slot.depth);
  }

  void stack_global() {
    require(2);
    Slot& module = stack_[stack_.size() - 2];
    Slot& name = stack_.back();
    if (module.global != kPlain || name.global != kPlain || !module.v.is_str() || !name.v.is_str())
      bad_operand();
    const int g = resolve(module.v.as_str(), name.v.as_str());
    if (g < 0)
      fail("refused global " + printable(module.v.as_str()) + "." + printable(name.v.as_str()));
    stack_.resize(stack_.size() - 2);
    push(Nil{}, 0, static_cast<std::uint16_t>(g));
  }

  void newobj() {
    require(2);
    const Slot& cls = stack_[stack_.size() - 2];
    const Slot& args = stack_.back();
    if (cls.global < kFirstClass || args.global != kPlain || !args.v.is_tuple() ||
        !args.v.as_tuple().items.empty())
      fail("refused NEWOBJ");
    const ClassName& name = policy_.classes[cls.global - kFirstClass];
    stack_.resize(stack_.size() - 2);
    push(Instance{name.module, name.name, {}}, 1);
  }

  // Only the byte-string form: _codecs.encode(<text of code points below 256>, "latin1").
  void reduce() {
    require(2);
    const Slot& callable = stack_[stack_.size() - 2];
    const Slot& args = stack_.back();
    if (callable.global != kEncode || args.global != kPlain || !args.v.is_tuple())
      fail("refused REDUCE");
    const auto& items = args.v.as_tuple().items;
    if (items.size() != 2 || !items[0].is_str() || !items[1].is_str() ||
        items[1].as_str() != "latin1")
      fail("refused REDUCE");
    const std::string& text = items[0].as_str();
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < 0x80) {
        bytes += static_cast<char>(c);
      } else if ((c == 0xc2 || c == 0xc3) && i + 1 < text.size()) {
        bytes +=
            static_cast<char>((c & 0x03) << 6 | (static_cast<unsigned char>(text[++i]) & 0x3f));
      } else {
        fail("refused REDUCE");  // a code point above U+00FF is no byte
      }
    }
    stack_.resize(stack_.size() - 2);
    push(Bytes{std::move(bytes)}, 0);
  }

  void build_state() {
    require(2);
    Slot& target = stack_[stack_.size() - 2];
    Slot& state = stack_.back();
    if (target.global != kPlain || !target.v.is_instance() || state.global != kPlain ||
        !state.v.is_dict())
      fail("refused BUILD");
    for (const auto& [k, v] : state.v.as_dict().items)
      if (!k.is_str()) fail("refused BUILD");
    target.depth = std::max(target.depth, state.depth);
    Dict& fields = target.v.as_instance().state;
    Value s = take(state);
    if (fields.items.empty()) {
      fields = std::move(s.as_dict());
    } else {
      for (auto& item : s.as_dict().items) fields.items.push_back(std::move(item));
      needs_dedupe_ = true;
    }
    stack_.pop_back();
  }

  Value stop() {
    if (!marks_.empty() || stack_.size() != 1 || stack_[0].global != kPlain) bad_operand();
    if (too_wide_) throw PickleRangeError("integer wider than 64 bits", too_wide_at_);
    Value result = std::move(stack_[0].v);
    if (needs_dedupe_) dedupe_all(result);
    return result;
  }

  // ---- Memo

  void put(std::uint32_t index) {
    require(1);
    const std::int32_t id = memo_state_[index];
    if (id < 0) return;  // never referenced: nothing to keep
    Slot& top = stack_.back();
    MemoEntry& e = memo_[static_cast<std::size_t>(id)];
    e.global = top.global;
    if (top.global == kPlain && (top.v.is_list() || top.v.is_dict() || top.v.is_instance())) {
      e.pending = static_cast<std::int64_t>(stack_.size() - 1);
      e.next = top.watch;
      top.watch = id;
    } else {
      keep(e, top);
    }
  }

  void keep(MemoEntry& e, const Slot& s) {
    e.v = s.v;
    e.depth = s.depth;
    e.weight = weight(e.v);
    e.nodes = nodes_;
    e.pending = -1;
    charge(e.weight);
    count(e.nodes);
  }

  void settle(Slot& s) {
    for (std::int32_t id = s.watch; id >= 0;) {
      MemoEntry& e = memo_[static_cast<std::size_t>(id)];
      keep(e, s);
      id = e.next;
    }
    s.watch = -1;
  }

  void get(std::uint32_t index) {
    const MemoEntry& e = memo_[static_cast<std::size_t>(memo_state_[index])];
    if (e.pending >= static_cast<std::int64_t>(stack_.size())) fail("stack underflow");
    if (e.pending >= 0) {
      const Slot& src = stack_[static_cast<std::size_t>(e.pending)];
      charge(weight(src.v) - kNode);
      count(nodes_ - 1);
      Value copy = src.v;
      const std::uint32_t depth = src.depth;
      push(std::move(copy), depth);
    } else {
      charge(e.weight - kNode);  // the copy's own node is paid for by the GET's bytes
      count(e.nodes - 1);
      push(e.v, e.depth, e.global);
    }
  }

  void charge(std::size_t bytes) {
    copied_ += bytes;
    if (copied_ > policy_.max_copy_bytes) fail("copies of shared values exceed the limit");
  }

  // Estimated memory of a value: its nodes and the heap bytes of its longer texts. Leaves the
  // number of nodes in nodes_.
  std::size_t weight(const Value& root) {
    std::size_t total = 0;
    nodes_ = 0;
    scratch_.clear();
    scratch_.push_back(&root);
    auto text = [](const std::string& s) { return s.size() > kInlineText ? s.size() : 0; };
    while (!scratch_.empty()) {
      const Value* v = scratch_.back();
      scratch_.pop_back();
      total += kNode;
      ++nodes_;
      switch (v->kind()) {
        case Value::Kind::kStr:
          total += text(v->as_str());
          break;
        case Value::Kind::kBytes:
          total += text(v->as_bytes().data);
          break;
        case Value::Kind::kList:
        case Value::Kind::kTuple:
          for (const Value& item : v->items()) scratch_.push_back(&item);
          break;
        case Value::Kind::kInstance:
          total += text(v->as_instance().module) + text(v->as_instance().name);
          [[fallthrough]];
        case Value::Kind::kDict: {
          const Dict& d = v->is_dict() ? v->as_dict() : v->as_instance().state;
          for (const auto& [k, item] : d.items) {
            scratch_.push_back(&k);
            scratch_.push_back(&item);
          }
          break;
        }
        default:
          break;
      }
    }
    return total;
  }

  // ---- Repeated keys: Python keeps the first position and the last value. Only text keys are
  // merged; other keys are rare and kept as they come.

  void dedupe(Dict& d) {
    auto& items = d.items;
    const std::size_t n = items.size();
    if (n < 2) return;
    auto key = [&](std::size_t i) { return std::get_if<std::string>(&items[i].first.data()); };
    gone_.clear();
    if (n <= 8) {
      for (std::size_t i = 1; i < n; ++i) {
        const std::string* k = key(i);
        if (k == nullptr) continue;
        for (std::size_t j = 0; j < i; ++j) {
          const std::string* kj = key(j);
          if (kj != nullptr && *kj == *k) {
            items[j].second = std::move(items[i].second);
            gone_.push_back(i);
            break;
          }
        }
      }
    } else {
      if (known_keys(d)) return;
      const std::size_t size = std::bit_ceil(2 * n);
      const std::size_t mask = size - 1;
      table_.assign(size, 0);
      for (std::size_t i = 0; i < n; ++i) {
        const std::string* k = key(i);
        if (k == nullptr) continue;
        for (std::size_t h = hash_bytes(k->data(), k->size()) & mask;; h = (h + 1) & mask) {
          if (table_[h] == 0) {
            table_[h] = i + 1;
            break;
          }
          const std::size_t j = table_[h] - 1;
          if (*key(j) == *k) {
            items[j].second = std::move(items[i].second);
            gone_.push_back(i);
            break;
          }
        }
      }
    }
    if (gone_.empty()) {
      if (n > 8) remember_keys(d);
      return;
    }
    std::size_t w = 0, g = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (g < gone_.size() && gone_[g] == i) {
        ++g;
        continue;
      }
      if (w != i) items[w] = std::move(items[i]);
      ++w;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(w), items.end());
  }

  // The objects of one class repeat one list of keys: a dict whose keys are, in order, those
  // of a dict already found without repeats has none either.
  static constexpr std::size_t kKnownKeyLists = 4;

  bool known_keys(const Dict& d) const {
    for (const auto& keys : known_) {
      if (keys.size() != d.items.size()) continue;
      bool same = true;
      for (std::size_t i = 0; same && i < keys.size(); ++i) {
        const std::string* k = std::get_if<std::string>(&d.items[i].first.data());
        same = k != nullptr && *k == keys[i];
      }
      if (same) return true;
    }
    return false;
  }

  void remember_keys(const Dict& d) {
    std::vector<std::string> keys;
    keys.reserve(d.items.size());
    for (const auto& [k, v] : d.items) {
      const std::string* s = std::get_if<std::string>(&k.data());
      if (s == nullptr) return;  // other keys are rare: not worth a list
      keys.push_back(*s);
    }
    if (known_.size() < kKnownKeyLists) {
      known_.push_back(std::move(keys));
    } else {
      known_[next_known_++ % kKnownKeyLists] = std::move(keys);
    }
  }

  void dedupe_all(Value& root) {
    std::vector<Value*> todo{&root};
    while (!todo.empty()) {
      Value* v = todo.back();
      todo.pop_back();
      Dict* d = v->is_dict() ? &v->as_dict() : v->is_instance() ? &v->as_instance().state : nullptr;
      if (d != nullptr) {
        dedupe(*d);
        for (auto& [k, item] : d->items) todo.push_back(&item);
      } else if (v->is_list()) {
        for (Value& item : v->as_list().items) todo.push_back(&item);
      } else if (v->is_tuple()) {
        // Value offers tuples read-only; this Value is ours and not const.
        for (const Value& item : v->as_tuple().items) todo.push_back(const_cast<Value*>(&item));
      }
    }
  }

  const unsigned char* p_;
  std::size_t n_;
  const ReaderPolicy& policy_;
  std::size_t max_depth_;
  std::size_t at_ = 0;  // offset of the opcode being read, for messages

  std::vector<std::int32_t> memo_state_;  // by memo index: kUnset, kUnused or a memo_ slot
  std::vector<MemoEntry> memo_;
  std::vector<Slot> stack_;
  std::vector<std::size_t> marks_;
  std::size_t copied_ = 0;
  std::size_t values_ = 0;
  std::size_t nodes_ = 0;  // nodes of the value weight() last measured
  bool needs_dedupe_ = false;
  bool too_wide_ = false;
  std::size_t too_wide_at_ = 0;

  std::vector<const Value*> scratch_;
  std::vector<std::size_t> table_;
  std::vector<std::size_t> gone_;
  std::vector<std::vector<std::string>> known_;  // key lists found without repeats
  std::size_t next_known_ = 0;
};

}  // namespace
}  // namespace detail

Value pickle_loads(std::string_view bytes, const ReaderPolicy& policy, ReadStats* stats) {
  return detail::Reader(bytes, policy).run(stats);
}

}  // namespace vemmo
