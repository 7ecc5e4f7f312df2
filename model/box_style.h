// The complete style of a person box, in its two shapes: the style record and the looks result.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/value.h"

namespace vemmo {

inline constexpr int no_diag = 0;
inline constexpr int l_diag = 1;
inline constexpr int r_diag = 2;
inline constexpr int both_diag = 3;

inline constexpr int size_na = 12;  // name
inline constexpr int size_da = 10;  // relationship and dates
inline constexpr int size_ad = 8;   // address
inline constexpr int size_me = 8;   // memo
inline constexpr const char* defcolor = "black";
inline constexpr const char* kucolor = "#E4E4E4";

struct TextStyle {  // size in points, bold and italic flags 0/1
  int size = 0;
  int bold = 0;
  int italic = 0;
  bool operator==(const TextStyle&) const = default;
};

// The style record: texts zoku, name, birth, die, addr; outline; seven colours; diagonals.
struct BoxStyleRecord {
  std::array<TextStyle, 5> texts;
  std::vector<int> dashptn;
  int outlinewidth = 1;
  std::array<std::string, 7> colors;  // five texts, outline, background
  int diagline = no_diag;
  int diagwidth = 1;
  std::vector<int> diagptrn;
  std::string diagcolor;
  bool operator==(const BoxStyleRecord&) const = default;
};

struct LooksText {
  int size = 0;
  int bold = 0;
  int italic = 0;
  std::string color;
  bool operator==(const LooksText&) const = default;
};

// The looks result: each text's colour beside its size.
struct BoxLooksResult {
  std::array<LooksText, 5> texts;
  std::vector<int> dashptn;
  int outlinewidth = 1;
  std::string outline_color;
  std::string bg_color;
  int diagline = no_diag;
  int diagwidth = 1;
  std::vector<int> diagptrn;
  std::string diagcolor;
  bool operator==(const BoxLooksResult&) const = default;
};

BoxStyleRecord box_init_style();
// The record that a looks result makes (the pure part of setting the defaults).
BoxStyleRecord style_record_from_looks(const BoxLooksResult& r);

// The nested-list shapes in which the record travels through documents and undo records.
Value to_value(const BoxStyleRecord& r);
// Throws std::invalid_argument when the value has not the record's shape.
BoxStyleRecord box_style_from_value(const Value& v);
Value int_list_value(const std::vector<int>& v);
std::vector<int> int_list_from_value(const Value& v);

}  // namespace vemmo
