// "日付の表記を統一": every box's birth and death dates in one style, as one undoable step.
#pragma once

#include <optional>
#include <string>

#include "objects/vemmo_dialog.h"
#include "text/wareki.h"

namespace vemmo {

class Editor;

// The choice of the calendar (和暦, 西暦, 入力のまま) and the numerals (算用数字, 漢数字, 大字),
// with the standard "OK" and "Cancel" (Return = OK, Escape = Cancel).
//
// Widget paths, after path(): the radio buttons ".body.cal.wareki", ".body.cal.seireki",
// ".body.cal.typed" and ".body.num.arabic", ".body.num.kanji", ".body.num.daiji".
class DateStyle_dialog : public tk::Dialog {
 public:
  DateStyle_dialog(tk::Interp& tk, std::string parent, const wareki::DateStyle& initial);

  std::optional<wareki::DateStyle> result;  // after OK

 protected:
  std::string body(const std::string& frame) override;
  void apply() override;

 private:
  detail::TkVar calendar_;
  detail::TkVar numerals_;
};

class DateUnify {
 public:
  // Registers the reversal of "CHGDATES".
  explicit DateUnify(Editor& ed);

  // The Edit menu's command: the dialog, then the conversion and its record; the dates that
  // could not be read are listed in a message afterwards.
  void unify_dates();

  static constexpr const char* kTitle = "日付の表記を統一";

 private:
  Editor& ed_;
};

}  // namespace vemmo
