// The window icon, drawn in rectangles after the desktop icon's shapes on a 64-pixel grid.
#include "app/window_icon.h"

#include "app/tk/interp.h"

namespace vemmo {

namespace {

struct Patch {
  int x1, y1, x2, y2;  // the corners, x2 and y2 excluded
  const char* color;
};

// A sheet with two spouses joined by the double marriage line and their child below; the
// strokes in each box stand for vertical names.
constexpr Patch kIcon[] = {
    {2, 2, 62, 62, "#8a7a5c"},   {4, 4, 60, 60, "#fdfaf2"},   {8, 8, 22, 30, "#222222"},
    {9, 9, 21, 29, "#e4e4e4"},   {42, 8, 56, 30, "#222222"},  {43, 9, 55, 29, "#e4e4e4"},
    {25, 38, 39, 58, "#222222"}, {26, 39, 38, 57, "#e4e4e4"}, {22, 16, 42, 18, "#222222"},
    {22, 20, 42, 22, "#222222"}, {31, 22, 33, 38, "#222222"}, {17, 12, 19, 26, "#444444"},
    {11, 12, 13, 20, "#444444"}, {51, 12, 53, 26, "#444444"}, {45, 12, 47, 20, "#444444"},
    {34, 42, 36, 54, "#444444"}, {28, 42, 30, 50, "#444444"},
};

}  // namespace

void set_window_icon(tk::Interp& tk) {
  const char* image = "::vemmo::window_icon";
  tk.call({"image", "create", "photo", image, "-width", 64, "-height", 64});
  for (const Patch& p : kIcon) tk.call({image, "put", p.color, "-to", p.x1, p.y1, p.x2, p.y2});
  tk.call({"wm", "iconphoto", ".", "-default", image});
}

}  // namespace vemmo
