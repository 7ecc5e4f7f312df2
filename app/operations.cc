// The composition root: the one place that knows every feature of the editor.
#include "app/operations.h"

#include "app/editor.h"
#include "edit/install.h"
#include "export/install.h"
#include "files/install.h"
#include "fonts/install.h"
#include "objects/install.h"
#include "sheet/install.h"
#include "styles/install.h"

namespace vemmo {

void install_operations(Editor& ed) {
  // The undo step first: every object kind registers the reversals of its records with it.
  install_edit(ed);
  install_objects(ed);
  // Before the display font, which takes over the font steps of Open.
  install_files(ed);
  install_styles(ed);
  install_fonts(ed);
  install_export(ed);
  install_sheet(ed);
}

}  // namespace vemmo
