// One A4 PDF page from an SVG document, drawn in process with librsvg onto cairo's PDF surface,
// and the same page as a picture for the print preview.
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

// The SVG holds more text than one page can show legibly (too_much_text); what() says so to
// the user.
class TooMuchText : public RenderError {
 public:
  using RenderError::RenderError;
};

// The drawing's size in canvas pixels (the SVG's width and height at 96 dpi). Throws RenderError.
struct Size {
  double width = 0;
  double height = 0;
};
Size svg_size(const std::string& svg);

// The PDF file's bytes: one page laid out by layout(); texts stay texts with their fonts
// embedded. Throws RenderError, TooMuchText before anything is drawn.
std::string render_pdf(const std::string& svg, const Options& opt, const std::string& title = "");

// The same page as a picture for the screen, drawn by the same code on white paper.
struct Picture {
  int width = 0;  // in dots: the page's size at the resolution, rounded up
  int height = 0;
  std::string png;  // the PNG file's bytes
  Layout layout;    // where the drawing went, in points
};
inline constexpr double kMaxPictureDpi = 600;
// The page at `dpi` dots per inch (above 0, at most kMaxPictureDpi). Throws RenderError.
Picture render_png(const std::string& svg, const Options& opt, double dpi);

}  // namespace vemmo::a4
