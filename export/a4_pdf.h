// One A4 PDF page from an SVG document, drawn in process with librsvg onto cairo's PDF surface.
#pragma once

#include <stdexcept>
#include <string>

#include "export/a4_page.h"

namespace vemmo::a4 {

// The SVG could not be read or drawn.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The drawing's size in canvas pixels (the SVG's width and height at 96 dpi). Throws RenderError.
struct Size {
  double width = 0;
  double height = 0;
};
Size svg_size(const std::string& svg);

// The PDF file's bytes: one page laid out by layout(); texts stay texts with their fonts
// embedded. Throws RenderError.
std::string render_pdf(const std::string& svg, const Options& opt, const std::string& title = "");

}  // namespace vemmo::a4
