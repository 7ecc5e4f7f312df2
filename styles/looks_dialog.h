// The box looks dialog: size, weight, slant and colour of the five texts, the outline, the
// background and the diagonals of a box.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "objects/vemmo_dialog.h"
#include "model/box_style.h"

namespace vemmo {

class Editor;

// Opens on a box style record and hands back a box looks result after a valid OK. Number and
// dash fields are checked when they lose the focus and again on OK, which keeps the dialog open
// while a value is refused. Only Escape is bound (Cancel); Return confirms nothing.
// "既定値に設定する" makes the current fields the document's default box style at once (with
// its message and its "CHGBOXDEF" undo record), whatever the dialog ends with.
//
// Widget paths, after path(): ".body.size0" … ".body.size4" (sizes of 続柄, 氏名, 生年月日,
// 死亡年月日, 住所), ".body.bold0" …, ".body.italic0" … (check boxes), ".body.color0" …
// ".body.color7" (colour buttons: the five texts, outline, background, diagonal),
// ".body.outwidth", ".body.outdash", ".body.diagkinds.diag0" … ".diag3" (radio buttons),
// ".body.diagwidth", ".body.diagdash", ".body.init" ("初期値に戻す"), ".body.setdef"
// ("既定値に設定する"), ".body.default" ("既定値に戻す"), ".box.ok", ".box.cancel".
class VemmoLooks_dialog : public detail::FieldDialog {
 public:
  static constexpr const char* ok_button = ".box.ok";
  static constexpr const char* cancel_button = ".box.cancel";
  static constexpr const char* outwidth_field = ".body.outwidth";
  static constexpr const char* outdash_field = ".body.outdash";
  static constexpr const char* diagwidth_field = ".body.diagwidth";
  static constexpr const char* diagdash_field = ".body.diagdash";
  static constexpr const char* init_button = ".body.init";
  static constexpr const char* setdef_button = ".body.setdef";
  static constexpr const char* default_button = ".body.default";
  static std::string size_field(int i) { return ".body.size" + std::to_string(i); }
  static std::string bold_check(int i) { return ".body.bold" + std::to_string(i); }
  static std::string italic_check(int i) { return ".body.italic" + std::to_string(i); }
  static std::string color_button(int i) { return ".body.color" + std::to_string(i); }
  static std::string diag_radio(int kind) { return ".body.diagkinds.diag" + std::to_string(kind); }

  static constexpr const char* focusout_size_error = "1〜99までの値を半角で";
  static constexpr const char* size_error = "1〜99までの半角数字";
  static constexpr const char* dash_error = "描画ドット数と空白ドット数を半角カンマ区切りで";
  // "既定値に設定する" takes sizes beyond those of OK, but no size that a document cannot hold.
  static constexpr const char* size_bound_error = "文字サイズは1〜999までの値にしてください";

  VemmoLooks_dialog(Editor& ed, std::string parent, std::string title, BoxStyleRecord input);
  ~VemmoLooks_dialog() override;

  std::optional<BoxLooksResult> result;
  // The colour texts as the buttons show them: five texts, outline, background, diagonal.
  std::array<std::string, 8> colors;

 protected:
  VemmoLooks_dialog(Editor& ed, std::string parent, std::string title, BoxStyleRecord input,
                    bool with_set_default);
  std::string body(const std::string& frame) override;
  bool validate() override;
  void apply() override;

 private:
  // The fields as a looks result; nothing when a field does not hold a number it can take.
  std::optional<BoxLooksResult> read_entry();
  // The error for looks that a document file cannot hold (read_entry takes sizes of 0 and any
  // number of dash values), or nullptr.
  const char* beyond_document(const BoxLooksResult& r);
  void set_entry(const BoxStyleRecord& r);
  void set_color(int i, const std::string& color);
  void getcolor(int i);
  void set_default();
  std::string entry(const std::string& name, int width, int row, int column);
  void label(const std::string& name, const std::string& text, int row, int column, int span = 1,
             const char* sticky = "");

  Editor& ed_;
  BoxStyleRecord input_;
  bool with_set_default_;
  std::string frame_;
  std::array<std::string, 5> sizes_;
  std::string outwidth_, outdash_, diagwidth_, diagdash_;
  std::vector<std::unique_ptr<detail::TkVar>> bold_, italic_;
  std::unique_ptr<detail::TkVar> diag_;
};

// The same dialog without "既定値に設定する", for editing the default style itself.
class VemmoDefaultLooks_dialog : public VemmoLooks_dialog {
 public:
  VemmoDefaultLooks_dialog(Editor& ed, std::string parent, std::string title, BoxStyleRecord input);
};

}  // namespace vemmo
