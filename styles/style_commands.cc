// Restyling every box, editing the default box style, and taking both back.
#include "styles/style_commands.h"

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "edit/undo.h"
#include "objects/box_ui.h"
#include "styles/default_style.h"
#include "styles/looks_dialog.h"

namespace vemmo {

// With no Undo feature the constructor registers no reversal, so neither record kind can be taken
// back; the two handlers below run only when an undo record of their kind and target "ALL" is
// replayed.
BoxStyles::BoxStyles(Editor& ed) : ed_(ed) {
  if (!ed_.feature<Undo>()) return;
  ed_.feature<Undo>()->on("CHGBOXDEF", "ALL", [this](const UndoRecord& r) {
    // The record's data is the whole default style from before the edit, as pushed by
    // edit_box_default_style, so undo writes it back in one step.
    ed_.doc.default_box_styles = box_style_from_value(r.data);
    tk::show_info(ed_.tk, "Undo情報", "Boxスタイル既定値の変更を\n取り消しました。");
  });
  ed_.feature<Undo>()->on("CHGSTYLEALL", "ALL", [this](const UndoRecord& r) {
    // Every "box" item goes first, because each box is then redrawn from its snapshot and would
    // otherwise be drawn twice.
    ed_.canvas->remove("box");
    auto& reg = ed_.doc.registry;
    for (const auto& snap : r.data.items()) {
      auto restored = Vemmo::from_value(snap);
      // The restored object replaces the registry entry holding its absid.
      reg.entries()[reg.vemmo_idx(restored->absid)].obj = restored;
      ed_.feature<Boxes>()->redraw(*restored);
    }
  });
}

void BoxStyles::box_style_all() {
  const BoxStyleRecord input = box_init_style();
  if (ed_.canvas->find_withtag("box").empty()) {
    tk::show_info(ed_.tk, "Boxスタイル設定", "Boxが登録されていません。");
    return;
  }
  VemmoLooks_dialog dlg(ed_, Editor::canvas_path, "ボックス表示一括変更", input);
  dlg.run();
  if (!dlg.result) return;
  boxlookslist = *dlg.result;

  std::vector<std::shared_ptr<Vemmo>> boxes;
  for (const auto& e : ed_.doc.registry.entries())
    if (auto b = std::dynamic_pointer_cast<Vemmo>(e.obj)) boxes.push_back(b);
  List snapshot;
  for (const auto& b : boxes) snapshot.items.push_back(ed_.feature<Boxes>()->snapshot(*b));
  // The snapshot is pushed before set_style runs, so undo brings back each box's looks from before
  // the restyle.
  ed_.undolist.push({"CHGSTYLEALL", "ALL", std::move(snapshot)});
  for (const auto& b : boxes) ed_.feature<Boxes>()->set_style(*b, *boxlookslist);
  ed_.set_modified();
}

void BoxStyles::edit_box_default_style() {
  VemmoDefaultLooks_dialog dlg(ed_, Editor::canvas_path, "Boxスタイル既定値の編集",
                               ed_.doc.default_box_styles);
  dlg.run();
  if (!dlg.result) return;
  // set_default_box_styles hands back the style it replaced, which is what the undo record needs.
  BoxStyleRecord before = set_default_box_styles(ed_, *dlg.result);
  ed_.undolist.push({"CHGBOXDEF", "ALL", to_value(before)});
}

}  // namespace vemmo
