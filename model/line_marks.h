// Geometry of the marks drawn on a line: the divorce cross on a marriage line and the double
// line of an adoptive parent-child line.
//
// Pure like route.*: routes in, point lists out; the canvas code draws what comes back.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "model/route.h"

namespace vemmo {

// Half the height of the divorce cross at most. The straight line between neighbours spans the
// 60-pixel gap between their boxes, and every other marriage route keeps 30 pixels from the
// boxes: a cross 24 high stays clear of them.
inline constexpr double rikon_half = 12;
// Distance between the two lines of an adoptive parent-child line.
inline constexpr double yoshi_gap = 3;

// The two strokes of the divorce cross on a marriage route, clear of the routes hung from it:
// each a two-point line through the middle of the longest stretch of a horizontal segment that
// no hung route comes near (the first of equal ones; of a segment of any direction when no
// horizontal one has such a stretch). A hung route comes near where it passes within
// rikon_half of the segment. The cross is square, half as wide as its stretch at most, so it
// never reaches a hung line nor past the segment's ends. Nothing for a route without length.
std::optional<std::array<Polyline, 2>> rikon_strokes(const Polyline& route,
                                                     const std::vector<Polyline>& hung = {});

// The two lines of a double line: the route shifted by gap / 2 to either side, each corner
// mitred so that both lines keep the distance along every segment. Repeated points are dropped
// first; a route without length gives two copies of its first point. The first line lies on the
// left of the route's direction (screen coordinates, y downwards), the second on the right.
std::array<Polyline, 2> double_line(const Polyline& route, double gap = yoshi_gap);

// The marks of an adoptive parent-child line: the double line on its own parts of the route,
// and a single line on the parts where another line from the same parent (a sibling's, hung
// from the same marriage line or drawn from the same box) runs along it, so that a shared stem
// or bar does not read as adopted. The own parts come first, each as its two lines, then each
// shared part as one line. Without siblings that run along it, the two lines of double_line.
std::vector<Polyline> yoshi_shapes(const Polyline& route, const std::vector<Polyline>& siblings);

}  // namespace vemmo
