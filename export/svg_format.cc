// SVG text pieces: numbers, colours, dash lists, escaping and serialisation.
#include "export/svg_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vemmo::svg {

// This gives the shortest digits that read back as d. Exponents from -4 to 15 are laid out in
// fixed notation, always with a decimal point; others are written in scientific form.
std::string fmt_float(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
  char sci[40];
  // One byte is kept free for the terminator written below.
  auto res = std::to_chars(sci, sci + sizeof sci - 1, d, std::chars_format::scientific);
  *res.ptr = '\0';
  // sci is [-]d[.ddd]e(+|-)xx: take the digits and the exponent apart.
  const char* p = sci;
  char out[64];
  size_t n = 0;
  if (*p == '-') out[n++] = *p++;
  char digits[24];
  size_t nd = 0;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[nd++] = *p;
  // p sits on 'e', and atoi reads the signed exponent after it.
  int exp = std::atoi(p + 1);
  // For example, 1e16 gives digits "1" with exp 16, written "1e+16". 1.5e-7 gives "1.5e-07", since
  // the exponent has at least two digits.
  if (exp < -4 || exp >= 16) {
    out[n++] = digits[0];
    if (nd > 1) {
      out[n++] = '.';
      for (size_t i = 1; i < nd; ++i) out[n++] = digits[i];
    }
    n += static_cast<size_t>(
        std::snprintf(out + n, sizeof out - n, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp)));
    return std::string(out, n);
  }
  // For example, 0.00123 gives digits "123" with exp -3: "0.", two zeros, then "123".
  if (exp < 0) {
    out[n++] = '0';
    out[n++] = '.';
    for (int i = 0; i < -exp - 1; ++i) out[n++] = '0';
    for (size_t i = 0; i < nd; ++i) out[n++] = digits[i];
    return std::string(out, n);
  }
  // For example, 1500 gives digits "15" with exp 3, so int_len is 4: "1500.0". 12.5 gives "12.5".
  size_t int_len = static_cast<size_t>(exp) + 1;
  for (size_t i = 0; i < int_len; ++i) out[n++] = i < nd ? digits[i] : '0';
  out[n++] = '.';
  if (nd <= int_len) {
    out[n++] = '0';
  } else {
    for (size_t i = int_len; i < nd; ++i) out[n++] = digits[i];
  }
  return std::string(out, n);
}

std::string fmt_fixed3(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%0.3f", d);
  return buf;
}

std::string html_color(const std::array<unsigned, 3>& rgb16) {
  static const char* hex = "0123456789abcdef";
  char pairs[3][2];
  bool repeating = true;
  for (int i = 0; i < 3; ++i) {
    // Each 16-bit channel keeps its high byte: 0xffff gives ff and 0x8080 gives 80.
    unsigned v = (rgb16[i] / 256) & 0xff;
    pairs[i][0] = hex[v >> 4];
    pairs[i][1] = hex[v & 15];
    // The short form needs every channel to repeat its digit: #ff8800 becomes #f80, but #ff8801
    // stays long.
    repeating = repeating && pairs[i][0] == pairs[i][1];
  }
  std::string out = "#";
  for (auto& p : pairs) {
    out += p[0];
    if (!repeating) out += p[1];
  }
  return out;
}

std::vector<int> parse_dash(std::string_view pattern, double width) {
  // The width is rounded half up, with a minimum of 1: 2.4 gives 2 and 0 gives 1.
  int w = std::max(1, static_cast<int>(width + 0.5));
  std::vector<int> out;
  for (char c : pattern) {
    switch (c) {
      case '_':
        // For example, "-." at width 2 gives 12 8 4 8.
        out.insert(out.end(), {8 * w, 4 * w});
        break;
      case '-':
        out.insert(out.end(), {6 * w, 4 * w});
        break;
      case ',':
        out.insert(out.end(), {4 * w, 4 * w});
        break;
      case '.':
        out.insert(out.end(), {2 * w, 4 * w});
        break;
      case ' ':
        // A space lengthens the last gap by w + 1, so "- " at width 1 gives 6 6. A leading space
        // has nothing to lengthen and is ignored.
        if (!out.empty()) out.back() += w + 1;
        break;
      // Other characters are ignored, so a pattern made only of them gives an empty list.
      default:
        break;
    }
  }
  return out;
}

