// The internal clipboard of person boxes and the empty-cell menu that pastes from it.
#pragma once

#include <optional>

#include "model/copy_buf.h"

namespace vemmo {

class Editor;

class Clipboard {
 public:
  explicit Clipboard(Editor& ed) : ed_(ed) {}

  // The box menu's "コピー": the menu target's texts and style into the buffer.
  void copytobuffer();
  // The box menu's "貼り付け" entries: onto the menu target, one "REPLACE" record.
  void paste_on_box(int opt);
  // The empty-cell menu's "貼り付け" entries: a new box in the cell of the menu's click.
  void pastefrombuf(int opt);
  // New and Open empty the buffer.
  void clear_copybuf();

  // Right-button release on the sheet (sheet and screen positions): posts the empty-cell menu
  // over a free cell that no object is near.
  void canbtn3(double x, double y, long x_root, long y_root);

 private:
  // The click that posted the empty-cell menu, in sheet coordinates (the view may scroll or
  // zoom while the menu is up).
  struct Click {
    double x, y;
  };

  Editor& ed_;
  std::optional<CopyBuf> copy_buf_;
  std::optional<Click> evobj_;
};

}  // namespace vemmo
