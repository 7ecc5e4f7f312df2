// The display font's part: settling the font at start-up and the Edit menu's font command.
#pragma once

namespace vemmo {

class Editor;

void install_fonts(Editor& ed);

}  // namespace vemmo
