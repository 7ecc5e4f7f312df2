// The outputs' part: the File menu's SVG, PDF, Inkscape, PostScript and A4 PDF commands.
#pragma once

namespace vemmo {

class Editor;

void install_export(Editor& ed);

}  // namespace vemmo
