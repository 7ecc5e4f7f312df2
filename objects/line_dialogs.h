// The line kind question and the line style dialog.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "objects/vemmo_dialog.h"

namespace vemmo {

// Asks which kind of line joins two boxes: "婚姻ライン" ("fuhu", preselected) or "親子ライン"
// ("oyako"). Standard buttons: Return is OK, Escape is Cancel. No title.
//
// Widget paths, after path(): ".body.fuhu", ".body.oyako" (radio buttons), ".box.ok",
// ".box.cancel".
class KonOyaDlg : public tk::Dialog {
 public:
  static constexpr const char* fuhu_button = ".body.fuhu";
  static constexpr const char* oyako_button = ".body.oyako";
  static constexpr const char* ok_button = ".box.ok";
  static constexpr const char* cancel_button = ".box.cancel";

  KonOyaDlg(tk::Interp& tk, std::string parent);

  int okbtn = 0;             // 1 after OK
  std::string res = "fuhu";  // the chosen kind, read on OK

 protected:
  std::string body(const std::string& frame) override;
  void apply() override;

 private:
  detail::TkVar choice_;
};

// A line's look as the style dialog takes and returns it.
struct LineStyle {
  std::vector<int> dash;  // drawn and blank pixels in turn; empty for solid
  int width = 1;
  std::string color = "black";
  bool operator==(const LineStyle&) const = default;
};

// What the caller lets the style dialog do to the line while it is open. The dialog knows no
// line: `on_open` runs once the dialog is built (the caller marks the line, e.g. with
// "lightblue"), `on_cancel` runs when it closes without a result — Cancel, Escape or the window
// closed — so the caller can give the line its own colour back. Both may be empty.
struct LineStyleHooks {
  std::function<void()> on_open;
  std::function<void()> on_cancel;
};

// The line style dialog: dash pattern, width and colour. The entries are checked when they lose
// the focus and again on OK, which keeps the dialog open while a value is invalid. Return does
// not confirm it.
//
// Widget paths, after path(): ".body.dash", ".body.width" (entries), ".body.color" (colour
// button), ".body.note", ".box.ok", ".box.cancel". The colour chooser is opened on ".body" with
// the title "接続線：カラー選択".
class Setsuzoku_Style_dialog : public detail::FieldDialog {
 public:
  static constexpr const char* dash_field = ".body.dash";
  static constexpr const char* width_field = ".body.width";
  static constexpr const char* color_button = ".body.color";
  static constexpr const char* ok_button = ".box.ok";
  static constexpr const char* cancel_button = ".box.cancel";
  static constexpr const char* default_title = "接続ラインスタイル編集";
  static constexpr const char* width_focusout_error = "1〜99までの値を半角入力";
  static constexpr const char* width_error = "1〜99までの値を半角で入力してください";
  static constexpr const char* dash_error = "描画ドット数と空白ドット数を半角カンマ区切りで";

  Setsuzoku_Style_dialog(tk::Interp& tk, std::string parent, LineStyle current,
                         std::string font_family, LineStyleHooks hooks = {},
                         std::string title = default_title);
  ~Setsuzoku_Style_dialog() override;

  std::optional<LineStyle> result;
  std::string colorstr;  // the colour chosen so far

 protected:
  std::string body(const std::string& frame) override;
  bool validate() override;
  void apply() override;

 private:
  std::string mk_entry(const std::string& ttl, const std::string& text, int width, int column,
                       const std::string& name, const std::string& master);
  void getcolor();

  LineStyle current_;
  std::string font_family_;
  LineStyleHooks hooks_;
  std::string frame_;
  std::string dash_entry_;
  std::string width_entry_;
  std::string color_button_;
};

}  // namespace vemmo
