// The object kinds' part: boxes, lines and memos with their modes and context menus.
#pragma once

namespace vemmo {

class Editor;

// Makes the three object kinds (after the undo step) and their commands: the box, memo and line
// menus, and what a press on the sheet does in box and memo mode.
void install_objects(Editor& ed);

}  // namespace vemmo
