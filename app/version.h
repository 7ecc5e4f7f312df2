// The program's version and the texts of its version dialog.
#pragma once

namespace vemmo {

inline constexpr const char* version = "vemmo_svg  0.7.02.10";
// Neither the sources nor the package name a licence; the dialog says so rather than guess.
inline constexpr const char* licence_text = "未指定（配布条件の定めはありません）";

}  // namespace vemmo
