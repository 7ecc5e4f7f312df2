// The operations the menus, modes and bindings call.
#include "app/operations.h"

#include "app/editor.h"
#include "edit/undo.h"
#include "export/print_output.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "objects/box_ui.h"
#include "objects/line_ui.h"
#include "objects/memo_ui.h"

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

  auto svg = std::make_shared<SvgOutput>(ed);
  ed.ops["svgout"] = [svg] { svg->svgout("", true); };
  auto print = std::make_shared<PrintOutput>(ed, *svg);
  ed.ops["pdfout"] = [svg, print] { print->pdfout(); };
  ed.ops["inkscape"] = [svg, print] { print->inkscape(); };
  ed.ops["psout"] = [svg, print] { print->psout(); };
}

}  // namespace vemmo
