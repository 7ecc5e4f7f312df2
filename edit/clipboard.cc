// The internal clipboard of person boxes and the empty-cell menu that pastes from it.
#include "edit/clipboard.h"

#include <algorithm>

#include "app/editor.h"
#include "objects/box_ui.h"
#include "objects/line_ui.h"

namespace vemmo {

namespace {

// The registered box that the last context menu was posted for, or null.
std::shared_ptr<Vemmo> menu_box(Editor& ed) {
  if (!ed.cur_insta || ed.cur_insta->type != "box") return nullptr;
  // An undo may have put a restored object in the registry since the menu was posted.
  return ed.feature<Boxes>()->find(ed.cur_insta->absid);
}

}  // namespace

void Clipboard::copytobuffer() {
  auto b = menu_box(ed_);
  if (!b) return;
  copy_buf_ = b->copy_buf();
  ed_.enable_paste = true;
}

void Clipboard::paste_on_box(int opt) {
  auto b = menu_box(ed_);
  if (!b || !copy_buf_) return;
  ed_.undolist.push({"REPLACE", "BOX", ed_.feature<Boxes>()->snapshot(*b)});
  ed_.feature<Boxes>()->replace_paste(*b, *copy_buf_, opt);
  ed_.set_modified();
}

void Clipboard::pastefrombuf(int opt) {
  if (!copy_buf_ || !evobj_) return;
  auto cell = ed_.vemmo_zahyo(evobj_->x, evobj_->y);
  if (!cell) return;
  auto box = ed_.feature<Boxes>()->make_box(*cell, opt, &*copy_buf_);
  ed_.doc.registry.append(box, box->kuid, box->absid);
  ed_.undolist.push({"PASTE", "BOX", ed_.feature<Boxes>()->snapshot(*box)});
}

void Clipboard::clear_copybuf() {
  ed_.enable_paste = false;
  copy_buf_.reset();
}

void Clipboard::canbtn3(double x, double y, long x_root, long y_root) {
  if (ed_.feature<Lines>() && ed_.feature<Lines>()->pending_one()) return;  // a line is half drawn
  if (ed_.boxmemo_flg) return;  // context menus stay closed while box-memo mode waits
  // An object within 5 pixels owns the click; its own menu, if any, is already posted.
  auto closest = ed_.canvas->find_closest(x, y, 5);
  if (!closest.empty()) {
    auto tags = ed_.canvas->gettags(closest.front());
    if (std::find(tags.begin(), tags.end(), "vemmo") != tags.end()) return;
  }
  if (!ed_.vemmo_zahyo(x, y)) return;
  evobj_ = Click{x, y};
  ed_.post_popup(Editor::paste_menu, x_root, y_root);
}

}  // namespace vemmo
