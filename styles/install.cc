// The box styles' entries of the command table.
#include "styles/install.h"

#include <memory>

#include "app/editor.h"
#include "styles/style_commands.h"

namespace vemmo {

// One BoxStyles, captured by both actions, lives as long as the table keeps them.
void install_styles(Editor& ed) {
  auto styles = std::make_shared<BoxStyles>(ed);
  // The submenu's path is the Edit menu's path plus ".boxstyle". The boxstyle_menu entry carries
  // it as its submenu, and the two commands name it as their menu.
  const std::string sub = std::string(Editor::edit_menu) + ".boxstyle";
  auto& t = ed.ops;
  t.add({.name = "boxstyle_menu",
         .menu = Editor::edit_menu,
         .label = "Boxスタイル",
         .group = 1,
         .order = 20,
         .submenu = sub});
  t.add({.name = "box_style_all",
         .menu = sub,
         .label = "スタイル一括変更",
         .order = 10,
         .action = [styles] { styles->box_style_all(); }});
  t.add({.name = "edit_box_default_style",
         .menu = sub,
         .label = "既定値を変更する",
         .order = 20,
         .action = [styles] { styles->edit_box_default_style(); }});
}

}  // namespace vemmo
