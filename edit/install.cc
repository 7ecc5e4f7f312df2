// The editing part's entries of the command table.
#include "edit/install.h"

#include <memory>

#include "app/editor.h"
#include "arrange/needed.h"
#include "edit/arrange_all.h"
#include "edit/clipboard.h"
#include "model/copy_buf.h"
#include "edit/move_all.h"
#include "edit/redo.h"
#include "edit/unify_dates.h"
#include "edit/undo.h"

namespace vemmo {

void install_edit(Editor& ed) {
  ed.set_feature(std::make_shared<Undo>(ed));
  // Undo remembers what each step undid, so that redo can take it again.
  auto redo = std::make_shared<Redo>(ed);
  auto& t = ed.ops;
  t.add({.name = "undo",
         .menu = Editor::edit_menu,
         .label = "元に戻す",
         .group = 0,
         .accelerator = "Ctrl+Z",
         .keys = {"<Control-Key-z>", "<Control-Key-Z>"},
         .enabled = [&ed] { return !ed.undolist.empty(); },
         .action = [redo] { redo->undo(); }});
  t.add({.name = "redo",
         .menu = Editor::edit_menu,
         .label = "やり直し",
         .group = 0,
         .order = 10,
         .accelerator = "Ctrl+Y",
         .keys = {"<Control-Key-y>", "<Control-Key-Y>", "<Control-Shift-Key-Z>"},
         .enabled = [&ed] { return !ed.undolist.redo_list().empty(); },
         .action = [redo] { redo->redo(); }});

  auto move_all = std::make_shared<MoveAll>(ed);
  t.add({.name = "mov_all",
         .menu = Editor::edit_menu,
         .label = "全体移動",
         .group = 1,
         .order = 10,
         .action = [move_all] { move_all->mov_all(); }});
  t.add({.name = "scroll_region",
         .menu = Editor::edit_menu,
         .label = "シートサイズ",
         .group = 1,
         .order = 30,
         .action = [move_all] { move_all->scroll_region(); }});

  auto dates = std::make_shared<DateUnify>(ed);
  t.add({.name = "unify_dates",
         .menu = Editor::edit_menu,
         .label = "日付の表記を統一",
         .group = 1,
         .order = 35,
         .action = [dates] { dates->unify_dates(); }});

  auto arrange = std::make_shared<ArrangeAll>(ed, redo);
  t.add({.name = "arrange_all",
         .menu = Editor::edit_menu,
         .label = ArrangeAll::kTitle,
         .group = 1,
         .order = 37,
         .action = [arrange] { arrange->arrange_all(); }});
  t.add({.name = "needed_only",
         .menu = Editor::edit_menu,
         .label = kNeededTitle,
         .group = 1,
         .order = 38,
         .action = [arrange] { arrange->needed_only(); }});

  // The commands own the clipboard; it lives as long as the editor's command table.
  auto clipboard = std::make_shared<Clipboard>(ed);
  t.add({.name = "copytobuffer",
         .menu = Editor::popup_menu,
         .label = "コピー",
         .order = 20,
         .action = [clipboard] { clipboard->copytobuffer(); }});
  t.add({.name = "clear_copybuf", .action = [clipboard] { clipboard->clear_copybuf(); }});
  // Both menus paste through a cascade of the three options, disabled while the buffer is empty.
  const std::string box_paste = std::string(Editor::popup_menu) + ".paste";
  const std::string cell_paste = std::string(Editor::paste_menu) + ".paste";
  auto offered = [&ed] { return ed.enable_paste; };
  t.add({.name = "paste_on_box",
         .menu = Editor::popup_menu,
         .label = "貼り付け",
         .order = 30,
         .submenu = box_paste,
         .enabled = offered});
  t.add({.name = "pastefrombuf",
         .menu = Editor::paste_menu,
         .label = "貼り付け",
         .submenu = cell_paste,
         .enabled = offered});
  int order = 0;
  for (auto [suffix, label, opt] : {std::tuple{"_with_style", "スタイル付き", with_style},
                                    std::tuple{"_no_style", "スタイルなし", no_style},
                                    std::tuple{"_only_style", "スタイルのみ", only_style}}) {
    order += 10;
    t.add({.name = std::string("paste_on_box") + suffix,
           .menu = box_paste,
           .label = label,
           .order = order,
           .action = [clipboard, opt] { clipboard->paste_on_box(opt); }});
    t.add({.name = std::string("pastefrombuf") + suffix,
           .menu = cell_paste,
           .label = label,
           .order = order,
           .action = [clipboard, opt] { clipboard->pastefrombuf(opt); }});
  }
  ed.events.sheet_context.on([clipboard](double x, double y, long x_root, long y_root) {
    clipboard->canbtn3(x, y, x_root, y_root);
  });
  ed.events.document_replaced.on([clipboard] { clipboard->clear_copybuf(); });
}

}  // namespace vemmo
