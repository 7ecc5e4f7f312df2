// The editor's start-up as the program runs it, ending at its first idle event loop.
#include <tk.h>

#include <iostream>

#include "app/check_platform.h"
#include "app/editor.h"
#include "app/operations.h"
#include "app/tk/interp.h"

int main(int, char** argv) {
  vemmo::Chkres chkres = vemmo::start_check(vemmo::probe_platform(), std::cout);
  if (!chkres.run.value_or(false)) return 1;
  auto interp = vemmo::tk::Interp::create(argv[0]);
  vemmo::Editor editor(*interp, chkres);
  vemmo::install_operations(editor);
  editor.build();
  // The window is mapped once the pending events ran; the loop then idles and we stop.
  interp->call({"tkwait", "visibility", "."});
  interp->call({"after", "idle", "destroy", "."});
  Tk_MainLoop();
  return 0;
}
