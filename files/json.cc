// JSON text: a strict recursive reader with depth and size limits, and the string writer.
#include "files/json.h"

#include <cstdio>
#include <functional>
#include <unordered_set>

#include "text/unicode.h"

namespace vemmo::json {

// Scans the members in text order and returns the first match. Parsed objects hold each name at
// most once, but an Object built in code may repeat a name, and then the first one wins.
const Json* Json::find(std::string_view name) const {
  if (!is_object()) return nullptr;
  for (const auto& [k, val] : object())
    if (k == name) return &val;
  return nullptr;
}

// Reuses the const search; the cast is sound because this overload is only called on a non-const
// Json.
Json* Json::find(std::string_view name) {
  return const_cast<Json*>(static_cast<const Json&>(*this).find(name));
}

namespace {

using unicode::append_utf8;
using unicode::decode_utf8;

// Reads in one pass with the cursor i_ over s_. values_ counts values across the whole document,
// and member names do not count. limits_ is a reference, so the Limits must outlive the Reader; in
// parse, they do for the call.
class Reader {
 public:
  Reader(std::string_view text, const Limits& limits) : s_(text), limits_(limits) {}

  // Checks the whole text as UTF-8 first, so string() can copy bytes without decoding them.
  Json document() {
    if (!decode_utf8(s_)) fail("the text is not UTF-8");
    skip_blanks();
    Json j = value(0);
    skip_blanks();
    if (i_ != s_.size()) fail("text after the value");
    return j;
  }

 private:
  // The byte offset in the message is wherever the cursor stopped.
  [[noreturn]] void fail(const std::string& why) const {
    throw ParseError("JSON: " + why + " (byte " + std::to_string(i_) + ")");
  }

  void skip_blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }

  // substr clamps at the end of the text, so a word cut short simply does not match.
  bool take(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  // depth counts the open containers. value(0) for a top-level '[' calls array(1), and so on. A
  // container met at depth 64 fails, so at most 64 nested levels are read with the default limit.
  Json value(std::size_t depth) {
    if (++values_ > limits_.max_values) fail("more values than a document may hold");
    if (i_ >= s_.size()) fail("the text ends where a value should be");
    char c = s_[i_];
    if (c == '{' || c == '[') {
      if (depth >= limits_.max_depth) fail("nested too deeply");
      return c == '{' ? object(depth + 1) : array(depth + 1);
    }
    if (c == '"') return Json{string()};
    if (take("null")) return Json{nullptr};
    if (take("true")) return Json{true};
    if (take("false")) return Json{false};
    if (c == '-' || (c >= '0' && c <= '9')) return Json{number()};
    fail("no value");
  }

  // The empty case is handled first. A trailing comma, as in "[1,]", reaches value() at ']' and
  // fails with "no value".
  Json array(std::size_t depth) {
    ++i_;
    Array a;
    skip_blanks();
    if (i_ < s_.size() && s_[i_] == ']') {
      ++i_;
      return Json{std::move(a)};
    }
    for (;;) {
      skip_blanks();
      a.push_back(value(depth));
      skip_blanks();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == ']') {
        ++i_;
        return Json{std::move(a)};
      }
      fail("',' or ']' expected");
    }
  }

  Json object(std::size_t depth) {
    ++i_;
    Object o;
    skip_blanks();
    if (i_ < s_.size() && s_[i_] == '}') {
      ++i_;
      return Json{std::move(o)};
    }
    // A name given twice would let two readers see two documents in one file. The names seen
    // are found through a hash of their places in `o`, which stay valid as `o` grows.
    const auto name_at = [&o](std::size_t k) -> const std::string& { return o[k].first; };
    const auto hash = [&](std::size_t k) { return std::hash<std::string>{}(name_at(k)); };
    const auto same = [&](std::size_t a, std::size_t b) { return name_at(a) == name_at(b); };
    std::unordered_set<std::size_t, decltype(hash), decltype(same)> seen(0, hash, same);
    for (;;) {
      skip_blanks();
      if (i_ >= s_.size() || s_[i_] != '"') fail("a member name expected");
      // The member is stored with its name before the duplicate check, because the set hashes
      // names through their places in o. Its value is filled in once ':' is read.
      o.emplace_back(string(), Json{});
      if (!seen.insert(o.size() - 1).second)
        fail("the member \"" + o.back().first + "\" is given twice");
      skip_blanks();
      if (i_ >= s_.size() || s_[i_] != ':') fail("':' expected");
      ++i_;
      skip_blanks();
      o.back().second = value(depth);
      skip_blanks();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == '}') {
        ++i_;
        return Json{std::move(o)};
      }
      fail("',' or '}' expected");
    }
  }

  // Reads exactly four hex digits of either case: "00e9" gives 0xE9.
  unsigned hex4() {
    if (i_ + 4 > s_.size()) fail("a short \\u escape");
    unsigned u = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[i_++];
      u <<= 4;
      if (c >= '0' && c <= '9') {
        u |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        u |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        u |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        fail("a bad \\u escape");
      }
    }
    return u;
  }

  std::string string() {
    ++i_;  // the opening quote
    std::string out;
    for (;;) {
      if (i_ >= s_.size()) fail("a string without its end");
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return out;
      }
      if (c < 0x20) fail("a control character inside a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        ++i_;
        continue;
      }
      if (++i_ >= s_.size()) fail("a string without its end");
      char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned u = hex4();
          if (u >= 0xDC00 && u <= 0xDFFF) fail("a lone surrogate");
          if (u >= 0xD800 && u <= 0xDBFF) {
            if (!take("\\u")) fail("a lone surrogate");
            unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("a lone surrogate");
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, static_cast<char32_t>(u));
          break;
        }
        default:
          fail("a bad escape");
      }
    }
  }

  // Only called when the cursor is on '-' or a digit. A leading 0 is taken alone, so in "01" the
  // "1" is left over and the caller fails on it. The text is kept unconverted.
  Number number() {
    std::size_t start = i_;
    if (s_[i_] == '-') ++i_;
    auto digits = [&] {
      std::size_t from = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      if (i_ == from) fail("a number without digits");
    };
    if (i_ < s_.size() && s_[i_] == '0') {
      ++i_;
    } else {
      digits();
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      digits();
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      digits();
    }
    // The length limit is checked after scanning, over the sign, digits, point and exponent
    // together.
    if (i_ - start > 64) fail("a number of too many digits");
    return Number{std::string(s_.substr(start, i_ - start))};
  }

  std::string_view s_;
  const Limits& limits_;
  std::size_t i_ = 0;
  std::size_t values_ = 0;
};

}  // namespace

Json parse(std::string_view text, const Limits& limits) { return Reader(text, limits).document(); }

void write_string(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace vemmo::json
