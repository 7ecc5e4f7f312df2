// Code-point helpers shared by the text functions: UTF-8 decoding and the white-space set.
#ifndef VEMMO_TEXT_UNICODE_H_
#define VEMMO_TEXT_UNICODE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemmo::unicode {

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF);
// nullopt when the bytes are not valid UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view text);

// The one definition of white space for every text function: the characters Unicode marks as
// white space, which includes the ideographic space U+3000 and the line feed.
bool is_space(char32_t c);

// Removes leading and trailing white space.
std::u32string_view strip(std::u32string_view text);
// The same on UTF-8; bytes that are not valid UTF-8 count as non-space and are kept.
std::string_view strip(std::string_view text);

// Splits at every line feed; empty lines stay, so n line feeds give n + 1 lines.
std::vector<std::u32string_view> split_lines(std::u32string_view text);
// Splits at runs of white space; no empty words, none for a text of only white space.
std::vector<std::u32string_view> split_words(std::u32string_view text);

// The same on UTF-8, as views into it, without decoding the whole text; nullopt when the bytes
// are not valid UTF-8.
std::optional<std::vector<std::string_view>> split_words_utf8(std::string_view bytes);
// Where each character of UTF-8 text starts; nullopt when the bytes are not valid UTF-8.
std::optional<std::vector<std::size_t>> char_starts(std::string_view bytes);

// Removes `part` from `s` until none is left, as repeated erasing of its first occurrence would
// (a removal that brings two halves together removes those too), in one pass over `s`.
void erase_all(std::string& s, std::string_view part);

}  // namespace vemmo::unicode

#endif  // VEMMO_TEXT_UNICODE_H_
