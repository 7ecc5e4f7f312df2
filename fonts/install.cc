// The display font's entries of the command table.
#include "fonts/install.h"

#include <memory>

#include "app/editor.h"
#include "fonts/display_font.h"

namespace vemmo {

void install_fonts(Editor& ed) {
  auto dispfont = std::make_shared<DisplayFont>(ed);
  auto& t = ed.ops;
  t.add({.name = "dispfont_menu",
         .menu = Editor::edit_menu,
         .label = "表示フォント",
         .group = 1,
         .order = 40,
         .submenu = Editor::font_menu});
  t.add({.name = "changedispfont",
         .menu = Editor::font_menu,
         .label = dispfont->mkfntlabel(),
         .action = [dispfont] { dispfont->changedispfont(); }});
  t.add({.name = "setup_dispfont", .action = [dispfont] { dispfont->setup_dispfont(); }});
  // Settled while the window is hidden (it may ask for a font), before the menus show its name.
  ed.events.starting.on([&ed, dispfont] {
    dispfont->setup_dispfont();
    ed.ops.at("changedispfont").label = dispfont->mkfntlabel();
  });
}

}  // namespace vemmo
