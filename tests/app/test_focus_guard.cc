// Tk's record of the window that takes key presses never outlives that window.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include "tests/support/editor_fixture.h"
// clang-format off
#include <tk.h>
#include <X11/Xlib.h>
// clang-format on

#include "app/tk/focus_guard.h"

namespace vemmo::testing {
namespace {

class FocusGuardTest : public EditorTest {
 protected:
  const void* window(const std::string& path) {
    return Tk_NameToWindow(tk().raw(), path.c_str(), Tk_MainWindow(tk().raw()));
  }
  void pointer_to(long x, long y) { xdo({"mousemove", std::to_string(x), std::to_string(y)}); }
};

// The focus came with the pointer (no window manager), the pointer left the application, then the
// focused toplevel or its focused field was destroyed: Tk kept naming the freed window and read
// it on the next key press.
TEST_F(FocusGuardTest, ForgetsAFocusWindowDestroyedAfterThePointerLeft) {
  start();
  tk().call({"wm", "geometry", ".", "600x400+0+0"});
  settle();
  struct Case {
    const char* name;
    const char* focus;    // the window given the focus within the toplevel
    const char* destroy;  // what is destroyed
  };
  for (const Case& c : {Case{"field, with its toplevel", ".fg.e", ".fg"},
                        Case{"the toplevel itself", ".fg", ".fg"},
                        Case{"the field alone", ".fg.e", ".fg.e"}}) {
    SCOPED_TRACE(c.name);
    Display* display = Tk_Display(Tk_MainWindow(tk().raw()));
    // Focus follows the pointer, as on a display without a window manager.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    pointer_to(1200, 1000);
    tk().call({"toplevel", ".fg"});
    tk().call({"wm", "geometry", ".fg", "200x100+800+100"});
    tk().call({"entry", ".fg.e"});
    tk().call({"pack", ".fg.e"});
    settle();
    tk().call({"focus", c.focus});
    pointer_to(900, 150);  // into the toplevel: Tk takes the focus from the pointer
    ASSERT_EQ(tk::display_focus_window(tk().raw()), window(c.focus));
    pointer_to(1200, 1000);  // out of every window of the application
    ASSERT_EQ(tk().str({"focus"}), "");
    ASSERT_EQ(tk::display_focus_window(tk().raw()), window(c.focus));

    const void* dying = window(c.focus);
    tk().call({"destroy", c.destroy});
    settle();
    EXPECT_NE(tk::display_focus_window(tk().raw()), dying);
    // A key press after it reaches Tk without harm.
    pointer_to(900, 150);
    xdo({"key", "a"});
    if (tk().integer({"winfo", "exists", ".fg"})) tk().call({"destroy", ".fg"});
    settle();
  }
}

}  // namespace
}  // namespace vemmo::testing
