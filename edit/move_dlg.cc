// The two-number dialog of "全体移動".
#include "edit/move_dlg.h"

#include <regex>

namespace vemmo {

MoveDlg::MoveDlg(tk::Interp& tk, std::string parent, std::string title)
    : FieldDialog(tk, std::move(parent), std::move(title)) {}

// Unlike the sheet-size dialog, both entries start empty, and the labels come from e1text and
// e2text as they stand at this moment.
std::string MoveDlg::body(const std::string& frame) {
  result.clear();
  const tk::Obj font{"", "10"};
  e1_ = frame + ".e1";
  e2_ = frame + ".e2";
  int row = 0;
  for (const auto& [label, entry, text] :
       {std::tuple{frame + ".l1", e1_, e1text}, std::tuple{frame + ".l2", e2_, e2text}}) {
    tk_.call({"label", label, "-text", text, "-font", font});
    tk_.call({"grid", label, "-row", row, "-column", 0, "-sticky", "w"});
    tk_.call({"entry", entry, "-width", 5});
    tk_.call({"grid", entry, "-row", row, "-column", 1});
    check_on_focusout(
        entry, [this](const std::string& text) { return is_valid(text); }, [this] { invalid(); });
    ++row;
  }
  return e1_;
}

bool MoveDlg::is_valid(const std::string& text) const {
  // With the default re_str, "+5", "-12" and "99" pass, while "0", "100" and "5x" fail;
  // match_continuous fixes the start of the match and the pattern's "$" fixes its end.
  if (text.empty()) return true;
  // The pattern is ours or a derived dialog's, never the user's text.
  return std::regex_search(text, std::regex(re_str), std::regex_constants::match_continuous);
}

void MoveDlg::invalid() {
  input_error(errmsg, e1_);
}

std::string MoveDlg::field_text(int field) {
  return detail::strip(tk_.str({field == 0 ? e1_ : e2_, "get"}));
}

bool MoveDlg::validate() {
  for (int i = 0; i < 2; ++i) {
    if (!is_valid(field_text(i))) {
      invalid();
      return false;
    }
  }
  return true;
}

// stoi reads the sign as well: "+5" gives 5 and "-12" gives -12, while an empty field gives 0.
void MoveDlg::apply() {
  result.clear();
  for (int i = 0; i < 2; ++i) {
    std::string t = field_text(i);
    result.push_back(t.empty() ? 0 : std::stoi(t));
  }
}

}  // namespace vemmo
