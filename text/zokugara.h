// The words of 続柄 as 戸籍 write them, and the marks a 一覧図 adds to a box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemmo {

// Offered by the box dialog and known to the sheet checker; 戸籍 write 二男/二女, not 次男/次女.
// The last two are marks, not relations.
inline const std::vector<std::string>& koseki_zokugara() {
  static const std::vector<std::string> words = {
      "被相続人", "夫",   "妻",   "長男", "二男", "三男", "四男", "五男", "長女", "二女", "三女",
      "四女",     "五女", "養子", "養女", "孫",   "兄",   "姉",   "弟",   "妹",   "父",   "母",
      "養父",     "養母", "祖父", "祖母", "甥",   "姪",   "子",   "申出人", "代襲者"};
  return words;
}

inline constexpr std::string_view kDecedentWord = "被相続人";
inline constexpr std::string_view kApplicantMark = "申出人";
inline constexpr std::string_view kSubstitutedMark = "被代襲者";  // a child who died first
inline constexpr std::string_view kSubstituteMark = "代襲者";     // who inherits in their place

}  // namespace vemmo
