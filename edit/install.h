// The editing part's commands: undo, the clipboard, move all and the sheet size.
#pragma once

namespace vemmo {

class Editor;

// Makes the undo step (before any object kind registers its reversals) and the Edit menu's,
// box menu's and empty-cell menu's commands of this part.
void install_edit(Editor& ed);

}  // namespace vemmo
