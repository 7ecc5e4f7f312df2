// Guards the outputs share while they work: the watch cursor and the running flag.
#pragma once

#include "app/editor.h"
#include "app/tk/interp.h"

namespace vemmo {

// A large drawing takes a moment to write and draw again: the pointer shows it meanwhile.
class WatchCursor {
 public:
  explicit WatchCursor(tk::Interp& tk) : tk_(tk) {
    tk_.call({Editor::root, "configure", "-cursor", "watch"});
    tk_.update_idletasks();
  }
  ~WatchCursor() {
    try {
      tk_.call({Editor::root, "configure", "-cursor", ""});
    } catch (const tk::TclError&) {
    }
  }
  WatchCursor(const WatchCursor&) = delete;
  WatchCursor& operator=(const WatchCursor&) = delete;

 private:
  tk::Interp& tk_;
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
