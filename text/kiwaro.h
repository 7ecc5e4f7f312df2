// Width converter: half-width and full-width forms of ASCII, digits and katakana.
#ifndef VEMMO_TEXT_KIWARO_H_
#define VEMMO_TEXT_KIWARO_H_

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vemmo::kiwaro {

// Group bits; a mode is their sum, 0 to 7.
inline constexpr int ASCII = 1;  // ASCII letters, symbols and the space
inline constexpr int DIGIT = 2;  // the ten digits
inline constexpr int KANA = 4;   // katakana and the Japanese marks of the half-width block
inline constexpr int ALL = ASCII | DIGIT | KANA;

// A bad argument: the text is not valid UTF-8 ("You must set unicode string") or the mode is
// outside 0-7 ("Invalid mode value"). The text is checked first.
class Error : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

inline constexpr char kNotText[] = "You must set unicode string";
inline constexpr char kBadMode[] = "Invalid mode value";

// One pair of the conversion tables, both sides UTF-8. The full-width side is one character;
// the half-width side is one character, or a letter plus its sound mark.
struct Pair {
  std::string zen;
  std::string han;
};

// The tables, paired by position: 85 ASCII pairs, 10 digit pairs, 89 kana pairs.
const std::vector<Pair>& ascii_pairs();
const std::vector<Pair>& digit_pairs();
const std::vector<Pair>& kana_pairs();

// Full-width to half-width for the groups in `mode`. Characters of `ignore` are copied as they
// are; characters of no chosen group pass through. A voiced letter becomes two characters.
std::string z2h(std::string_view text, int mode = ALL, std::string_view ignore = {});

// Half-width to full-width for the groups in `mode`; a letter followed by its sound mark
// becomes one full-width letter.
std::string h2z(std::string_view text, int mode = ALL, std::string_view ignore = {});

namespace detail {
// The same conversions on code points, for the layout functions that already decoded their
// text. They check the mode but not the text.
std::u32string zen2han(std::u32string_view text, int mode, std::u32string_view ignore = {});
std::u32string han2zen(std::u32string_view text, int mode, std::u32string_view ignore = {});
}  // namespace detail

}  // namespace vemmo::kiwaro

#endif  // VEMMO_TEXT_KIWARO_H_
