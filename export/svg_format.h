// SVG text pieces: numbers, colours, dash lists, escaping, and elements with their serialisation.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemmo::svg {

// The shortest decimal text that reads back as the same double; whole values keep ".0" (50.0),
// magnitudes below 0.0001 or from 1e16 upwards take the exponent form (1e-05, 1.5e+16).
std::string fmt_float(double d);
// "%0.3f", as the root's size attributes are written.
std::string fmt_fixed3(double d);

// A Tk colour's 16-bit components as #rgb when every pair of hex digits repeats, else #rrggbb.
std::string html_color(const std::array<unsigned, 3>& rgb16);

// Tk's character dash patterns ("-", ".", ",", "_" and blanks) for a line of this width.
std::vector<int> parse_dash(std::string_view pattern, double width);
// The integers of a dash list written as integers separated by blanks; nothing otherwise.
std::optional<std::vector<int>> dash_integers(std::string_view pattern);
std::string join_ints(const std::vector<int>& v, char sep);

// &, <, > and " as entity references, a carriage return as &#13;, and the characters XML 1.0
// cannot carry left out (controls other than tab and line feed, U+FFFE, U+FFFF, surrogates, and
// bytes that are no UTF-8); every other character unchanged.
std::string escape(std::string_view text);

// One SVG element: its attributes in the order they were first set, and, for a text element,
// its text content. Attribute names are string literals (they are only referred to).
struct Element {
  std::string name;
  std::vector<std::pair<std::string_view, std::string>> attrs;
  std::optional<std::string> text;
  std::vector<Element> children;  // of a text: its <tspan> pieces, written after its text

  Element() = default;
  explicit Element(std::string n) : name(std::move(n)) {}
  // Sets an attribute; setting one again keeps its place.
  void set(std::string_view key, std::string value);
  const std::string* get(std::string_view key) const;
  void serialize(std::string& out) const;
};

// The whole document: declaration, document type, the root with its attributes and children.
std::string serialize_document(const Element& root, const std::vector<Element>& children);

inline constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";

}  // namespace vemmo::svg
