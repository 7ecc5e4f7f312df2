// Code-point helpers shared by the text functions: UTF-8 decoding and the white-space set.
#include "text/unicode.h"

#include <cstdint>

namespace vemmo::unicode {
namespace detail {

// Decodes one character at bytes[pos]; returns its length, or 0 when the bytes there are not a
// valid UTF-8 sequence.
std::size_t decode_one(std::string_view bytes, std::size_t pos, char32_t& out) {
  // Bytes are read as unsigned, so lead values compare against 0x80 and above instead of going
  // negative where char is signed.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(pos);
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  std::size_t len;
  char32_t c;
  char32_t min;
  // Lead bytes 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms,
  // and leads above 0xF4 would go past U+10FFFF. For example, lead 0xE3 gives len 3 and starting
  // bits 0x3.
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off at the end of the view fails here instead of reading past it.
  if (bytes.size() - pos < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const std::uint8_t b = byte(pos + i);
    // Each continuation byte must be 10xxxxxx, and its low six bits are shifted in. For example,
    // E3 80 80 gives ((3<<6|0)<<6)|0 = 0x3000.
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // This rejects overlong forms (E0 80 80 decodes to 0, which is below the 0x800 minimum),
  // surrogates, and F4 90 and above, which exceed U+10FFFF.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  out = c;
  return len;
}

}  // namespace detail

namespace {

// Calls each(position, character) for every character; false when the bytes are not UTF-8.
template <class F>
bool each_char(std::string_view bytes, F&& each) {
  // The loop stops at the first invalid sequence, after `each` has already seen the characters
  // before it. Both callers that collect output return nullopt then, so partial results are
  // dropped.
  for (std::size_t pos = 0; pos < bytes.size();) {
    char32_t c;
    const std::size_t len = detail::decode_one(bytes, pos, c);
    if (len == 0) return false;
    each(pos, c);
    pos += len;
  }
  return true;
}

}  // namespace

std::optional<std::u32string> decode_utf8(std::string_view bytes) {
  std::u32string out;
  // A UTF-8 text never has more code points than bytes, so this reservation is always enough.
  out.reserve(bytes.size());
  if (!each_char(bytes, [&](std::size_t, char32_t c) { out.push_back(c); })) return std::nullopt;
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  // The byte count follows the value's range: one byte below 0x80, two below 0x800, three below
  // 0x10000, otherwise four. For example, U+3000 gives E3 80 80.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  // Three bytes per code point covers U+FFFF and below; four-byte characters simply grow the
  // string.
  out.reserve(text.size() * 3);
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

bool is_space(char32_t c) {
  // Below U+0021, white space is tab through carriage return, the separators 0x1C to 0x1F, and the
  // space itself.
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::u32string_view strip(std::u32string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string_view strip(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  char32_t c;
  // An undecodable byte stops the leading scan and is kept, the same as a non-space.
  while (begin < end) {
    const std::size_t len = detail::decode_one(text, begin, c);
    if (len == 0 || !is_space(c)) break;
    begin += len;
  }
  while (end > begin) {
    // A character is at most four bytes; find where the last one starts.
    std::size_t start = end - 1;
    // This steps back over at most three continuation bytes to find where the last character might
    // start.
    while (start > begin && end - start < 4 &&
           (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80)
      --start;
    // Cutting the view at `end` keeps decoding inside the part still kept. If the decoded length
    // is not exactly end - start, those bytes are not one valid character and stripping stops.
    const std::size_t len = detail::decode_one(text.substr(0, end), start, c);
    if (len != end - start || !is_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::u32string_view> split_lines(std::u32string_view text) {
  std::vector<std::u32string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find(U'\n', start);
    if (lf == std::u32string_view::npos) break;
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  // The text after the last line feed is always pushed, so "a\n" gives "a" and "", and an empty
  // text gives one empty line.
  lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::u32string_view> split_words(std::u32string_view text) {
  std::vector<std::u32string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && is_space(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !is_space(text[pos])) ++pos;
    // This check drops the empty word that trailing white space would otherwise add.
    if (pos > start) words.push_back(text.substr(start, pos - start));
  }
  return words;
}

std::optional<std::vector<std::string_view>> split_words_utf8(std::string_view bytes) {
  std::vector<std::string_view> words;
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t start = kNone;
  // `start` holds the first byte of the word in progress, or kNone between words; a space ends the
  // word at its own byte position.
  const bool utf8 = each_char(bytes, [&](std::size_t pos, char32_t c) {
    if (!is_space(c)) {
      if (start == kNone) start = pos;
    } else if (start != kNone) {
      words.push_back(bytes.substr(start, pos - start));
      start = kNone;
    }
  });
  if (!utf8) return std::nullopt;
  // A word that runs to the end of the text has no space after it to close it.
  if (start != kNone) words.push_back(bytes.substr(start));
  return words;
}

std::optional<std::vector<std::size_t>> char_starts(std::string_view bytes) {
  std::vector<std::size_t> starts;
  if (!each_char(bytes, [&](std::size_t pos, char32_t) { starts.push_back(pos); }))
    return std::nullopt;
  return starts;
}

void erase_all(std::string& s, std::string_view part) {
  // An empty part would match everywhere, so it and a part not found leave `s` untouched.
  if (part.empty() || s.find(part) == std::string::npos) return;
  // Every byte is copied to the kept end; whenever the kept text ends with `part`, it goes.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[kept++] = s[i];
    // The last byte is compared first so that most positions skip the substring compare. For
    // "aabb" with part "ab": "aab" drops to "a", then "ab" drops to "", so the result is empty.
    if (kept >= part.size() && s[kept - 1] == part.back() &&
        std::string_view(s).substr(kept - part.size(), part.size()) == part)
      kept -= part.size();
  }
  s.resize(kept);
}

}  // namespace vemmo::unicode
