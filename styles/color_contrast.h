// Which text colour reads on a given background colour.
#pragma once

namespace vemmo {

// "black" or "white", whichever stands out more against the colour whose components are given
// as Tk's "winfo rgb" gives them (0-65535): by the relative luminance of sRGB.
const char* text_color_on(int red, int green, int blue);

}  // namespace vemmo
