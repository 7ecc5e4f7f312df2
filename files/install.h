// The document files' part: the File menu's document commands.
#pragma once

namespace vemmo {

class Editor;

void install_files(Editor& ed);

}  // namespace vemmo
