// A legal share in the words of a 法定相続情報一覧図: "2分の1", a whole share "全部".
#pragma once

#include <string>

#include "family/fraction.h"

namespace vemmo::family {

inline std::string share_words(const Fraction& f) {
  if (f.num() == f.den()) return "全部";
  return std::to_string(f.den()) + "分の" + std::to_string(f.num());
}

}  // namespace vemmo::family
