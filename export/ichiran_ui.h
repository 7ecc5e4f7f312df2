// The 一覧図 on the sheet: the page frame around the drawing, the checker window and the example.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/a4_page.h"
#include "export/ichiran_check.h"

namespace vemmo {

class Editor;

// A list's row names a box: the box is brought to the middle of the view where the sheet allows
// and outlined in red with items of `tag` (no part of the drawing); nothing when it is gone.
void show_listed_box(Editor& ed, Absid aid, const char* tag);

class IchiranUi {
 public:
  // `last_a4` is the orientation and band the one-page output was last asked for.
  IchiranUi(Editor& ed, std::shared_ptr<const a4::Options> last_a4);
  ~IchiranUi();
  IchiranUi(const IchiranUi&) = delete;
  IchiranUi& operator=(const IchiranUi&) = delete;

  // The check entry "一覧図の用紙枠を表示": reads its variable, stores the choice in the settings
  // file, and shows or hides the frame.
  void toggle_frame();
  // At start-up: the choice stored in the settings file.
  void restore_frame();
  // Draws the frame anew when the drawing, its smallest text or the page changed (or the frame
  // was swept away with every item); called by a light poll while the frame is shown.
  void refresh_frame();
  // "一覧図チェック": the findings in a window of their own.
  void check();
  // "一覧図の雛形": a new document holding a correct example.
  void open_template();

  static constexpr const char* frame_var = "::vemmo::a4frame";
  static constexpr const char* frame_tag = "a4frame";   // never "vemmo": not part of the drawing
  static constexpr const char* mark_tag = "ichiran_mark";
  static constexpr const char* window = ".ichiran_check";
  static constexpr const char* settings_key = "ichiran_frame";
  static constexpr const char* kCheckTitle = "一覧図チェック";

 private:
  void draw_frame();
  void schedule();
  void show_finding(long index);
  void fill_findings();

  Editor& ed_;
  std::shared_ptr<const a4::Options> last_a4_;
  bool shown_ = false;
  std::string poll_cmd_, poll_id_, select_cmd_, recheck_cmd_, close_cmd_;
  std::string drawn_key_;  // what the frame on the canvas was drawn for
  std::vector<ichiran::Finding> findings_;
};

}  // namespace vemmo
