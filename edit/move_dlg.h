// The two-number dialog of "全体移動", reusable for other two-count questions.
#pragma once

#include <string>
#include <vector>

#include "objects/vemmo_dialog.h"

namespace vemmo {

// Two labelled number fields with the standard "OK" and "Cancel" buttons (Return = OK,
// Escape = Cancel). A field is checked when it loses the focus and again on OK: it must be
// empty or match `re_str`. A derived dialog sets the four settings in its constructor and may
// replace validate() and apply().
//
// Widget paths, after path(): ".body.e1", ".body.e2" (entries), ".body.l1", ".body.l2"
// (labels), ".box.ok", ".box.cancel".
class MoveDlg : public detail::FieldDialog {
 public:
  static constexpr const char* e1_field = ".body.e1";
  static constexpr const char* e2_field = ".body.e2";
  static constexpr const char* ok_button = ".box.ok";
  static constexpr const char* cancel_button = ".box.cancel";

  MoveDlg(tk::Interp& tk, std::string parent, std::string title);

  // Settings, read when the dialog is built.
  std::string e1text = "左(-)右(+)移動量（列数）:";
  std::string e2text = "上(-)下(+)移動量（行数）:";
  // Matched from the first character, as a whole text: an optional sign, 1 to 99.
  std::string re_str = "[+-]?[1-9][0-9]?$";
  std::string errmsg = "(+/-)1〜99までの半角数字";

  // [first number, second number] after OK, an empty field giving 0; empty when cancelled.
  std::vector<int> result;

 protected:
  std::string body(const std::string& frame) override;
  // The toolkit's standard buttons, not the own-button row of the other field dialogs.
  void buttonbox() override { tk::Dialog::buttonbox(); }
  bool validate() override;
  void apply() override;

  // Empty, or matching re_str from its first character.
  bool is_valid(const std::string& text) const;
  // The error box with errmsg, then the focus back to the first field.
  void invalid();
  // The field's text with white space removed at both ends (0: first, 1: second).
  std::string field_text(int field);

  std::string e1_;
  std::string e2_;
};

}  // namespace vemmo
