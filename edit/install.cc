// The editing part's entries of the command table.
#include "edit/install.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/editor.h"
#include "arrange/needed.h"
#include "edit/arrange_all.h"
#include "edit/clipboard.h"
#include "model/copy_buf.h"
#include "edit/move_all.h"
#include "edit/redo.h"
#include "edit/selection.h"
#include "edit/unify_dates.h"
#include "edit/undo.h"

namespace vemmo {

namespace {

// The selection's entries: cut, copy, paste and delete; select all, none, and the arrow keys.
void install_selection(Editor& ed, const std::shared_ptr<Selection>& sel) {
  auto& t = ed.ops;
  // The shared enable test: the cut, copy, delete, select_none and arrow commands are live only
  // while something is selected.
  auto any = [sel] { return !sel->empty(); };
  int order = 0;
  // Each entry binds the lower- and upper-case key, so the shortcut also works with Caps Lock or
  // Shift. Order steps by 10, giving 10, 20, 30 and 40 in group -1.
  for (auto [name, label, accel, keys, action, enabled] :
       {std::tuple{"sel_cut", "切り取り", "Ctrl+X",
                   std::vector<std::string>{"<Control-Key-x>", "<Control-Key-X>"},
                   std::function<void()>([sel] { sel->cut(); }), std::function<bool()>(any)},
        std::tuple{"sel_copy", "コピー", "Ctrl+C",
                   std::vector<std::string>{"<Control-Key-c>", "<Control-Key-C>"},
                   std::function<void()>([sel] { sel->copy(); }), std::function<bool()>(any)},
        std::tuple{"sel_paste", "貼り付け", "Ctrl+V",
                   std::vector<std::string>{"<Control-Key-v>", "<Control-Key-V>"},
                   std::function<void()>([sel] { sel->paste(); }),
                   std::function<bool()>([sel] { return sel->can_paste(); })},
        std::tuple{"sel_delete", "削除", "Del",
                   std::vector<std::string>{"<Key-Delete>", "<Key-BackSpace>"},
                   std::function<void()>([sel] { sel->delete_selected(); }),
                   std::function<bool()>(any)}}) {
    order += 10;
    t.add({.name = name,
           .menu = Editor::edit_menu,
           .label = label,
           .group = -1,
           .order = order,
           .accelerator = accel,
           .keys = keys,
           .enabled = enabled,
           .action = action});
  }
  // Select all is offered only when the registry holds at least one object.
  t.add({.name = "select_all",
         .menu = Editor::edit_menu,
         .label = "すべて選択",
         .group = 0,
         .order = 10,
         .accelerator = "Ctrl+A",
         .keys = {"<Control-Key-a>", "<Control-Key-A>"},
         .enabled = [&ed] { return !ed.doc.registry.empty(); },
         .action = [sel] { sel->select_all(); }});
  // Escape also ends the half-done steps, as the menu bar's steps run before any shortcut.
  t.add({.name = "select_none",
         .menu = Editor::edit_menu,
         .label = "選択解除",
         .group = 0,
         .order = 20,
         .accelerator = "Esc",
         .keys = {"<Key-Escape>"},
         .enabled = any,
         .action = [sel] { sel->clear(); }});
  // The cascade's path is the edit menu's path plus ".nudge". The "sel_nudge" entry has no action
  // and only holds the cascade.
  const std::string nudge = std::string(Editor::edit_menu) + ".nudge";
  t.add({.name = "sel_nudge",
         .menu = Editor::edit_menu,
         .label = "選択の移動",
         .group = 0,
         .order = 30,
         .submenu = nudge});
  // Order restarts so that the four arrows sort 10 to 40 inside the cascade rather than after the
  // earlier entries.
  order = 0;
  // dc and dr are the column and row steps. For example, "sel_left" gives nudge(-1, 0), one column
  // toward the left edge.
  for (auto [name, label, accel, key, dc, dr] :
       {std::tuple{"sel_up", "上へ", "↑", "<Key-Up>", 0, -1},
        std::tuple{"sel_down", "下へ", "↓", "<Key-Down>", 0, 1},
        std::tuple{"sel_left", "左へ", "←", "<Key-Left>", -1, 0},
        std::tuple{"sel_right", "右へ", "→", "<Key-Right>", 1, 0}}) {
    order += 10;
    t.add({.name = name,
           .menu = nudge,
           .label = label,
           .order = order,
           .accelerator = accel,
           .keys = {key},
           .enabled = any,
           .action = [sel, dc, dr] { sel->nudge(dc, dr); }});
  }
  // The context menus' "削除" takes the whole selection when their object is part of it.
  ed.events.starting.on([&ed, sel] {
    // Any other command may take selected objects away or move them: the highlight follows.
    std::vector<std::string> menus{Editor::popup_menu,        Editor::paste_menu,
                                   Editor::memo_pop_menu,     Editor::line_pop_menu,
                                   Editor::onerow_pop_menu,   Editor::onecolumn_pop_menu};
    // The list grows while it is walked, since each cascade found is appended. That is why an
    // index is used rather than iterators, which push_back could invalidate, and why nested
    // cascades get visited too.
    for (const BarMenu& m : ed.ops.bar_menus()) menus.push_back(m.path);
    for (std::size_t i = 0; i < menus.size(); ++i)
      for (const Command* listed : ed.ops.in_menu(menus[i])) {
        if (!listed->submenu.empty()) menus.push_back(listed->submenu);
        // in_menu gives const entries, so the same command is looked up again by name to change
        // its action.
        Command& c = ed.ops.at(listed->name);
        // Cascade holders without actions are skipped. So are all commands whose name begins with
        // "sel", including select_all and select_none, which keep the highlight up to date
        // themselves.
        if (!c.action || c.name.rfind("sel", 0) == 0) continue;
        // The original action runs first; only after it has changed the document is the highlight
        // refresh queued.
        c.action = [sel, act = c.action] {
          act();
          sel->refresh_later();
        };
      }
    // Each of these context-menu deletes is wrapped after the loop above. Its current action may
    // therefore already be that loop's refreshing wrapper, which is what `single` then keeps.
    for (const char* name : {"popdelete", "memodelete", "linedelete"}) {
      Command* c = ed.ops.find(name);
      if (!c || !c->action) continue;
      c->action = [&ed, sel, single = c->action] {
        // A clicked object that is one of two or more selected objects deletes the whole
        // selection. A selection of one, or a click on an unselected object, falls through to the
        // menu's own delete.
        if (ed.cur_insta && sel->contains(ed.cur_insta->absid) && sel->ids().size() > 1) {
          sel->delete_selected();
        } else {
          single();
        }
      };
    }
  });
}

}  // namespace

void install_edit(Editor& ed) {
  // Undo must be a feature before Redo and ArrangeAll are built, because ArrangeAll's constructor
  // registers its handler only when it finds Undo.
  ed.set_feature(std::make_shared<Undo>(ed));
  // Undo remembers what each step undid, so that redo can take it again.
  auto redo = std::make_shared<Redo>(ed);
  // The selection, the undo and redo commands, and ArrangeAll share the one Redo object.
  auto selection = std::make_shared<Selection>(ed, redo);
  ed.set_feature(selection);
  auto& t = ed.ops;
  t.add({.name = "undo",
         .menu = Editor::edit_menu,
         .label = "元に戻す",
         .group = -2,
         .accelerator = "Ctrl+Z",
         .keys = {"<Control-Key-z>", "<Control-Key-Z>"},
         .enabled = [&ed] { return !ed.undolist.empty(); },
         .action = [redo, selection] {
           // Undo and redo give back documents, never selections.
           selection->clear();
           // The selection is cleared before the document is swapped, so no highlight refers to
           // objects the undo replaces.
           redo->undo();
         }});
  t.add({.name = "redo",
         .menu = Editor::edit_menu,
         .label = "やり直し",
         .group = -2,
         .order = 10,
         .accelerator = "Ctrl+Y",
         .keys = {"<Control-Key-y>", "<Control-Key-Y>", "<Control-Shift-Key-Z>"},
         .enabled = [&ed] { return !ed.undolist.redo_list().empty(); },
         .action = [redo, selection] {
           selection->clear();
           // The redo list is what undo leaves behind, so this stays disabled until something has
           // been undone.
           redo->redo();
         }});

  // One MoveAll serves both the move-all and the sheet-size commands.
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
  // This command has no menu or keys and is reached only by name.
  t.add({.name = "clear_copybuf", .action = [clipboard] { clipboard->clear_copybuf(); }});
  // Both menus paste through a cascade of the three options, disabled while the buffer is empty.
  const std::string box_paste = std::string(Editor::popup_menu) + ".paste";
  const std::string cell_paste = std::string(Editor::paste_menu) + ".paste";
  // The flag is set by copytobuffer and cleared by clear_copybuf, and both cascades are greyed out
  // by it.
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
  // Each option adds a pair of commands with the same order, one per cascade, for example
  // "paste_on_box_with_style" and "pastefrombuf_with_style".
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
  install_selection(ed, selection);

  // A right-button release on the sheet goes to the clipboard, which decides whether the
  // empty-cell menu is posted.
  ed.events.sheet_context.on([clipboard](double x, double y, long x_root, long y_root) {
    clipboard->canbtn3(x, y, x_root, y_root);
  });
  // A replaced document empties the buffer, which also turns paste off.
  ed.events.document_replaced.on([clipboard] { clipboard->clear_copybuf(); });
}

}  // namespace vemmo
