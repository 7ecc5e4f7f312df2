// Geometry of the marks drawn on a line: the divorce cross on a marriage line and the double
// line of an adoptive parent-child line.
//
// Pure like route.*: routes in, point lists out; the canvas code draws what comes back.
#pragma once

#include <array>
#include <optional>

#include "model/route.h"

namespace vemmo {

// Half the height of the divorce cross at most. The straight line between neighbours spans the
// 60-pixel gap between their boxes, and every other marriage route keeps 30 pixels from the
// boxes: a cross 24 high stays clear of them.
inline constexpr double rikon_half = 12;
// Distance between the two lines of an adoptive parent-child line.
inline constexpr double yoshi_gap = 3;

// The two strokes of the divorce cross on a marriage route: each a two-point line through the
// middle of the longest horizontal segment (the first of equal ones; the longest segment of any
// direction when none is horizontal). The cross is square, half as wide as the segment at
// most, so it never reaches past the segment's ends. Nothing for a route without length.
std::optional<std::array<Polyline, 2>> rikon_strokes(const Polyline& route);

// The two lines of a double line: the route shifted by gap / 2 to either side, each corner
// mitred so that both lines keep the distance along every segment. Repeated points are dropped
// first; a route without length gives two copies of its first point. The first line lies on the
// left of the route's direction (screen coordinates, y downwards), the second on the right.
std::array<Polyline, 2> double_line(const Polyline& route, double gap = yoshi_gap);

}  // namespace vemmo
