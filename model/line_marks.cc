// Geometry of the divorce cross and of the double line of an adoptive parent-child line.
#include "model/line_marks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vemmo {

namespace {

std::vector<Point> points_of(const Polyline& route) {
  std::vector<Point> pts;
  for (size_t i = 0; i + 1 < route.size(); i += 2) {
    const Point p{route[i], route[i + 1]};
    if (pts.empty() || pts.back() != p) pts.push_back(p);
  }
  return pts;
}

}  // namespace

std::optional<std::array<Polyline, 2>> rikon_strokes(const Polyline& route) {
  const std::vector<Point> pts = points_of(route);
  if (pts.size() < 2) return std::nullopt;
  std::optional<size_t> best_h, best_any;
  double len_h = 0, len_any = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const double dx = pts[i + 1][0] - pts[i][0], dy = pts[i + 1][1] - pts[i][1];
    const double len = std::hypot(dx, dy);
    if (dy == 0 && len > len_h) {
      best_h = i;
      len_h = len;
    }
    if (len > len_any) {
      best_any = i;
      len_any = len;
    }
  }
  const size_t i = best_h ? *best_h : *best_any;
  const double len = best_h ? len_h : len_any;
  const double mx = (pts[i][0] + pts[i + 1][0]) / 2, my = (pts[i][1] + pts[i + 1][1]) / 2;
  const double h = std::min(rikon_half, len / 4);
  return std::array<Polyline, 2>{Polyline{mx - h, my - h, mx + h, my + h},
                                 Polyline{mx - h, my + h, mx + h, my - h}};
}

std::array<Polyline, 2> double_line(const Polyline& route, double gap) {
  const std::vector<Point> pts = points_of(route);
  std::array<Polyline, 2> out;
  if (pts.size() < 2) {
    for (auto& l : out)
      if (!route.empty()) l = {route[0], route[1]};
    return out;
  }
  const double d = gap / 2;
  // Unit normals on the left of each segment's direction: (dy, -dx) with y downwards.
  std::vector<Point> normal;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const double dx = pts[i + 1][0] - pts[i][0], dy = pts[i + 1][1] - pts[i][1];
    const double len = std::hypot(dx, dy);
    normal.push_back({dy / len, -dx / len});
  }
  for (size_t k = 0; k < pts.size(); ++k) {
    Point shift;
    if (k == 0 || k + 1 == pts.size()) {
      const Point& n = normal[k == 0 ? 0 : k - 1];
      shift = {n[0] * d, n[1] * d};
    } else {
      // The mitre: where the two shifted segments meet, (n1 + n2) d / (1 + n1·n2). A turn back
      // on itself has no meeting point; the line then keeps the earlier segment's side.
      const Point& a = normal[k - 1];
      const Point& b = normal[k];
      const double c = 1 + a[0] * b[0] + a[1] * b[1];
      if (c < 1e-9) {
        shift = {a[0] * d, a[1] * d};
      } else {
        shift = {(a[0] + b[0]) * d / c, (a[1] + b[1]) * d / c};
      }
    }
    out[0].insert(out[0].end(), {pts[k][0] + shift[0], pts[k][1] + shift[1]});
    out[1].insert(out[1].end(), {pts[k][0] - shift[0], pts[k][1] - shift[1]});
  }
  return out;
}

}  // namespace vemmo
