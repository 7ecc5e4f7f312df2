// The person box text dialog, and the pieces the editor's own-button dialogs share.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/tk/dialog.h"
#include "model/document_limits.h"

namespace vemmo {

namespace detail {

// Label, small note and field fonts of the dialogs; the field font follows the display font.
tk::Obj labelfont();
tk::Obj labelfontmini();
tk::Obj entryfont(const std::string& family);

// The Ctrl+Space that xte types to switch the desktop's input method on.
inline constexpr char kImeKeys[] = "keydown Control_L\nkey Space\nkeyup Control_L\n";
// Starts xte with the key sequence and waits for it; a missing or failing xte is ignored.
void send_ime_switch();

// A whole number from 1 to 99 in half-width digits without a leading zero.
bool is_size_text(std::string_view text);
// At least two single digits 1-9 joined by commas, nothing else.
bool is_dash_text(std::string_view text);
// White space removed at both ends.
std::string strip(std::string_view text);
// A dash text of no more values than a document may hold.
bool is_dash_count_ok(std::string_view text);
inline const std::string kDashCountError =
    "破線パターンの数字は" + std::to_string(DocumentLimits::max_dash) + "個までです";

// The error for a field whose text a document could not hold, "" when it fits: `typed` as it is
// stored, and `vertical` the columns made from it, each drawn an item per row or per word.
std::string text_limit_error(const std::string& field, std::string_view typed,
                             const std::vector<std::string>& vertical,
                             TextSplit split = TextSplit::kRows);

// Shows a colour on a colour button: its text as the label on the colour itself, in black or
// white, whichever reads there. A colour the toolkit does not know (from a foreign document)
// is only named, on the button's own colours.
void show_color(tk::Interp& tk, const std::string& button, const std::string& color);

// A global Tcl variable for radio and check buttons, unset when it goes.
class TkVar {
 public:
  TkVar(tk::Interp& tk, const tk::Obj& initial);
  ~TkVar();
  TkVar(const TkVar&) = delete;
  TkVar& operator=(const TkVar&) = delete;
  const std::string& name() const { return name_; }
  std::string get() const;

 private:
  tk::Interp& tk_;
  std::string name_;
};

// A dialog with its own "OK" and "Cancel" row, where only Escape is bound (to Cancel), so
// Return keeps its meaning inside the fields. It also carries the focus-out checks of number
// fields and the input error box.
class FieldDialog : public tk::Dialog {
 public:
  ~FieldDialog() override;

 protected:
  FieldDialog(tk::Interp& tk, std::string parent, std::string title);

  // The row top_ + ".box" with ".ok" and ".cancel", 10 characters wide, 5 pixels around each.
  void buttonbox() override;

  // Checks `entry` each time it loses the focus to another widget of this dialog; when `valid`
  // refuses its text, `on_invalid` runs. Losing the focus to another window (a message box,
  // the main window when the dialog closes) is not checked.
  void check_on_focusout(const std::string& entry, std::function<bool(const std::string&)> valid,
                         std::function<void()> on_invalid);
  // The error box titled "入力エラー", then the focus to `focus_to`. The focus changes that the
  // box and this move cause are not taken for the user leaving a field.
  void input_error(const std::string& message, const std::string& focus_to);
  bool exists(const std::string& widget);
  // Makes a Tab in a multi-line text field move the focus on instead of inserting a tab.
  void tab_moves_focus(const std::string& text_widget);

 private:
  bool inside(const std::string& widget) const;
  bool quiet_ = false;
  std::string release_cmd_;
  std::string release_after_;
};

}  // namespace detail

// What the person box dialog hands back after OK (and its texts, checked before).
struct VemmoDialogResult {
  // Relationship, name, birth date, death date, address; name and address trimmed.
  std::array<std::string, 5> texts;
  std::string tate_zoku;
  std::vector<std::string> tate_name;
  std::string tate_birth, tate_die;
  std::vector<std::string> tate_addr;
};

// The person box dialog: five fields filled from `human`; OK builds `result`, Cancel and Escape
// leave it empty. Return does not confirm it. A text longer than a document may hold is refused
// with a message naming the bound, and the dialog stays open with the text as it is. With `use_xte` every field switches the input
// method on (through xte) the first time it gets the focus in this opening.
//
// Widget paths, after path(): the fields ".body.zoku" (a combobox offering the 戸籍 words),
// ".body.name" (text), ".body.birth", ".body.die" (entries), ".body.addr" (text); beside each
// date the label ".body.hbirth" or ".body.hdie" saying how it reads in the other calendar; the
// buttons ".box.ok" and ".box.cancel". Below the fields the label ".body.fit" tells, as the texts
// are typed, what `fit_note` says of them (the box drawn smaller to fit).
class Vemmo_dialog : public detail::FieldDialog {
 public:
  static constexpr const char* zoku_field = ".body.zoku";
  static constexpr const char* name_field = ".body.name";
  static constexpr const char* birth_field = ".body.birth";
  static constexpr const char* die_field = ".body.die";
  static constexpr const char* addr_field = ".body.addr";
  static constexpr const char* ok_button = ".box.ok";
  static constexpr const char* cancel_button = ".box.cancel";
  static constexpr const char* birth_hint = ".body.hbirth";
  static constexpr const char* die_hint = ".body.hdie";
  static constexpr const char* fit_label = ".body.fit";
  // The words the relationship field offers, as 戸籍 write them (二男, not 次男).
  static const std::vector<std::string>& zoku_words();

  Vemmo_dialog(tk::Interp& tk, std::string parent, std::string title,
               std::array<std::string, 5> human, std::string font_family, bool use_xte);

  std::optional<VemmoDialogResult> result;
  // What the box would look like with these texts: "" when nothing needs telling. Set before
  // run().
  std::function<std::string(const VemmoDialogResult&)> fit_note;
  // The fields whose input method was switched on during this opening.
  std::set<std::string> imesetted;

 protected:
  std::string body(const std::string& frame) override;
  bool validate() override;
  void apply() override;

 private:
  VemmoDialogResult read_fields();
  std::string mk_text_entry(const std::string& ttl, const std::string& strdata, int row,
                            const std::string& name, const std::string& master);
  std::string mk_entry(const std::string& ttl, const std::string& strdata, int row,
                       const std::string& name, const std::string& master,
                       const std::vector<std::string>* choices = nullptr);
  // The label beside a date field that follows what is typed; it never changes the field.
  void date_hint(const std::string& entry, int row, const std::string& name,
                 const std::string& master);
  void focusin(const std::string& widget);
  void show_fit(const std::string& label);
  std::string text_of(const std::string& widget);

  std::array<std::string, 5> human_;
  std::string font_family_;
  bool use_xte_;
  std::array<std::string, 5> fields_;
  std::vector<std::unique_ptr<detail::TkVar>> date_vars_;
};

}  // namespace vemmo
