// Guards the outputs share while they work: the watch cursor, the busy window while an external
// program runs, and the running flag.
#pragma once

#include <tk.h>

#include <string>
#include <vector>

#include "app/editor.h"
#include "app/tk/interp.h"

namespace vemmo {

// A large drawing takes a moment to write and draw again: the pointer shows it meanwhile.
// On another toplevel (a window of its own) the cursor changes there too. The window is brought
// up to date first, unless what is on the canvas must not show before the work is done.
class WatchCursor {
 public:
  enum class Repaint { kFirst, kNot };
  explicit WatchCursor(tk::Interp& tk, std::string also = "", Repaint repaint = Repaint::kFirst)
      : tk_(tk), also_(std::move(also)) {
    tk_.call({Editor::root, "configure", "-cursor", "watch"});
    if (!also_.empty() && tk_.integer({"winfo", "exists", also_}))
      tk_.call({also_, "configure", "-cursor", "watch"});
    if (repaint == Repaint::kFirst) tk_.update_idletasks();
    // The work that follows may send nothing to the X server for a while: the new cursor goes
    // now, without waiting for the server to draw what it was sent before.
    if (Tk_Window main = Tk_MainWindow(tk_.raw())) XFlush(Tk_Display(main));
  }
  ~WatchCursor() {
    try {
      tk_.call({Editor::root, "configure", "-cursor", ""});
      if (!also_.empty() && tk_.integer({"winfo", "exists", also_}))
        tk_.call({also_, "configure", "-cursor", ""});
    } catch (const tk::TclError&) {
    }
  }
  WatchCursor(const WatchCursor&) = delete;
  WatchCursor& operator=(const WatchCursor&) = delete;

 private:
  tk::Interp& tk_;
  std::string also_;
};

namespace detail {
// Pointer and key events are dropped while an external program runs: the window redraws,
// but nothing the user does starts a second command meanwhile.
inline int drop_input(ClientData, XEvent* event) {
  switch (event->type) {
    case ButtonPress:
    case ButtonRelease:
    case KeyPress:
    case KeyRelease:
    case MotionNotify:
      return 1;
    default:
      return 0;
  }
}
}  // namespace detail

// While an external program runs: the main window (and `also`, a toplevel of its own) busy
// under a watch cursor, input dropped, redrawn by pump().
class BusyWindow {
 public:
  explicit BusyWindow(tk::Interp& tk, std::string also = "") : tk_(tk) {
    for (std::string w : {std::string(Editor::root), std::move(also)}) {
      if (w.empty()) continue;
      try {
        tk_.call({"tk", "busy", "hold", w, "-cursor", "watch"});
        held_.push_back(w);
      } catch (const tk::TclError&) {
      }
    }
    Tk_CreateGenericHandler(detail::drop_input, nullptr);
    tk_.update();
  }
  ~BusyWindow() {
    Tk_DeleteGenericHandler(detail::drop_input, nullptr);
    for (const auto& w : held_) {
      try {
        if (tk_.integer({"winfo", "exists", w})) tk_.call({"tk", "busy", "forget", w});
      } catch (const tk::TclError&) {
      }
    }
  }
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

  // Redraws what needs it; the dropped input never reaches a binding.
  void pump() {
    while (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_WINDOW_EVENTS | TCL_IDLE_EVENTS)) {
    }
  }

 private:
  tk::Interp& tk_;
  std::vector<std::string> held_;
};

// Marks an output as running for as long as it lives.
class Running {
 public:
  explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
  ~Running() { flag_ = false; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  bool& flag_;
};

}  // namespace vemmo
