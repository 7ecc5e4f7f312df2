// Route geometry of connection lines: where marriage and parent-child lines run on the lattice.
//
// Everything here is pure: it reads plain rectangles and point lists and returns new ones. The
// canvas code reads the current points from its items, calls these functions and applies the
// results; nothing here knows about the canvas or the document registry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/lattice.h"

namespace vemmo {

using Rect = std::array<double, 4>;    // a box's kukei: left, top, right, bottom
using Point = std::array<double, 2>;   // x, y
using Polyline = std::vector<double>;  // x0, y0, x1, y1, ... as a line item's coords

// Route constants.
inline constexpr int norkon_ys =
    60;  // height below the top of a straight neighbours' marriage line
inline constexpr int saikon_ys = 30;  // vertical offset of every other marriage-line shape
inline constexpr int saikon_xs = 20;  // distance of marriage-line detours from the box edges
inline constexpr int yoshi_xs = 20;   // inset of a box-to-box parent-child line from the corners
inline constexpr int yoshi_ys = 20;   // length of its vertical stubs at the parent and the child

// Kinds of a line end picked in line mode, as held in line_target.
enum TargetKind : int { LineOBJ = 0, KukeiOBJ = 1 };

// One picked line end: [kind, absid, geometry]. The kind follows from the geometry: a connection
// point on a marriage line (LineOBJ) or a box rectangle (KukeiOBJ).
struct LineTarget {
  std::int64_t absid = 0;
  std::variant<Point, Rect> geometry;

  static LineTarget line(std::int64_t absid, Point cpoint) { return {absid, cpoint}; }
  static LineTarget box(std::int64_t absid, Rect kukei) { return {absid, kukei}; }
  TargetKind kind() const { return geometry.index() == 0 ? LineOBJ : KukeiOBJ; }
  bool operator==(const LineTarget&) const = default;
};

// Route of a line of kind linesyu ("fuhu" or "oyako") from fst to snd.
// "fuhu": both ends are boxes; the route runs from the right-hand box (fst when the left edges are
// equal) to the other one and is returned as computed.
// "oyako": from a parent box to a child box (fst is the parent), or from a marriage line's
// connection point to a child box; the marriage-line end is always the parent, whichever of fst
// and snd it is. The route is simplified with check_coords.
// Throws std::invalid_argument for an unknown kind or ends that do not fit the kind.
Polyline calclinecoords(std::string_view linesyu, const LineTarget& fst, const LineTarget& snd);

// Keeps only the corner points of a parent-child route: collinear segments merge and zero-length
// jogs disappear. Routes of at most two points come back unchanged.
Polyline check_coords(const Polyline& coords);

// [first point, last point] of a route (at least two points).
std::array<Point, 2> get_linecoords_both_ends(const Polyline& listcoords);

// Whether coord lies on a vertical or horizontal segment of the route, ends included; other
// segments are ignored. Comparisons are exact.
bool is_on_line(const Point& coord, const Polyline& lcoords);

// Height of the route at x, decided by the first segment that contains x: a vertical segment at
// exactly x gives its first point's y, a horizontal one whose x range holds x gives its y.
std::optional<double> get_ycoord_online(double x, const Polyline& coords);

// Connection point of a marriage line, where re-routed hung lines start: in the vertical gap at
// (or right of) the middle of the route, at the route's height there. When the route has no
// height there (a couple in one column) the point moves to the route's nearest x; see route.cc.
Point get_fuhuline_cpoint(const Polyline& fuhucoords);

// Connection point taken from a click at (cx, cy) on a marriage line in line mode: the middle of
// the gap right of the clicked cell column, cy rounded to a multiple of 10 (down up to 3 over).
Point lineclick_point(double cx, double cy);

// Segment drag of a line in standard mode.
struct MovTarget {
  char axis = 'x';        // 'x': a vertical segment moved sideways; 'y': a horizontal one
  std::size_t index = 0;  // segment i joins point i and point i + 1
  bool operator==(const MovTarget&) const = default;
};

// The first segment within 3 of the press at (x, y), or nothing when no segment is that near.
std::optional<MovTarget> find_movtarget(const Polyline& coords, double x, double y);

struct SegmentDrag {
  Polyline coords;  // the route with the segment moved
  double evx = 0;   // the pointer, snapped to a multiple of 5 on the moved axis
  double evy = 0;
};

// Moves the target segment of keep (the route at the press) parallel to itself to the pointer.
SegmentDrag drag_segment(const Polyline& keep, const MovTarget& target, double evx, double evy);

// What re-routing reads of the document: the current rectangles of boxes and the lines with their
// links and current routes (the canvas items' points), by absid. An absid found among the boxes is
// a box end, one among the lines a marriage-line end.
struct RouteLine {
  std::string twoof;                  // "fuhu" or "oyako"
  std::vector<std::int64_t> frtoids;  // the two end objects as stored
  std::vector<std::int64_t> lineids;  // hung parent-child lines (marriage lines only)
  Polyline coords;                    // current route
};

struct RouteScene {
  std::map<std::int64_t, Rect> boxes;
  std::map<std::int64_t, RouteLine> lines;
};

// A line to be set to a new route. before is its route before the call (the undo entry), after the
// route to give its item. A line re-routed twice in one call is listed once, at its first change,
// with the route from before the call, so undoing the entries in order restores every line.
struct Reroute {
  std::int64_t absid = 0;
  Polyline before;
  Polyline after;
  bool operator==(const Reroute&) const = default;
};

// Re-routes the lines of a box at its current rectangle in the scene: its marriage lines (and
// the lines hung from them, gathered at the new connection point) and its parent-child lines.
// lineids is the box's own list, processed in order. Every line touched is listed.
// Throws std::out_of_range when an absid is neither among the boxes nor among the lines.
std::vector<Reroute> withlines_of_box(const RouteScene& scene, std::int64_t box_absid,
                                      const std::vector<std::int64_t>& lineids);

// Re-hangs the lines hung from a marriage line on its current route after a segment drag. Hung
// lines whose start keeps its height are left alone and not listed.
// Throws std::out_of_range when an absid is neither among the boxes nor among the lines.
std::vector<Reroute> withlines_of_line(const RouteScene& scene, std::int64_t line_absid);

}  // namespace vemmo
