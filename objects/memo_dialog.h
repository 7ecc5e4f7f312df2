// The memo text dialog and the memo font size and style dialog.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "objects/vemmo_dialog.h"

namespace vemmo {

// What the memo text dialog hands back after OK.
struct MemoDialogResult {
  std::string text;                  // the field's content with white space removed at both ends
  std::vector<std::string> columns;  // its vertical form (memotatenaka)
  bool tate = true;                  // "縦 書" chosen
};

// The memo text dialog: a three-line text field and the choice of vertical or horizontal
// writing. Return starts a new line; only Escape is bound (Cancel). With `use_xte` the text
// field switches the input method on the first time it gets the focus in this opening.
//
// Widget paths, after path(): ".body.memo" (text), ".body.tate" and ".body.yoko" (radio
// buttons), ".box.ok", ".box.cancel".
class Memo_dialog : public detail::FieldDialog {
 public:
  static constexpr const char* text_field = ".body.memo";
  static constexpr const char* tate_button = ".body.tate";
  static constexpr const char* yoko_button = ".body.yoko";
  static constexpr const char* ok_button = ".box.ok";
  static constexpr const char* cancel_button = ".box.cancel";
  static constexpr const char* default_title = "メモ入力";

  Memo_dialog(tk::Interp& tk, std::string parent, std::string text, bool tate,
              std::string font_family, bool use_xte, std::string title = default_title);

  std::optional<MemoDialogResult> result;
  bool imesetted = false;  // the input-method switch was sent in this opening

 protected:
  std::string body(const std::string& frame) override;
  // A text longer than a document may hold keeps the dialog open, with a message.
  bool validate() override;
  void apply() override;

 private:
  std::string text_;
  std::string font_family_;
  bool use_xte_;
  detail::TkVar choice_;  // "tate" or "yoko"
  std::string field_;
};

// A memo's size and style, as the size dialog takes and returns them.
struct MemoFontSize {
  int size = 8;
  int bold = 0;    // 0 or 1
  int italic = 0;  // 0 or 1
  std::string color = "black";
  bool operator==(const MemoFontSize&) const = default;
};

// The memo size dialog: size (1-99), bold, italic and colour. The size is checked when it loses
// the focus and again on OK, which keeps the dialog open while it is invalid.
//
// Widget paths, after path(): ".body.size" (entry), ".body.bold", ".body.italic" (check
// buttons), ".body.color" (colour button), ".box.ok", ".box.cancel". The colour chooser is
// opened on ".body" with the title "メモ：カラー選択".
class MemoFontSize_dialog : public detail::FieldDialog {
 public:
  static constexpr const char* size_field = ".body.size";
  static constexpr const char* bold_button = ".body.bold";
  static constexpr const char* italic_button = ".body.italic";
  static constexpr const char* color_button = ".body.color";
  static constexpr const char* ok_button = ".box.ok";
  static constexpr const char* cancel_button = ".box.cancel";
  static constexpr const char* default_title = "フォントサイズ・スタイル設定";
  static constexpr const char* size_error = "1〜99までの値を半角で入力してください";

  MemoFontSize_dialog(tk::Interp& tk, std::string parent, MemoFontSize current,
                      std::string font_family, std::string title = default_title);

  std::optional<MemoFontSize> result;
  std::string memo_color_str;  // the colour chosen so far

 protected:
  std::string body(const std::string& frame) override;
  bool validate() override;
  void apply() override;

 private:
  void getcolor();

  MemoFontSize current_;
  std::string font_family_;
  detail::TkVar bold_;
  detail::TkVar italic_;
  std::string frame_;
  std::string size_entry_;
  std::string color_button_;
};

}  // namespace vemmo
