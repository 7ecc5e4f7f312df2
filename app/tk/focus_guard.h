// Keeps Tk's record of the display's key-focus window from outliving that window.
#pragma once

#include <tcl.h>

namespace vemmo::tk {

// Installs the guard; Interp::create calls it each time Tk starts. Nothing is installed when the
// running Tk is another release than the one built against, whose records may differ.
void install_focus_guard(Tcl_Interp* interp);

// The window Tk hands the next key press to before dispatching it, or nullptr: the display's
// focus record, exposed for the tests that check it never names a dead window.
const void* display_focus_window(Tcl_Interp* interp);

}  // namespace vemmo::tk
