// The selection of the standard mode: picking objects by click, Shift/Ctrl+click, a rubber band
// or select-all, its highlight, and what acts on it: delete, arrow-key moves, dragging the group,
// cut, copy and paste.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/registry.h"
#include "model/value.h"

namespace vemmo {

class Editor;
class Redo;
struct Vemmo;

class Selection {
 public:
  Selection(Editor& ed, std::shared_ptr<Redo> redo);
  ~Selection();
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  // The selected objects, by absid; only registered ones are kept.
  const std::set<Absid>& ids();
  bool contains(Absid aid) const { return ids_.contains(aid); }
  bool empty() { return ids().empty(); }

  void select_only(Absid aid);
  void toggle(Absid aid);
  void clear();
  // "すべて選択".
  void select_all();
  // The boxes and memos wholly inside the rectangle, and the lines whose ends are all chosen.
  void select_inside(double x0, double y0, double x1, double y1, bool add);

  // "削除": every selected object with what hangs on it, one undo step.
  void delete_selected();
  // An arrow key: the selected boxes (their memos with them) and free memos by whole cells.
  // False, with nothing moved, when a box would leave the sheet or land on an unselected box.
  bool nudge(int columns, int rows);
  // "コピー", "切り取り", "貼り付け".
  void copy();
  void cut();
  void paste();
  bool can_paste() const { return !copied_.boxes.empty() || !copied_.memos.empty(); }
  // The text the last copy put on the system clipboard: one person a line.
  static std::string persons_text(const std::vector<std::shared_ptr<Vemmo>>& boxes);

  // Draws the highlight anew for the objects selected now; and the same once idle.
  void show();
  void refresh_later();
  // The cell of the last plain click on the sheet: where a paste goes.
  std::optional<Cell> last_click;

 private:
  struct Copied {
    std::vector<Value> boxes, lines, memos;  // snapshots
  };
  struct Drag {
    Absid box;
    std::vector<Value> entries;  // of every step so far
  };

  void install_bindings();
  void item_press(double x, double y, long state);
  void item_motion(double x, double y);
  void item_release();
  void sheet_press(double x, double y);
  void band_motion(double x, double y);
  void band_release(double x, double y);
  // The object an item under the pointer belongs to.
  std::optional<Absid> current_object();
  // Moves the group by (dx, dy); the undo entries, or nothing when refused.
  std::optional<std::vector<Value>> move_group(double dx, double dy);
  void highlight(Absid aid);
  void unhighlight(Absid aid);

  Editor& ed_;
  std::shared_ptr<Redo> redo_;
  std::set<Absid> ids_;
  Copied copied_;
  std::optional<Drag> drag_;
  bool item_pressed_ = false;  // the press came through an object's binding
  bool modifier_press_ = false;
  struct Band {
    double x, y;
    bool add;
    long item = 0;
  };
  std::optional<Band> band_;
  bool refresh_pending_ = false;
  std::vector<std::string> commands_;
};

}  // namespace vemmo
