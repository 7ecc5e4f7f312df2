// The object kinds' entries of the command table.
#include "objects/install.h"

#include <memory>

#include "app/editor.h"
#include "objects/box_ui.h"
#include "objects/line_ui.h"
#include "objects/memo_ui.h"

namespace vemmo {

void install_objects(Editor& ed) {
  ed.set_feature(std::make_shared<Boxes>(ed));
  ed.set_feature(std::make_shared<Lines>(ed));
  ed.set_feature(std::make_shared<Memos>(ed));
  ed.mode_press["Box"] = [&ed](double x, double y) { ed.feature<Boxes>()->add_vemmo(x, y); };
  ed.mode_press["Tex"] = [&ed](double x, double y) { ed.feature<Memos>()->add_memotext(x, y); };

  auto& t = ed.ops;
  auto is_standard = [&ed] { return ed.mode() == "Nor"; };
  // The box menu; "コピー" and "貼り付け" come from the clipboard between 編集 and スタイル.
  t.add({.name = "popedit",
         .menu = Editor::popup_menu,
         .label = "編集",
         .order = 10,
         .action = [&ed] { ed.feature<Boxes>()->popedit(); }});
  t.add({.name = "popstyle",
         .menu = Editor::popup_menu,
         .label = "スタイル",
         .order = 40,
         .action = [&ed] { ed.feature<Boxes>()->popstyle(); }});
  t.add({.name = "addboxmemo",
         .menu = Editor::popup_menu,
         .label = "連動メモ追加",
         .group = 1,
         .enabled = is_standard,
         .action = [&ed] { ed.feature<Memos>()->addboxmemo(); }});
  t.add({.name = "popdelete",
         .menu = Editor::popup_menu,
         .label = "削除",
         .group = 2,
         .action = [&ed] { ed.feature<Boxes>()->popdelete(); }});

  // The memo menu; the link entry's label says which way it changes the memo.
  t.add({.name = "memoedit",
         .menu = Editor::memo_pop_menu,
         .label = "編集",
         .order = 10,
         .action = [&ed] { ed.feature<Memos>()->memoedit(); }});
  t.add({.name = "memosize",
         .menu = Editor::memo_pop_menu,
         .label = "スタイル",
         .order = 20,
         .action = [&ed] { ed.feature<Memos>()->memosize(); }});
  t.add({.name = "chgboxmemo",
         .menu = Editor::memo_pop_menu,
         .label = "連動メモに変更",
         .group = 1,
         .enabled = is_standard,
         .action = [&ed] { ed.feature<Memos>()->chgboxmemo(); }});
  t.add({.name = "memodelete",
         .menu = Editor::memo_pop_menu,
         .label = "削除",
         .group = 2,
         .action = [&ed] { ed.feature<Memos>()->memodelete(); }});

  // The line menu.
  t.add({.name = "linestyle",
         .menu = Editor::line_pop_menu,
         .label = "スタイル",
         .action = [&ed] { ed.feature<Lines>()->linestyle(); }});
  // One check entry serves both kinds of line; it is relabelled as the menu is posted.
  t.add({.name = "linemark",
         .menu = Editor::line_pop_menu,
         .label = "離婚の印",
         .order = 10,
         .variable = Editor::line_mark_var,
         .action = [&ed] { ed.feature<Lines>()->linemark(); }});
  t.add({.name = "linedelete",
         .menu = Editor::line_pop_menu,
         .label = "削除",
         .group = 1,
         .action = [&ed] { ed.feature<Lines>()->linedelete(); }});
}

}  // namespace vemmo
