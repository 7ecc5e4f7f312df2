// The sheet's entries of the command table.
#include "sheet/install.h"

#include <memory>

#include "app/editor.h"
#include "sheet/grid.h"
#include "sheet/rowcol.h"
#include "sheet/zoom.h"

namespace vemmo {

void install_sheet(Editor& ed) {
  // The grid needs the canvas, so it is made and drawn each time a sheet is built.
  ed.events.sheet_built.on([&ed] {
    ed.set_feature(std::make_shared<Grid>(ed));
    ed.feature<Grid>()->gridlines();
  });

  auto& t = ed.ops;
  // A single RowCol is shared by all four commands through their captures.
  auto rowcol = std::make_shared<RowCol>(ed);
  // The commands act at the grid line last pressed or clicked (rc_coord).
  for (const auto& [kind, menu, ins, rmv] :
       {std::tuple{"row", Editor::onerow_pop_menu, "１行挿入", "１行削除"},
        std::tuple{"column", Editor::onecolumn_pop_menu, "１列挿入", "１列削除"}}) {
    // kind is a const char*; it is copied into a std::string so the names can be concatenated and
    // the actions can keep their own copy.
    const std::string k = kind;
    t.add({.name = "onercins_" + k,
           .menu = menu,
           .label = ins,
           .action = [rowcol, k] { rowcol->onercins(k); }});
    t.add({.name = "onercrmv_" + k,
           .menu = menu,
           .label = rmv,
           .group = 1,
           .action = [rowcol, k] { rowcol->onercrmv(k); }});
  }
  // The submenu's path lies under the mode menu, and both modes below are entries in it.
  const std::string rc = std::string(Editor::mode_menu) + ".rc";
  t.add({.name = "mode_rc", .menu = Editor::mode_menu, .label = "行・列", .group = 1, .submenu = rc});
  t.add({.name = "mode_rcins", .menu = rc, .label = "挿入モード", .order = 10, .mode = "RcIns"});
  t.add({.name = "mode_rcrmv", .menu = rc, .label = "削除モード", .order = 20, .mode = "RcRmv"});
  install_zoom(ed);
}

}  // namespace vemmo
