// The SVG elements of canvas shapes: segments, polylines, smoothed paths, ovals, arcs, arrows.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "export/svg_format.h"

namespace vemmo::svg {

// Canvas coordinates x0, y0, x1, y1, ...
using Coords = std::vector<double>;

Element segment_to_line(const Coords& c);
Element segment_to_path(const Coords& c);
Element polyline(const Coords& c);
Element polygon(const Coords& c);
// Tk's smoothed line (a quadratic B-spline through both ends) as quadratic Bezier pieces.
Element smoothline(const Coords& c);
// The same for a closed outline, the points taken cyclically.
Element smoothpolygon(const Coords& c);
// Tk's raw smoothing: knots and control points in turn, as cubic Bezier pieces.
Element cubic_bezier(const Coords& c);
Element rectangle(const Coords& c);
// A circle when the box is square, an ellipse otherwise.
Element oval(const Coords& c);
// start and extent in degrees counter-clockwise; style "arc", "chord" or "pieslice".
Element arc(const Coords& c, double start, double extent, std::string_view style);
// A polygon with its tip at (x1, y1), pointing away from (x0, y0); shape = Tk's d1, d2, d3.
Element arrow_head(double x0, double y0, double x1, double y1, const std::array<double, 3>& shape);

// The arrowshape option, a list or a text of three numbers; Tk's default when unreadable.
std::array<double, 3> parse_arrowshape(std::string_view text);

// Tk option values → SVG attribute values; "" means no attribute.
std::string cap_style(std::string_view tk);
std::string join_style(std::string_view tk);
std::string text_anchor(std::string_view tk);
std::string font_style(std::string_view tk);
std::string font_weight(std::string_view tk);

}  // namespace vemmo::svg
