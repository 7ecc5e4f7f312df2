// The clipboard's record of one person box: its texts and complete style, held by value.
#pragma once

#include <array>
#include <string>

#include "model/field_codec.h"
#include "model/box_style.h"

namespace vemmo {

// Paste options: what a paste takes from the clipboard.
inline constexpr int with_style = 1;  // texts and style
inline constexpr int no_style = 2;    // texts only
inline constexpr int only_style = 3;  // style only

inline constexpr bool pastes_texts(int opt) {
  return opt == with_style || opt == no_style;
}
inline constexpr bool pastes_style(int opt) {
  return opt == with_style || opt == only_style;
}

// Copies of the values, never references: later changes to the box do not reach it.
struct CopyBuf {
  std::array<std::string, 5> texts;  // zoku, name, birth, die, addr as typed
  // Their vertical forms.
  std::string tate_zoku;
  Columns tate_name;
  std::string tate_birth, tate_die;
  Columns tate_addr;
  BoxStyleRecord style;  // sizes and weights, outline, seven colours, diagonals
  bool operator==(const CopyBuf&) const = default;
};

}  // namespace vemmo
