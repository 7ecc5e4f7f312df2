// The table information dialog (version and environment).
#include "app/info_dialog.h"

namespace vemmo {

// Keeps the table by value, so the dialog does not depend on the caller's vector once it has been
// built.
Showinfo_withClumns_dialog::Showinfo_withClumns_dialog(tk::Interp& tk, const std::string& parent,
                                                       const std::string& title,
                                                       std::vector<std::vector<std::string>> rows)
    : Dialog(tk, parent, title), rows_(std::move(rows)) {}

void Showinfo_withClumns_dialog::show(tk::Interp& tk, const std::string& parent,
                                      const std::string& title,
                                      std::vector<std::vector<std::string>> rows) {
  // An empty table creates no window and returns at once, without waiting.
  if (rows.empty()) return;
  Showinfo_withClumns_dialog dlg(tk, parent, title, std::move(rows));
  dlg.run();
}

std::string Showinfo_withClumns_dialog::body(const std::string& frame) {
  for (size_t r = 0; r < rows_.size(); ++r) {
    for (size_t c = 0; c < rows_[r].size(); ++c) {
      // Each cell's label is named after its row and column, so every path is unique within the
      // frame: row 2, column 0 under ".f" gives ".f.l2_0".
      std::string w = frame + ".l" + std::to_string(r) + "_" + std::to_string(c);
      tk_.call({"label", w, "-text", rows_[r][c]});
      // Rows may have different lengths; a shorter row simply leaves its right-hand grid cells
      // empty.
      tk_.call({"grid", w, "-row", static_cast<int>(r), "-column", static_cast<int>(c), "-padx", 5,
                "-pady", 5});
    }
  }
  return "";
}

void Showinfo_withClumns_dialog::buttonbox() {
  std::string box = top_ + ".box";
  tk_.call({"frame", box});
  // The button and the Return binding run the same command, so pressing Return ends the dialog
  // just as clicking OK does.
  std::string okc = cmd([this](const tk::CallArgs&) { ok(); });
  tk_.call(
      {"button", box + ".ok", "-text", "OK", "-width", 10, "-command", okc, "-default", "active"});
  tk_.call({"pack", box + ".ok", "-side", "left", "-padx", 5, "-pady", 5});
  tk_.call({"bind", top_, "<Return>", okc});
  tk_.call({"pack", box});
}

}  // namespace vemmo
