// Person boxes on the sheet: drawing, the text dialog step, mouse handling, deletion and undo.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/registry.h"
#include "app/tk/canvas.h"
#include "app/tk/interp.h"
#include "model/copy_buf.h"
#include "edit/undo_stack.h"
#include "objects/font_objects.h"
#include "model/vemmo.h"

namespace vemmo {

class Editor;

class Boxes {
 public:
  explicit Boxes(Editor& ed);
  ~Boxes();

  // Box mode: a press on a free cell creates a box and opens its text dialog.
  void add_vemmo(double x, double y);
  // The box constructor's steps: style, fonts, rectangle, absid, diagonals, bindings, dialog.
  // A paste option takes texts and/or style from buf and opens no dialog.
  std::shared_ptr<Vemmo> make_box(const Cell& cell, int paste = 0, const CopyBuf* buf = nullptr);
  // Takes texts and/or style from the clipboard onto this box and shows them.
  void replace_paste(Vemmo& b, const CopyBuf& buf, int opt);

  // Drawing.
  void mkkukei(Vemmo& b);
  // clear: delete the box's earlier texts first (a box drawn anew has none).
  void show_vemmo(Vemmo& b, bool clear = true);
  // zoku_rows: the shown rows of the relationship column above this date column (0: none),
  // drawn at zoku_size (0: the box's own).
  void dateshow(Vemmo& b, const std::vector<std::string_view>& tl, double x, int size,
                const FontDesc& fnt, const char* dname, const std::string& colorcode,
                std::size_t zoku_rows = 0, int zoku_size = 0);
  void show_diagline(Vemmo& b, bool clear = true);
  void show_diagline_sub(Vemmo& b, double x0, double y0, double x1, double y1);
  void redraw(Vemmo& b);
  void show_chg_style(Vemmo& b);
  void show_chg_font(Vemmo& b);
  void set_style(Vemmo& b, const BoxLooksResult& boxlookslist);
  void setcoords(Vemmo& b);
  // A snapshot with the position brought up to date from the canvas.
  Value snapshot(Vemmo& b);

  // The text dialog step; a record when the texts changed.
  std::optional<UndoRecord> vemmo_edit(Vemmo& b, int paste = 0);

  // Item bindings and their handlers.
  void set_tag_bind(Vemmo& b);
  void pressed(Vemmo& b, double x, double y);
  void dragging(Vemmo& b, double x, double y);
  void b1release(Vemmo& b);
  void vemmo_doubleclick(Vemmo& b);
  void popup(Vemmo& b, long x_root, long y_root);

  // Deletes the box with its linked memos and lines; the snapshots, the box's own last.
  std::vector<Value> deleteme(Vemmo& b);

  // The looks dialog step: the box's snapshot from before a confirmed change (nothing when
  // the dialog was cancelled or an undo step runs).
  std::optional<Value> looks_conf(Vemmo& b);

  // The box menu's commands on cur_insta.
  void popedit();
  void popdelete();
  void popstyle();

  // Provided by the line and memo kinds once they exist.
  std::function<void(Vemmo&, double, double)> takeboxmemo;
  std::function<void(Vemmo&)> idcoords;
  std::function<std::vector<Value>(Vemmo&)> withlines;          // "LINE" drag entries
  std::function<std::optional<Value>(Absid memo)> delete_memo;  // the memo's snapshot
  std::function<std::vector<Value>(Absid line)> delline_sub;    // snapshots of lines
  std::function<void(Absid memo)> memo_setcoords;               // after a box move or its undo
  std::function<void()> on_box_deleted;                         // bookkeeping hooks
  // Asked as a press in the standard mode would start the box's drag: true when the press
  // belongs to a group of selected objects (or only picks), and the box is not to move alone.
  std::function<bool(Vemmo&)> group_press;

  std::shared_ptr<Vemmo> find(Absid aid);  // the registered box, or null
  // The box's canvas items and those of its linked memos: what a drag moves.
  std::vector<long> items_with_memos(const Vemmo& b);
  // The box whose item is under the pointer: its rectangle, or (unless rect_only) its texts.
  std::shared_ptr<Vemmo> current_box(bool rect_only);

 private:
  tk::Obj font(const FontDesc& f);
  tk::Options text_options(const FontDesc& f, const std::string& color, const char* field,
                           const std::string& atrb);
  void register_undo();

  Editor& ed_;
  FontObjects fonts_;
  const tk::Canvas* bound_canvas_ = nullptr;  // font objects by description
  std::string press_cmd_, motion_cmd_, release_cmd_, double_cmd_, popup_cmd_;
  // The box whose last press in standard mode started a drag: only it may move.
  std::optional<Absid> armed_;
};

}  // namespace vemmo
