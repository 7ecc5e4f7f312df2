// The font family list and the font chooser with its live vertical sample.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/tk/dialog.h"

namespace vemmo {

// The font families the toolkit reports, in its order, each name once.
std::vector<std::string> get_font_list(tk::Interp& tk);

// Whether the family is installed: found in `fntlist` (a fresh font list when none is given),
// under the name given or under another name fontconfig knows for the same family.
bool is_font_insystem(tk::Interp& tk, const std::string& tgtfnt,
                      const std::optional<std::vector<std::string>>& fntlist = std::nullopt);

// The font chooser: a list of families and a sample of vertical text in the selected one,
// redrawn by a 250 ms poll of the selection. Standard buttons: Return is OK, Escape is Cancel.
//
// Widget paths, after path(): ".body.list" (list box), ".body.scroll", ".body.sample.c" (the
// sample canvas, its items tagged "sample"), ".body.head", ".body.note", ".box.ok",
// ".box.cancel".
class FontSelect_dialog : public tk::Dialog {
 public:
  static constexpr const char* list_box = ".body.list";
  static constexpr const char* sample_canvas = ".body.sample.c";
  static constexpr const char* ok_button = ".box.ok";
  static constexpr const char* cancel_button = ".box.cancel";
  static constexpr const char* title = "フォント名選択ダイアログ";
  static constexpr int poll_ms = 250;

  // plsystem ("Windows", "Linux", "Darwin") chooses the family of the two explanations.
  FontSelect_dialog(tk::Interp& tk, std::string parent, std::vector<std::string> fontlist,
                    std::string plsystem);
  ~FontSelect_dialog() override;

  std::string result;  // the picked family; empty when nothing was picked

  // Draws the sample in a family (the poll calls it when the selection changes).
  void draw_sample(const std::string& family);

 protected:
  std::string body(const std::string& frame) override;
  void apply() override;

 private:
  void poll();
  std::string selected();

  std::vector<std::string> fontlist_;
  std::string dlgfntname_;
  std::string list_, canvas_;
  std::string poll_cmd_, poll_id_;
  std::string last_seen_;
};

// Opens the chooser on `fontlist`; the picked family, or "" when none was picked.
std::string select_font(tk::Interp& tk, const std::string& parent,
                        const std::vector<std::string>& fontlist, const std::string& plsystem);

}  // namespace vemmo
