// Tk 8.6 remembers, per display, the window that takes key presses, and reads that window for
// every key press before dispatching it (to ask the input method for the typed text). The record
// is not always cleared when the window dies: when the focus came with the pointer (no window
// manager, or focus-follows-mouse) and the pointer has left the application, destroying the
// focused toplevel, or a focused widget of it, leaves the record naming the freed window, and the
// next key press reads freed memory and may crash. The window's own destroy event comes after
// Tk's focus bookkeeping and before the window is freed, so clearing the record there is safe:
// no live window loses the focus, and Tk sets the record afresh on the next focus change.
// Tk 8.6.15 clears the record itself; the guard is installed only on the release it was built
// against, whose record layout its private headers give.
#include "app/tk/focus_guard.h"

#include <tk.h>
#include <tkInt.h>

#include <cstring>

namespace vemmo::tk {
namespace {

int forget_dying_focus(ClientData, XEvent* event) {
  if (event->type != DestroyNotify) return 0;
  Tk_Window tkwin = Tk_IdToWindow(event->xany.display, event->xdestroywindow.window);
  if (tkwin == nullptr) return 0;
  auto* win = reinterpret_cast<TkWindow*>(tkwin);
  TkDisplay* display = win->dispPtr;
  if (display->focusPtr == win && (win->flags & TK_ALREADY_DEAD)) display->focusPtr = nullptr;
  return 0;  // the event goes on to Tk's own handlers
}

}  // namespace

void install_focus_guard(Tcl_Interp* interp) {
  const char* running = Tcl_GetVar(interp, "tk_patchLevel", TCL_GLOBAL_ONLY);
  if (running == nullptr || std::strcmp(running, TK_PATCH_LEVEL) != 0) return;
  // Tk empties its list of these handlers whenever it starts an application, so each start
  // installs it again; it serves every application of the process.
  Tk_CreateGenericHandler(forget_dying_focus, nullptr);
}

const void* display_focus_window(Tcl_Interp* interp) {
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return nullptr;
  return reinterpret_cast<TkWindow*>(main)->dispPtr->focusPtr;
}

}  // namespace vemmo::tk
