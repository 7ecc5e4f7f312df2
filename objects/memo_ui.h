// Memo texts on the sheet: creation, drawing, dialogs, mouse handling, box links and undo.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "model/registry.h"
#include "app/tk/canvas.h"
#include "model/value.h"
#include "objects/font_objects.h"
#include "model/memo_text.h"

namespace vemmo {

class Editor;
struct Vemmo;

class Memos {
 public:
  // Installs the box hooks, the undo reversals of memo records, and the step that ends box-memo
  // mode when waiting steps are cancelled (Escape, the menu bar).
  explicit Memos(Editor& ed);
  ~Memos();
  Memos(const Memos&) = delete;
  Memos& operator=(const Memos&) = delete;

  // Memo mode and box-memo mode: a press on the canvas (sheet coordinates) makes a memo there.
  void add_memotext(double cx, double cy);
  // The constructor's steps: fields, text dialog; numbered, drawn and bound once it has text.
  // The caller registers it when it is not empty.
  std::shared_ptr<MemoText> make_memo(double mx, double my, std::optional<Absid> boxid = {});

  // Drawing. loadjob: draw a restored or loaded memo without deleting anything first.
  void memo_show(MemoText& m, bool loadjob = false);
  void redraw(MemoText& m);
  void show_chg_font(MemoText& m);
  void setcoords(MemoText& m);
  // A snapshot of every field, the position brought up to date from the canvas first.
  Value snapshot(MemoText& m);

  // The text dialog step with its records; the size dialog step with its record.
  void memo_edit(MemoText& m);
  void memo_dblclk_sub(MemoText& m);
  void fontsize(MemoText& m);

  // Deletes the memo's items and registry entry; its snapshot, or nothing during an undo step.
  std::optional<Value> deleteme(MemoText& m);

  // Item bindings and their handlers (sheet coordinates; screen coordinates for the menu).
  void set_tag_bind(MemoText& m);
  void enter(MemoText& m);
  void leave(MemoText& m);
  void pressed(MemoText& m, double x, double y);
  void dragging(MemoText& m, double x, double y);
  void b1release(MemoText& m);
  void memo_doubleclick(MemoText& m);
  void memopop(MemoText& m, long x_root, long y_root);

  // Box-linked memos. Each of the two commands also ends its own mode when that is on.
  void addboxmemo();
  void chgboxmemo();
  // While a box-memo operation waits: calling it once more cancels that operation.
  std::function<void()> boxmemo_func;
  void takeboxmemo(Vemmo& b);

  // The memo menu's commands on cur_insta.
  void memoedit();
  void memosize();
  void memodelete();

  std::shared_ptr<MemoText> find(Absid aid);  // the registered memo, or null

 private:
  enum class BoxMemoMode { off, adding, linking };

  void register_undo();
  void restore_deleted_memo(const Value& snap);
  void fill(const MemoText& m, const std::string& color);
  bool boxmemo_on() const;
  void end_boxmemo_mode();
  std::shared_ptr<MemoText> target_memo();
  // The memo whose text is under the pointer (the item tagged "current"), or null.
  std::shared_ptr<MemoText> current_memo();
  tk::Obj font(const FontDesc& f);
  std::shared_ptr<Vemmo> target_box();

  Editor& ed_;
  std::string enter_cmd_, leave_cmd_, press_cmd_, motion_cmd_, release_cmd_, double_cmd_,
      popup_cmd_;
  BoxMemoMode boxmemo_mode_ = BoxMemoMode::off;
  long boxmemo_bind_ = 0;  // the extra canvas press handler while adding a linked memo
  // The memo whose last press came in standard mode: only it may be dragged.
  std::optional<Absid> armed_;
  FontObjects fonts_;
  const tk::Canvas* bound_canvas_ = nullptr;  // the canvas the shared bindings were made on
};

}  // namespace vemmo
