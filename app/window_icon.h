// The program's icon on its windows, for desktops that show it beside the title or in a task bar.
#pragma once

namespace vemmo {

namespace tk {
class Interp;
}

// Draws the icon (the one the desktop entry names) into a photo image and gives it to every
// toplevel: Tk 8.6 reads no SVG, and an installed program should not need a second icon file.
void set_window_icon(tk::Interp& tk);

}  // namespace vemmo