// The pattern is read as blank-separated integers. Any other word ("1.5", "+" alone, out of range)
// gives nothing, and so does a pattern with no words.
std::optional<std::vector<int>> dash_integers(std::string_view pattern) {
  std::vector<int> out;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (i < pattern.size()) {
    while (i < pattern.size() && blank(pattern[i])) ++i;
    if (i == pattern.size()) break;
    size_t j = i;
    while (j < pattern.size() && !blank(pattern[j])) ++j;
    std::string_view word = pattern.substr(i, j - i);
    // One leading '+' is dropped; a '-' is left for from_chars, which reads a negative value.
    if (word.front() == '+') word.remove_prefix(1);
    int v = 0;
    auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    if (word.empty() || r.ec != std::errc() || r.ptr != word.data() + word.size())
      return std::nullopt;
    out.push_back(v);
    i = j;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string join_ints(const std::vector<int>& v, char sep) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += sep;
    out += std::to_string(v[i]);
  }
  return out;
}

namespace {

// The length of the UTF-8 sequence at p (n bytes left) when it is well formed and its
// character may stand in an XML 1.0 document; 0 for a sequence to leave out (a surrogate,
// U+FFFE, U+FFFF, or bytes that are no UTF-8, such as Tcl's C0 80 for NUL), which is then
// skipped byte by byte.
size_t xml_char_length(const unsigned char* p, size_t n) {
  // Continuation bytes, C0, C1 and F5 through FF are refused as lead bytes.
  const unsigned c = p[0];
  size_t len;
  unsigned cp;
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2;
    cp = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3;
    cp = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off at the end of the text is refused.
  if (len > n) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((p[k] & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (p[k] & 0x3f);
  }
  // Overlong three- and four-byte forms are refused; the two-byte ones are already ruled out by
  // starting the lead range at C2.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff))) return 0;
  if ((cp >= 0xd800 && cp <= 0xdfff) || cp == 0xfffe || cp == 0xffff) return 0;
  return len;
}

// Text as XML character data: markup characters as entity references, a carriage return as
// &#13; (a parser would read a bare one as a line feed), and what XML 1.0 cannot carry left
// out (controls other than tab and line feed, pasted from word processors), so that the
// document stays well formed.
void escape_into(std::string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    // For example, E2 82 AC is copied whole, while a lone 80 is dropped.
    if (c >= 0x80) {
      const size_t len = xml_char_length(p + i, n - i);
      if (len > 0) out.append(text.data() + i, len);
      i += len > 0 ? len : 1;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
      case '\n':
        out += static_cast<char>(c);
        break;
      default:
        // Controls below 0x20 other than tab, line feed and carriage return are dropped.
        if (c >= 0x20) out += static_cast<char>(c);
    }
    ++i;
  }
}

}  // namespace

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  escape_into(out, text);
  return out;
}

// An existing key is replaced in place, which keeps attribute order; a new key is appended.
void Element::set(std::string_view key, std::string value) {
  for (auto& [k, v] : attrs) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  attrs.emplace_back(key, std::move(value));
}

// The pointer points into attrs, and a later set that appends a key can invalidate it.
const std::string* Element::get(std::string_view key) const {
  for (const auto& [k, v] : attrs)
    if (k == key) return &v;
  return nullptr;
}

void Element::serialize(std::string& out) const {
  out += '<';
  out += name;
  for (const auto& [k, v] : attrs) {
    out += ' ';
    out += k;
    out += "=\"";
    escape_into(out, v);
    out += '"';
  }
  // Any text, even an empty one, gives start and end tags with the children after the text.
  // Without text the element is self-closed and its children are not written.
  if (text) {
    out += '>';
    escape_into(out, *text);
    for (const Element& c : children) c.serialize(out);
    out += "</";
    out += name;
    out += '>';
  } else {
    out += "/>";
  }
}

// With children given, the root's own text and children are not written; with none, the root is
// written in its own form.
std::string serialize_document(const Element& root, const std::vector<Element>& children) {
  std::string out =
      "<?xml version=\"1.0\" ?><!DOCTYPE svg  PUBLIC '-//W3C//DTD SVG 1.1//EN'  "
      "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>";
  // The reserve only sets capacity, guessing 160 bytes per child.
  out.reserve(out.size() + children.size() * 160);
  if (children.empty()) {
    root.serialize(out);
    return out;
  }
  out += '<';
  out += root.name;
  for (const auto& [k, v] : root.attrs) {
    out += ' ';
    out += k;
    out += "=\"";
    escape_into(out, v);
    out += '"';
  }
  out += '>';
  for (const auto& c : children) c.serialize(out);
  out += "</";
  out += root.name;
  out += '>';
  return out;
}

}  // namespace vemmo::svg
