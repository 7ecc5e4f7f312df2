// The operations the menus, modes and bindings call.
#include "app/operations.h"

#include "app/editor.h"
#include "edit/undo.h"
#include "files/doc_commands.h"
#include "fonts/display_font.h"
#include "objects/box_ui.h"
#include "objects/line_ui.h"
#include "objects/memo_ui.h"
#include "styles/style_commands.h"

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
  ed.ops["popstyle"] = [&ed] { ed.boxes->popstyle(); };

  auto styles = std::make_shared<BoxStyles>(ed);
  ed.ops["box_style_all"] = [styles] { styles->box_style_all(); };
  ed.ops["edit_box_default_style"] = [styles] { styles->edit_box_default_style(); };
  auto dispfont = std::make_shared<DisplayFont>(ed);
  ed.ops["setup_dispfont"] = [dispfont] { dispfont->setup_dispfont(); };
  ed.ops["changedispfont"] = [dispfont] { dispfont->changedispfont(); };
}

}  // namespace vemmo
