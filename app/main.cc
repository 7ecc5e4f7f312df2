// vemmo_svg: the environment check, then the main window and its event loop.
#include <tk.h>

#include <iostream>

#include "app/check_platform.h"
#include "app/editor.h"
#include "app/operations.h"
#include "app/tk/interp.h"

int main(int, char** argv) {
  vemmo::Chkres chkres = vemmo::start_check(vemmo::probe_platform(), std::cout);
  if (!chkres.run.value_or(false)) return 0;
  try {
    auto interp = vemmo::tk::Interp::create(argv[0]);
    vemmo::Editor editor(*interp, chkres);
    vemmo::install_operations(editor);
    editor.build();
    Tk_MainLoop();
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
