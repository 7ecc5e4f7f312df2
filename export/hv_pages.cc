// The sheet-count dialog of the split PostScript output.
#include "export/hv_pages.h"

#include <regex>

#include "app/tk/dialog.h"

namespace vemmo {

HV_pages::HV_pages(tk::Interp& tk, std::string parent, std::string title)
    : MoveDlg(tk, std::move(parent), std::move(title)) {
  e1text = "A4分割　縦枚数:";
  e2text = "A4分割　横枚数:";
  re_str = "[1-9][0-9]?$";
  errmsg = "1〜99までの半角数字";
}

bool HV_pages::validate() {
  const std::string t1 = field_text(0), t2 = field_text(1);
  // Whole numbers as they are written (a sign or leading zeros allowed), compared with 1.
  static const std::regex whole("[+-]?[0-9]{1,9}");
  auto is_one = [](const std::string& t) {
    return std::regex_match(t, whole) && std::stol(t) == 1;
  };
  if (is_one(t1) && is_one(t2)) {
    tk::show_error(tk_, "分割数量", "分割指定ができていません。");
    return false;
  }
  // Here an empty count is refused too.
  for (const std::string& t : {t1, t2}) {
    if (t.empty() || !is_valid(t)) {
      invalid();
      return false;
    }
  }
  return true;
}

void HV_pages::apply() {
  result = {std::stoi(field_text(0)), std::stoi(field_text(1))};
}

}  // namespace vemmo
