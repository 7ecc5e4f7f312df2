// SVG text pieces: numbers, colours, dash lists, escaping and serialisation.
#include "export/svg_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vemmo::svg {

std::string fmt_float(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
  char sci[40];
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
  int exp = std::atoi(p + 1);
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
  if (exp < 0) {
    out[n++] = '0';
    out[n++] = '.';
    for (int i = 0; i < -exp - 1; ++i) out[n++] = '0';
    for (size_t i = 0; i < nd; ++i) out[n++] = digits[i];
    return std::string(out, n);
  }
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
    unsigned v = (rgb16[i] / 256) & 0xff;
    pairs[i][0] = hex[v >> 4];
    pairs[i][1] = hex[v & 15];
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
  int w = std::max(1, static_cast<int>(width + 0.5));
  std::vector<int> out;
  for (char c : pattern) {
    switch (c) {
      case '_':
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
        if (!out.empty()) out.back() += w + 1;
        break;
      default:
        break;
    }
  }
  return out;
}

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

void escape_into(std::string& out, std::string_view text) {
  for (char c : text) {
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
      default:
        out += c;
    }
  }
}

}  // namespace

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  escape_into(out, text);
  return out;
}

void Element::set(std::string_view key, std::string value) {
  for (auto& [k, v] : attrs) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  attrs.emplace_back(key, std::move(value));
}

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

std::string serialize_document(const Element& root, const std::vector<Element>& children) {
  std::string out =
      "<?xml version=\"1.0\" ?><!DOCTYPE svg  PUBLIC '-//W3C//DTD SVG 1.1//EN'  "
      "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>";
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
