// The operations the menus, modes and bindings call.
#include "app/operations.h"

#include "app/editor.h"
#include "edit/move_all.h"
#include "edit/undo.h"
#include "files/doc_commands.h"
#include "objects/box_ui.h"
#include "objects/line_ui.h"
#include "objects/memo_ui.h"
#include "sheet/rowcol.h"

namespace vemmo {

void install_operations(Editor& ed) {
  ed.undo = std::make_unique<Undo>(ed);
  ed.boxes = std::make_unique<Boxes>(ed);
  ed.lines = std::make_shared<Lines>(ed);
  ed.memos = std::make_shared<Memos>(ed);
  ed.files = std::make_shared<DocFiles>(ed);

  ed.ops["undo"] = [&ed] { ed.undo->undo(); };
  ed.add_vemmo = [&ed](double x, double y) { ed.boxes->add_vemmo(x, y); };
  ed.ops["popedit"] = [&ed] { ed.boxes->popedit(); };
  ed.ops["popdelete"] = [&ed] { ed.boxes->popdelete(); };

  auto rowcol = std::make_shared<RowCol>(ed);
  ed.onercins = [rowcol](const std::string& kind) { rowcol->onercins(kind); };
  ed.onercrmv = [rowcol](const std::string& kind) { rowcol->onercrmv(kind); };
  auto move_all = std::make_shared<MoveAll>(ed);
  ed.ops["mov_all"] = [move_all] { move_all->mov_all(); };
  ed.ops["scroll_region"] = [move_all] { move_all->scroll_region(); };
}

}  // namespace vemmo
