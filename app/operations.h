// Wires the editing operations of every part of the editor into the main window.
#pragma once

namespace vemmo {

class Editor;

// Called before Editor::build(), so the menus offer every operation that exists.
void install_operations(Editor& ed);

}  // namespace vemmo
