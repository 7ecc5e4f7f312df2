// Vertical forms of box and memo texts: rows top to bottom, columns right to left.
#include "text/tategaki.h"

#include <algorithm>
#include <optional>

#include "text/kiwaro.h"
#include "text/unicode.h"

namespace vemmo {
namespace detail {
namespace {

constexpr char32_t kFill = U'\u3000';      // pads short columns
constexpr char32_t kVertBar = U'\uFF5C';   // ｜
constexpr char32_t kYen = U'\uFFE5';       // ￥
constexpr char32_t kKanjiOne = U'\u4E00';  // 一
constexpr char32_t kLongVowel = U'\u30FC';  // ー
constexpr std::u32string_view kMarker = U"##";

std::u32string decode(std::string_view text) {
  std::optional<std::u32string> decoded = unicode::decode_utf8(text);
  if (!decoded) throw kiwaro::Error(kiwaro::kNotText);
  return std::move(*decoded);
}

bool is_dash(char32_t c) {
  // U+2212 is left out on purpose: a typed "-" stays a minus sign.
  return c == kLongVowel || c == U'|' || c == kKanjiOne || c == U'\u2010' || c == kVertBar ||
         c == U'-';
}

std::u32string zentategaki(std::u32string_view basestr) {
  const std::u32string wide = kiwaro::detail::han2zen(unicode::strip(basestr), kiwaro::ALL);
  // Dashes become ｜, except that ￥ right before one asks for a real 一.
  std::u32string text;
  text.reserve(wide.size());
  for (char32_t c : wide) {
    if (!is_dash(c)) {
      text.push_back(c);
    } else if (!text.empty() && text.back() == kYen) {
      text.back() = kKanjiOne;
    } else {
      text.push_back(kVertBar);
    }
  }
  std::vector<std::u32string_view> lines = unicode::split_lines(text);
  std::reverse(lines.begin(), lines.end());
  std::size_t rows = 0;
  for (const auto& line : lines) rows = std::max(rows, line.size());
  std::u32string out;
  out.reserve(rows * (lines.size() + 1));
  for (std::size_t i = 0; i < rows; ++i) {
    if (i > 0) out.push_back(U'\n');
    for (const auto& line : lines) out.push_back(i < line.size() ? line[i] : kFill);
  }
  return out;
}

std::u32string tatedatestr(std::u32string_view datestr) {
  const std::u32string text = kiwaro::detail::zen2han(
      kiwaro::detail::han2zen(unicode::strip(datestr), kiwaro::ALL), kiwaro::DIGIT);
  std::u32string out;
  out.reserve(text.size() * 2);
  const auto add_row = [&out](std::u32string_view row) {
    if (!out.empty()) out.push_back(U'\n');
    out.append(row);
  };
  // Digits are paired from the left; a digit still waiting is a row of its own.
  std::u32string pending;
  for (char32_t c : text) {
    // The long-vowel mark is a horizontal stroke: standing in a column it must turn upright.
    if (c == kLongVowel) c = kVertBar;
    if (c >= U'0' && c <= U'9') {
      pending.push_back(c);
      if (pending.size() == 2) {
        add_row(pending);
        pending.clear();
      }
    } else {
      if (!pending.empty()) add_row(pending);
      pending.clear();
      add_row(std::u32string_view(&c, 1));
    }
  }
  if (!pending.empty()) add_row(pending);
  // Rows of white space at either end go, ideographic spaces inside stay as rows.
  return std::u32string(unicode::strip(out));
}

// Lays out one line (or word) of a memo in the current style, switching at every "##".
std::u32string memo_column(std::u32string_view line, bool& full_width) {
  const auto convert = [&full_width](std::u32string_view segment) {
    return full_width ? zentategaki(segment) : tatedatestr(segment);
  };
  if (line.find(kMarker) == std::u32string_view::npos) return convert(line);
  std::u32string result;
  std::size_t p = 0;
  for (;;) {
    const std::size_t marker = line.find(kMarker, p);
    if (marker == std::u32string_view::npos) {
      result.push_back(U'\n');
      result += convert(line.substr(p));
      break;
    }
    if (marker > p) {
      result.push_back(U'\n');
      result += convert(line.substr(p, marker - p));
    }
    full_width = !full_width;
    p = marker + kMarker.size();
    if (p >= line.size()) break;
  }
  return std::u32string(unicode::strip(result));
}

std::vector<std::string> memo_columns(const std::vector<std::u32string_view>& lines) {
  std::vector<std::string> columns;
  columns.reserve(lines.size());
  bool full_width = false;  // date style first; not reset between lines
  for (const auto& line : lines)
    columns.push_back(unicode::encode_utf8(memo_column(line, full_width)));
  return columns;
}

}  // namespace
}  // namespace detail

std::string zentategaki(std::string_view basestr) {
  return unicode::encode_utf8(detail::zentategaki(detail::decode(basestr)));
}

std::string tatedatestr(std::string_view datestr) {
  return unicode::encode_utf8(detail::tatedatestr(detail::decode(datestr)));
}

std::vector<std::string> memotatenaka(std::string_view memostr) {
  // Full-width letters and digits go back to half-width so the styles decide their width;
  // ideographic spaces are kept as typed.
  const std::u32string text = kiwaro::detail::zen2han(
      detail::decode(memostr), kiwaro::ASCII | kiwaro::DIGIT, std::u32string_view(U"\u3000"));
  return detail::memo_columns(unicode::split_lines(text));
}

std::vector<std::string> memotatenaka_fontsample(std::string_view memostr) {
  const std::u32string text =
      kiwaro::detail::zen2han(detail::decode(memostr), kiwaro::ASCII | kiwaro::DIGIT);
  return detail::memo_columns(unicode::split_words(text));
}

}  // namespace vemmo
