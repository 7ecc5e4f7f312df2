// The view's zoom: the commands of the 表示 menu and Ctrl + the mouse wheel.
#include "sheet/zoom.h"

#include <cmath>
#include <memory>

#include "app/editor.h"
#include "sheet/zoom_steps.h"

namespace vemmo {

namespace {

// The View menu's bar label, with the factor shown as a percentage: 1.25 gives "V)表示 125%".
std::string bar_label(double z) {
  return "V)表示 " + zoom::percent(z);
}

}  // namespace

double Zoom::factor() const {
  // 1.0 while no canvas exists.
  return ed_.canvas ? ed_.canvas->zoom() : 1.0;
}

double Zoom::window_width() const {
  // The canvas widget's size in pixels, as Tk reports it.
  return static_cast<double>(ed_.tk.integer({"winfo", "width", Editor::canvas_path}));
}

double Zoom::window_height() const {
  return static_cast<double>(ed_.tk.integer({"winfo", "height", Editor::canvas_path}));
}

void Zoom::set(double z, double wx, double wy) {
  // Nothing happens without a canvas or when the factor would not change, as when larger() is
  // called already at kMax.
  if (!ed_.canvas || z == factor()) return;
  // A large family takes a moment to draw again.
  ed_.tk.call({Editor::root, "configure", "-cursor", "watch"});
  // Lets the watch cursor appear before the redraw blocks.
  ed_.tk.update_idletasks();
  try {
    ed_.canvas->set_zoom(z, wx, wy);
  } catch (...) {
    ed_.tk.call({Editor::root, "configure", "-cursor", ""});
    throw;
  }
  ed_.tk.call({Editor::root, "configure", "-cursor", ""});
  ed_.relabel_bar_menu(Editor::view_menu, bar_label(z));
}

void Zoom::larger(double wx, double wy) {
  set(zoom::larger(factor()), wx, wy);
}

void Zoom::smaller(double wx, double wy) {
  set(zoom::smaller(factor()), wx, wy);
}

void Zoom::larger() {
  larger(window_width() / 2, window_height() / 2);
}

void Zoom::smaller() {
  smaller(window_width() / 2, window_height() / 2);
}

void Zoom::actual() {
  set(1.0, window_width() / 2, window_height() / 2);
}

void Zoom::fit() {
  if (!ed_.canvas) return;
  // The bounding box of the items tagged "vemmo". Anything but four numbers means nothing is
  // drawn, and the view returns to 100%.
  auto b = ed_.canvas->bbox("vemmo");
  if (b.size() != 4) return actual();
  const double w = window_width(), h = window_height();
  // A little room around the drawing, as a page has.
  constexpr double kMargin = 20;
  const double z =
      zoom::fitting(b[2] - b[0] + 2 * kMargin, b[3] - b[1] + 2 * kMargin, w, h);
  set(z, w / 2, h / 2);
  // Scrolls after the zoom so that the drawing's centre lands in the window's middle.
  ed_.canvas->scroll_to((b[0] + b[2]) / 2, (b[1] + b[3]) / 2, w / 2, h / 2);
}

void Zoom::bind_wheel() {
  // One handler: a positive step zooms in, a negative one out, around the pointer.
  const std::string wheel = ed_.tk.command(
      [this](const tk::CallArgs& a) {
        // The arguments are x, y and the step; a zero step zooms neither way.
        if (a.number(2) > 0)
          larger(a.number(0), a.number(1));
        else if (a.number(2) < 0)
          smaller(a.number(0), a.number(1));
        // Stops further bindings from handling the same event.
        a.set_break();
      },
      "zoom_wheel");
  const char* c = Editor::canvas_path;
  // On Windows and macOS, %D gives the wheel delta, and only its sign is used. Elsewhere, buttons
  // 4 and 5 stand for +1 and -1.
  if (ed_.cursys == "Windows" || ed_.cursys == "Darwin") {
    ed_.tk.call({"bind", c, "<Control-MouseWheel>", wheel + " %x %y %D"});
  } else {
    ed_.tk.call({"bind", c, "<Control-Button-4>", wheel + " %x %y 1"});
    ed_.tk.call({"bind", c, "<Control-Button-5>", wheel + " %x %y -1"});
  }
}

void install_zoom(Editor& ed) {
  // One Zoom, shared by every lambda below, lives as long as any of them does.
  auto z = std::make_shared<Zoom>(ed);
  auto& t = ed.ops;
  t.add_bar_menu({Editor::view_menu, bar_label(1.0), 30});
  // The enabled tests grey out zooming in at kMax and zooming out at kMin.
  t.add({.name = "zoom_in",
         .menu = Editor::view_menu,
         .label = "拡大",
         .order = 10,
         .accelerator = "Ctrl++",
         .keys = {"<Control-Key-plus>", "<Control-Key-equal>", "<Control-Key-KP_Add>"},
         .enabled = [z] { return z->factor() < zoom::kMax; },
         .action = [z] { z->larger(); }});
  t.add({.name = "zoom_out",
         .menu = Editor::view_menu,
         .label = "縮小",
         .order = 20,
         .accelerator = "Ctrl+-",
         .keys = {"<Control-Key-minus>", "<Control-Key-KP_Subtract>"},
         .enabled = [z] { return z->factor() > zoom::kMin; },
         .action = [z] { z->smaller(); }});
  t.add({.name = "zoom_actual",
         .menu = Editor::view_menu,
         .label = "100%",
         .order = 30,
         .accelerator = "Ctrl+0",
         .keys = {"<Control-Key-0>", "<Control-Key-KP_0>", "<Control-Key-KP_Insert>"},
         .action = [z] { z->actual(); }});
  // Fitting is offered only when the registry holds something.
  t.add({.name = "zoom_fit",
         .menu = Editor::view_menu,
         .label = "全体を表示",
         .group = 1,
         .enabled = [&ed] { return !ed.doc.registry.empty(); },
         .action = [z] { z->fit(); }});
  // The wheel is bound on each sheet_built event, since the binding needs the canvas widget.
  ed.events.sheet_built.on([z] { z->bind_wheel(); });
}

}  // namespace vemmo
