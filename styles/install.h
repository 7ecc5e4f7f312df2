// The box styles' part: the Edit menu's "Boxスタイル" commands.
#pragma once

namespace vemmo {

class Editor;

void install_styles(Editor& ed);

}  // namespace vemmo
