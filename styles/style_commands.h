// The Edit menu's box style commands: one style for every box, and the default style.
#pragma once

#include <optional>

#include "model/box_style.h"

namespace vemmo {

class Editor;

class BoxStyles {
 public:
  // Registers the reversals of "CHGSTYLEALL" and "CHGBOXDEF".
  explicit BoxStyles(Editor& ed);

  // "スタイル一括変更": every box takes one style chosen from the initial style.
  void box_style_all();
  // "既定値を変更する": edits the style that new boxes take.
  void edit_box_default_style();

  // The style given to all boxes last.
  std::optional<BoxLooksResult> boxlookslist;

 private:
  Editor& ed_;
};

}  // namespace vemmo
