// Moving the whole drawing by whole cells, and changing the size of the sheet.
#pragma once

#include <string>
#include <vector>

#include "edit/move_dlg.h"

namespace vemmo {

class Editor;

// The sheet-size dialog: width and height in pixels, each empty or 1000 to 9999, with its own
// "OK" and "Cancel" row; only Escape is bound (Cancel).
//
// Widget paths, after path(): ".body.e1", ".body.e2" (entries), ".body.l1", ".body.l2"
// (labels), ".box.ok", ".box.cancel".
class ScrlRgnDlg : public detail::FieldDialog {
 public:
  static constexpr const char* e1_field = ".body.e1";
  static constexpr const char* e2_field = ".body.e2";
  static constexpr const char* ok_button = ".box.ok";
  static constexpr const char* cancel_button = ".box.cancel";
  static constexpr const char* errmsg = "1000〜9999までの半角数字";

  ScrlRgnDlg(tk::Interp& tk, std::string parent, std::string title, double xmax, double ymax);

  // [width, height] after OK, an empty field giving 0 (unchanged); empty when cancelled.
  std::vector<int> result;

 protected:
  std::string body(const std::string& frame) override;
  bool validate() override;
  void apply() override;

 private:
  static bool is_valid(const std::string& text);
  std::string field_text(int field);

  double xmax_, ymax_;
  std::string e1_, e2_;
};

// Sets the sheet size: the scroll region, the grid drawn anew for it, and the grid lowered
// below every object.
void set_sheet_size(Editor& ed, double xmax, double ymax);

class MoveAll {
 public:
  explicit MoveAll(Editor& ed) : ed_(ed) {}

  // The Edit menu's "全体移動": every object by whole columns and rows.
  void mov_all();
  // The Edit menu's "シートサイズ".
  void scroll_region();

 private:
  Editor& ed_;
};

}  // namespace vemmo
