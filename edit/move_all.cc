// Moving the whole drawing and changing the sheet size, with the sheet-size dialog.
#include "edit/move_all.h"

#include <algorithm>

#include "app/editor.h"
#include "edit/sheet_rules.h"
#include "edit/undo.h"
#include "sheet/grid.h"

namespace vemmo {

// The path returned by body() is the first entry, and its focus-out error also names that entry.
ScrlRgnDlg::ScrlRgnDlg(tk::Interp& tk, std::string parent, std::string title, double xmax,
                       double ymax)
    : FieldDialog(tk, std::move(parent), std::move(title)), xmax_(xmax), ymax_(ymax) {}

// Lays out two label-and-entry rows in a grid, each entry filled with the current size cut to a
// whole number (1200.0 shows as "1200"), and hooks the focus-out check to both.
std::string ScrlRgnDlg::body(const std::string& frame) {
  // Cleared when the dialog is built, so a run that ends without apply() leaves it empty; callers
  // test for exactly two elements.
  result.clear();
  const tk::Obj font{"", "10"};
  e1_ = frame + ".e1";
  e2_ = frame + ".e2";
  int row = 0;
  for (const auto& [label, entry, text, value] :
       {std::tuple{frame + ".l1", e1_, "水平方向の最大ドット数:", xmax_},
        std::tuple{frame + ".l2", e2_, "垂直方向の最大ドット数:", ymax_}}) {
    tk_.call({"label", label, "-text", text, "-font", font});
    tk_.call({"grid", label, "-row", row, "-column", 0, "-sticky", "w"});
    tk_.call({"entry", entry, "-width", 5});
    tk_.call({entry, "insert", 0, static_cast<long>(value)});
    tk_.call({"grid", entry, "-row", row, "-column", 1});
    check_on_focusout(
        entry, [](const std::string& t) { return is_valid(t); },
        [this] { input_error(errmsg, e1_); });
    ++row;
  }
  return e1_;
}

// Accepts the empty text or exactly four digits with a non-zero first one: "1000" and "9999" pass,
// while "999", "0999" and "10000" fail.
bool ScrlRgnDlg::is_valid(const std::string& t) {
  if (t.empty()) return true;
  return t.size() == 4 && t[0] >= '1' && t[0] <= '9' &&
         std::all_of(t.begin() + 1, t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ScrlRgnDlg::field_text(int field) {
  // Surrounding white space is stripped, so " 1200 " counts as "1200" both in the check and in
  // apply().
  return detail::strip(tk_.str({field == 0 ? e1_ : e2_, "get"}));
}

// Runs on OK: the first bad field shows the error and keeps the dialog open by returning false.
bool ScrlRgnDlg::validate() {
  for (int i = 0; i < 2; ++i) {
    if (!is_valid(field_text(i))) {
      input_error(errmsg, e1_);
      return false;
    }
  }
  return true;
}

void ScrlRgnDlg::apply() {
  result.clear();
  for (int i = 0; i < 2; ++i) {
    std::string t = field_text(i);
    // Only texts that passed validate() reach stoi, so it always sees four digits; an empty field
    // gives 0.
    result.push_back(t.empty() ? 0 : std::stoi(t));
  }
}

void set_sheet_size(Editor& ed, double xmax, double ymax) {
  ed.doc.xmax = xmax;
  ed.doc.ymax = ymax;
  auto& c = *ed.canvas;
  // Taken before the grid is drawn anew, so the smallest id belongs to an object's item and never
  // to a new gridline; the gridlines go just below that item.
  auto ids = c.find_withtag("vemmo");
  c.set_scrollregion(0, 0, xmax, ymax);
  ed.feature<Grid>()->del_gridlines();
  ed.feature<Grid>()->gridlines();
  // New items lie on top: the grid would catch the clicks meant for the boxes.
  if (!ids.empty()) c.lower("gridline", *std::min_element(ids.begin(), ids.end()));
}

void MoveAll::mov_all() {
  if (ed_.doc.registry.empty()) return;
  MoveDlg dlg(ed_.tk, Editor::root, "全体移動量");
  dlg.run();
  if (dlg.result.size() != 2) return;
  // The dialog's counts become pixels: 2 columns and -1 row give dx = 2 * xttl and dy = -yttl.
  const double dx = xttl * dlg.result[0], dy = yttl * dlg.result[1];
  auto& c = *ed_.canvas;
  auto b = c.bbox("vemmo");
  // Without a four-number box around the drawing the bound check is skipped; otherwise a non-empty
  // message from mov_all_error cancels the move before anything changes.
  if (b.size() == 4) {
    std::string message =
        mov_all_error({b[0], b[1], b[2], b[3]}, dx, dy, ed_.doc.xmax, ed_.doc.ymax);
    if (!message.empty()) {
      tk::show_error(ed_.tk, "入力エラー", message);
      return;
    }
  }
  // The record holds the opposite shift, so its undo moves the drawing back by -dx and -dy.
  ed_.undolist.push({"MOVALL", "ALL", List{{Value(-dx), Value(-dy)}}});
  c.move("vemmo", dx, dy);
  ed_.feature<Undo>()->refresh_all_positions();
  ed_.set_modified();
}

void MoveAll::scroll_region() {
  ScrlRgnDlg dlg(ed_.tk, Editor::root, "作業シートサイズの変更", ed_.doc.xmax, ed_.doc.ymax);
  dlg.run();
  if (dlg.result.size() != 2) return;
  const double oldx = ed_.doc.xmax, oldy = ed_.doc.ymax;
  // Stays empty when there are no objects or no bounding box, and new_sheet_size then judges the
  // size alone; an empty answer from it leaves the sheet as it was.
  std::optional<Bounds> drawing;
  if (!ed_.doc.registry.empty()) {
    auto b = ed_.canvas->bbox("vemmo");
    if (b.size() == 4) drawing = Bounds{b[0], b[1], b[2], b[3]};
  }
  auto size = new_sheet_size(dlg.result[0], dlg.result[1], oldx, oldy, drawing);
  if (!size) return;
  set_sheet_size(ed_, size->first, size->second);
  // A canvas wider than the sheet would show space beyond it.
  if (ed_.tk.integer({"winfo", "width", Editor::canvas_path}) > size->first)
    ed_.tk.call({Editor::canvas_path, "configure", "-width", static_cast<long>(size->first)});
  // The old size is what the undo step needs, recorded once the new one is in place.
  ed_.undolist.push({"CHGSHEETSIZE", "ALL", List{{Value(oldx), Value(oldy)}}});
  ed_.set_modified();
}

}  // namespace vemmo
