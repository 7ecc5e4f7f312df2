// plumvex: canvas items to an SVG 1.1 document, over a small interface for reading a canvas.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/svg_format.h"
#include "export/svg_shapes.h"

namespace vemmo::plumvex {

// What the converter reads of a canvas. The Tk implementation lives in export/tk_canvas_source.
class CanvasSource {
 public:
  virtual ~CanvasSource() = default;
  // Every item in stacking order, lowest first.
  virtual std::vector<long> items() = 0;
  virtual std::string type(long id) = 0;
  virtual svg::Coords coords(long id) = 0;
  // The current value of an option (name without "-"); "" when the item has no such option.
  virtual std::string option(long id, std::string_view name) = 0;
  virtual bool has_option(long id, std::string_view name) = 0;
  // Bounding box in whole pixels of the given items, or of all items when none are given;
  // nothing when they have none.
  virtual std::optional<std::array<long, 4>> bbox(const std::vector<long>& ids) = 0;
  // A colour's 16-bit red, green and blue.
  virtual std::array<unsigned, 3> rgb(const std::string& color) = 0;
  // Tk's actual attributes of a font description (family, size, weight, slant, underline,
  // overstrike), names without "-".
  virtual const std::map<std::string, std::string>& font_actual(const std::string& font) = 0;
  virtual long font_metric(const std::string& font, std::string_view property) = 0;
};

// Characters of one run of text: a longer row is written as <tspan> pieces of this length in
// its <text>, since a renderer's time for one run (librsvg's) grows with the square of its
// length; the pieces are laid out as the whole row would be.
inline constexpr std::size_t kRunChars = 200;

// Warning modes and segment builders, as the module-wide settings take them.
inline constexpr int kWarnPlatform = 100;
inline constexpr int kWarnStderr = 200;
inline constexpr int kWarnIgnore = 300;
inline constexpr int SEGMENT_TO_LINE = 1000;
inline constexpr int SEGMENT_TO_PATH = 2000;

// Sets the warning mode; any other value throws std::invalid_argument.
void warnings(int mode);
int warnings_mode();
// Sets the segment builder for each flag in turn; any other value throws std::invalid_argument.
void configure(std::initializer_list<int> flags);
int segment_mode();
// Where mode 100 sends a warning; by default standard error with a "warning: " prefix.
void set_platform_warning(std::function<void(const std::string&)> sink);
void emit_warning(const std::string& message);

using TextFunction = std::function<std::string(const std::string&)>;

// The root element with only "xmlns".
svg::Element SVGdocument();

// HTMLcolor: "" stays "", any other colour becomes #rgb or #rrggbb.
std::string HTMLcolor(CanvasSource& canvas, const std::string& color);

// The elements of the given items (all items when empty), in order; each line's arrow heads
// follow it.
std::vector<svg::Element> convert(CanvasSource& canvas, const std::vector<long>& items = {},
                                  const TextFunction& tounicode = {});

// The whole document text for the items, sized to their bounding box plus the margin.
std::string document_text(CanvasSource& canvas, const std::vector<long>& items = {},
                          double margin = 10, const TextFunction& tounicode = {});

// Writes document_text to a file (created or replaced). Throws FileError when it cannot.
void saveall(const std::string& filename, CanvasSource& canvas, const std::vector<long>& items = {},
             double margin = 10, const TextFunction& tounicode = {});

// True when the converter gives the known answer for a small built-in drawing.
bool self_check() noexcept;

}  // namespace vemmo::plumvex
