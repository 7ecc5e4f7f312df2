// Vertical forms of box and memo texts: rows top to bottom, columns right to left.
#ifndef VEMMO_TEXT_TATEGAKI_H_
#define VEMMO_TEXT_TATEGAKI_H_

#include <string>
#include <string_view>
#include <vector>

namespace vemmo {

// All functions take and return UTF-8; a row is the text of one horizontal item, rows are
// joined by line feeds. Invalid UTF-8 fails with kiwaro::Error("You must set unicode string").

// Full-width style: one character per row, ー 一 ‐ | ｜ - drawn as ｜ (￥ before one of them
// gives 一). Each input line becomes a column, the first line rightmost; shorter columns are
// padded with U+3000.
std::string zentategaki(std::string_view basestr);

// Date style, one line: full-width except digits, which stand two to a row (2017 -> 20, 17);
// the long-vowel mark ー stands as ｜ here too.
std::string tatedatestr(std::string_view datestr);

// One column text per input line (empty lines kept). Starts in date style; every "##" switches
// between date and full-width style, and the switch carries over into the following lines.
std::vector<std::string> memotatenaka(std::string_view memostr);

// The font chooser's sample variant: ideographic spaces are not kept, and the text is split at
// runs of white space, so every word is a column and empty lines vanish.
std::vector<std::string> memotatenaka_fontsample(std::string_view memostr);

}  // namespace vemmo

#endif  // VEMMO_TEXT_TATEGAKI_H_
