// The sheet's part: the grid and the row and column commands.
#pragma once

namespace vemmo {

class Editor;

// Draws the grid once the canvas exists, and adds the row and column commands: the row and
// column menus of the grid lines and the two modes of the mode menu's "行・列".
void install_sheet(Editor& ed);

}  // namespace vemmo
