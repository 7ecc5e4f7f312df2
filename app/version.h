// The program's version and the texts of its version dialog.
#pragma once

namespace vemmo {

inline constexpr const char* version = "vemmo_svg  0.7.02.10";
// Kept in full-width characters; the dialog shows them converted to half width.
inline constexpr const char* homepage_text =
    "ｈｔｔｐｓ：／／ｅｘａｍｐｌｅ．ｏｒｇ／ｖｅｍｍｏ＿ｓｖｇ／";
inline constexpr const char* contact_text = "ｖｅｍｍｏ＿ｓｖｇ＠ｅｘａｍｐｌｅ．ｏｒｇ";

}  // namespace vemmo
