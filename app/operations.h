// Wires every part of the editor into the main window: each part's install function adds its
// commands, mode presses and event handlers.
#pragma once

namespace vemmo {

class Editor;

// Called before Editor::build(), so the menus offer every command that exists.
void install_operations(Editor& ed);

}  // namespace vemmo
