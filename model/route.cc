// Route geometry of connection lines: lattice routes, their simplification and re-routing.
#include "model/route.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace vemmo {
namespace detail {
namespace {

constexpr std::size_t L = 0, T = 1, R = 2, B = 3;

void check_pairs(const Polyline& coords) {
  if (coords.size() % 2 != 0) throw std::invalid_argument("a route is a flat list of x, y pairs");
}

void check_route(const Polyline& coords) {
  check_pairs(coords);
  if (coords.size() < 4) throw std::invalid_argument("a route needs at least two points");
}

// Lattice arithmetic truncates toward zero.
double snap5(double v) {
  return std::trunc(v / 5) * 5;
}

// Middle of the horizontal gap below the cell row at height py (the row below when py is in a gap).
double gap_below(double py) {
  if (py < ymargin) return ymargin + ysize + yspace / 2;
  double k = std::trunc((py - ymargin) / yttl);
  if ((py - ymargin) - k * yttl >= ysize) k += 1;
  return ymargin + k * yttl + ysize + yspace / 2;
}

Polyline fuhu_route(Rect a, Rect b) {
  if (a[L] < b[L]) std::swap(a, b);  // a is the right-hand box
  if (a[T] == b[T]) {
    if (std::abs(a[L] - b[L]) <= xttl) {
      return {a[L], a[T] + norkon_ys, b[R], b[T] + norkon_ys};
    }
    // Over the boxes between them, through the gap above the row.
    const double in = a[T] + saikon_ys, over = a[T] - saikon_ys;
    const double out = a[L] - saikon_xs, back = b[R] + saikon_xs;
    return {a[L], in, out, in, out, over, back, over, back, in, b[R], in};
  }
  Polyline route{a[L], a[T] + saikon_ys, a[L] - saikon_xs, a[T] + saikon_ys};
  if (std::abs(a[L] - b[L]) <= xttl && a[L] != b[L]) {
    route.insert(route.end(), {a[L] - saikon_xs, b[T] + saikon_ys, b[R], b[T] + saikon_ys});
  } else {
    const double over = b[T] - saikon_ys, in = b[T] + saikon_ys;
    route.insert(route.end(),
                 {a[L] - saikon_xs, over, b[R] + saikon_xs, over, b[R] + saikon_xs, in, b[R], in});
  }
  return route;
}

Polyline oyako_from_point(const Point& p, const Rect& c) {
  const double px = p[0], py = p[1];
  const double y1 = gap_below(py);
  const double cx = c[L] + xsize / 2, above = c[T] - yspace / 2;
  Polyline route{px, py, px, y1};
  if (y1 < c[T] && y1 == above) {
    route.insert(route.end(), {cx, y1, cx, c[T]});
  } else if (y1 < c[T]) {
    route.insert(route.end(), {px, above, cx, above, cx, c[T]});
  } else {
    // The child's row is not below: round it through the vertical gap beside it.
    const double x2 = px >= c[L] ? c[R] + xspace / 2 : c[L] - xspace / 2;
    route.insert(route.end(), {x2, y1, x2, above, cx, above, cx, c[T]});
  }
  return check_coords(route);
}

Polyline oyako_from_box(const Rect& p, const Rect& c) {
  const bool parent_right = p[L] > c[L];
  const double x0 = parent_right ? p[L] + yoshi_xs : p[R] - yoshi_xs;
  const double stub = p[B] + yoshi_ys;
  Polyline route{x0, p[B], x0, stub};
  const double x4 = parent_right ? c[R] - yoshi_xs : c[L] + yoshi_xs;
  if (p[B] + yspace == c[T]) {
    route.insert(route.end(), {x4, stub, x4, c[T]});
  } else {
    const double x2 = parent_right ? c[R] + yoshi_xs : c[L] - yoshi_xs;
    route.insert(route.end(), {x2, stub, x2, c[T] - yoshi_ys, x4, c[T] - yoshi_ys, x4, c[T]});
  }
  return check_coords(route);
}

// Reads the scene and collects the routes set so far, so later steps see earlier ones as the
// canvas would.
class Rerouter {
 public:
  explicit Rerouter(const RouteScene& scene) : scene_(scene) {}

  bool is_box(std::int64_t absid) const { return scene_.boxes.contains(absid); }

  const Rect& box(std::int64_t absid) const {
    auto it = scene_.boxes.find(absid);
    if (it == scene_.boxes.end()) missing(absid);
    return it->second;
  }

  const RouteLine& line(std::int64_t absid) const {
    auto it = scene_.lines.find(absid);
    if (it == scene_.lines.end()) missing(absid);
    if (it->second.frtoids.size() != 2) {
      throw std::invalid_argument("line " + std::to_string(absid) + " does not have two ends");
    }
    return it->second;
  }

  void require(std::int64_t absid) const {
    if (!scene_.boxes.contains(absid) && !scene_.lines.contains(absid)) missing(absid);
  }

  Polyline route(std::int64_t absid) const {
    auto it = index_.find(absid);
    return it == index_.end() ? line(absid).coords : changes_[it->second].after;
  }

  void set(std::int64_t absid, Polyline after) {
    auto it = index_.find(absid);
    if (it != index_.end()) {
      changes_[it->second].after = std::move(after);
      return;
    }
    index_.emplace(absid, changes_.size());
    changes_.push_back({absid, line(absid).coords, std::move(after)});
  }

  std::int64_t other_end(const RouteLine& l, std::int64_t absid) const {
    const std::int64_t other = l.frtoids[0] == absid ? l.frtoids[1] : l.frtoids[0];
    require(other);
    return other;
  }

  // The box end of a hung line, told from its marriage-line end by kind, in either order.
  std::int64_t child_of_hung(std::int64_t hung_absid) const {
    const RouteLine& h = line(hung_absid);
    for (std::int64_t end : h.frtoids) require(end);
    const bool first_box = is_box(h.frtoids[0]), second_box = is_box(h.frtoids[1]);
    if (first_box == second_box) {
      throw std::invalid_argument("hung line " + std::to_string(hung_absid) +
                                  " does not join a marriage line and a box");
    }
    return first_box ? h.frtoids[0] : h.frtoids[1];
  }

  std::vector<Reroute> take() { return std::move(changes_); }

 private:
  [[noreturn]] static void missing(std::int64_t absid) {
    throw std::out_of_range("no box or line with absid " + std::to_string(absid));
  }

  const RouteScene& scene_;
  std::vector<Reroute> changes_;
  std::map<std::int64_t, std::size_t> index_;
};

}  // namespace
}  // namespace detail

Polyline calclinecoords(std::string_view linesyu, const LineTarget& fst, const LineTarget& snd) {
  const bool fst_box = fst.kind() == KukeiOBJ, snd_box = snd.kind() == KukeiOBJ;
  if (linesyu == "fuhu") {
    if (!fst_box || !snd_box) throw std::invalid_argument("a marriage line joins two boxes");
    return detail::fuhu_route(std::get<Rect>(fst.geometry), std::get<Rect>(snd.geometry));
  }
  if (linesyu == "oyako") {
    if (fst_box && snd_box) {
      return detail::oyako_from_box(std::get<Rect>(fst.geometry), std::get<Rect>(snd.geometry));
    }
    if (fst_box != snd_box) {
      // The marriage-line end is the parent in either pick order.
      const LineTarget& from = fst_box ? snd : fst;
      const LineTarget& to = fst_box ? fst : snd;
      return detail::oyako_from_point(std::get<Point>(from.geometry), std::get<Rect>(to.geometry));
    }
    throw std::invalid_argument("a parent-child line needs a child box");
  }
  throw std::invalid_argument("unknown line kind \"" + std::string(linesyu) + "\"");
}

Polyline check_coords(const Polyline& coords) {
  detail::check_pairs(coords);
  const std::size_t n = coords.size() / 2;
  if (n <= 2) return coords;

  enum class Dir { kNone, kVertical, kHorizontal, kOther };
  auto dir_of = [&](std::size_t i) {
    const bool same_x = coords[2 * i] == coords[2 * i + 2];
    const bool same_y = coords[2 * i + 1] == coords[2 * i + 3];
    if (same_x && same_y) return Dir::kNone;
    if (same_x) return Dir::kVertical;
    if (same_y) return Dir::kHorizontal;
    return Dir::kOther;
  };

  Polyline out{coords[0], coords[1]};
  Dir current = dir_of(0);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Dir d = dir_of(i);
    if (d == Dir::kNone) continue;  // a zero-length jog adds nothing
    if (d != current || d == Dir::kOther) {
      // A corner; after a zero-length first segment it may repeat the first point.
      if (out[out.size() - 2] != coords[2 * i] || out.back() != coords[2 * i + 1]) {
        out.insert(out.end(), {coords[2 * i], coords[2 * i + 1]});
      }
      current = d;
    }
  }
  out.insert(out.end(), {coords[2 * n - 2], coords[2 * n - 1]});
  return out;
}

std::array<Point, 2> get_linecoords_both_ends(const Polyline& listcoords) {
  detail::check_route(listcoords);
  const std::size_t n = listcoords.size();
  return {Point{listcoords[0], listcoords[1]}, Point{listcoords[n - 2], listcoords[n - 1]}};
}

bool is_on_line(const Point& coord, const Polyline& lcoords) {
  detail::check_pairs(lcoords);
  const double x = coord[0], y = coord[1];
  for (std::size_t i = 0; i + 3 < lcoords.size(); i += 2) {
    const double x0 = lcoords[i], y0 = lcoords[i + 1], x1 = lcoords[i + 2], y1 = lcoords[i + 3];
    if (x0 == x1) {
      if (x == x0 && std::min(y0, y1) <= y && y <= std::max(y0, y1)) return true;
    } else if (y0 == y1) {
      if (y == y0 && std::min(x0, x1) <= x && x <= std::max(x0, x1)) return true;
    }
  }
  return false;
}

std::optional<double> get_ycoord_online(double x, const Polyline& coords) {
  detail::check_pairs(coords);
  for (std::size_t i = 0; i + 3 < coords.size(); i += 2) {
    const double x0 = coords[i], y0 = coords[i + 1], x1 = coords[i + 2], y1 = coords[i + 3];
    if (x0 == x1) {
      if (x == x0) return y0;
    } else if (y0 == y1) {
      if (std::min(x0, x1) <= x && x <= std::max(x0, x1)) return y0;
    }
  }
  return std::nullopt;
}

Point get_fuhuline_cpoint(const Polyline& fuhucoords) {
  detail::check_route(fuhucoords);
  const double centx = (fuhucoords.front() + fuhucoords[fuhucoords.size() - 2]) / 2;
  const double fx =
      std::fmod(centx - xmargin, xttl) > xsize ? centx : centx + xsize / 2 + xspace / 2;
  if (auto fy = get_ycoord_online(fx, fuhucoords)) return {fx, *fy};

  // The route does not pass fx: a couple in one column, whose route runs from the gap left of
  // the column over the second box into the gap right of it, while fx is the middle of that right
  // gap, 10 beyond the route. Take the route's x nearest to fx instead (the first such corner)
  // and the route's height there: for a couple in one column that is (right + saikon_xs,
  // top - saikon_ys) of the second box, the corner above its right side. Hung lines then drop
  // through the gap right of the column, clear of both boxes, and a later drag of the marriage
  // line finds them on it again.
  std::size_t best = 0;
  for (std::size_t i = 2; i < fuhucoords.size(); i += 2) {
    if (std::abs(fuhucoords[i] - fx) < std::abs(fuhucoords[best] - fx)) best = i;
  }
  const double x = fuhucoords[best];
  if (auto y = get_ycoord_online(x, fuhucoords)) return {x, *y};
  return {x, fuhucoords[best + 1]};  // only slanted segments around it
}

Point lineclick_point(double cx, double cy) {
  const double k = std::trunc((cx - xmargin) / xttl);
  const double x = xmargin + k * xttl + xsize + xspace / 2;
  const double base = std::trunc(cy / 10) * 10;
  return {x, cy - base <= 3 ? base : base + 10};
}

std::optional<MovTarget> find_movtarget(const Polyline& coords, double x, double y) {
  detail::check_pairs(coords);
  for (std::size_t i = 0; i + 3 < coords.size(); i += 2) {
    const double x0 = coords[i], y0 = coords[i + 1], x1 = coords[i + 2], y1 = coords[i + 3];
    if (x0 == x1) {
      if (std::abs(x - x0) <= 3 && std::min(y0, y1) <= y && y <= std::max(y0, y1)) {
        return MovTarget{'x', i / 2};
      }
    } else if (std::abs(y - y0) <= 3 && std::min(x0, x1) <= x && x <= std::max(x0, x1)) {
      return MovTarget{'y', i / 2};
    }
  }
  return std::nullopt;
}

SegmentDrag drag_segment(const Polyline& keep, const MovTarget& target, double evx, double evy) {
  detail::check_pairs(keep);
  if (2 * target.index + 3 >= keep.size()) {
    throw std::invalid_argument("the route has no segment " + std::to_string(target.index));
  }
  SegmentDrag drag{keep, evx, evy};
  const std::size_t i = 2 * target.index;
  if (target.axis == 'x') {
    drag.evx = detail::snap5(evx);
    drag.coords[i] = drag.coords[i + 2] = drag.evx;
  } else if (target.axis == 'y') {
    drag.evy = detail::snap5(evy);
    drag.coords[i + 1] = drag.coords[i + 3] = drag.evy;
  } else {
    throw std::invalid_argument("a segment moves along \"x\" or \"y\"");
  }
  return drag;
}

std::vector<Reroute> withlines_of_box(const RouteScene& scene, std::int64_t box_absid,
                                      const std::vector<std::int64_t>& lineids) {
  detail::Rerouter rr(scene);
  const LineTarget me = LineTarget::box(box_absid, rr.box(box_absid));
  for (std::int64_t lid : lineids) {
    const RouteLine& l = rr.line(lid);
    const std::int64_t other = rr.other_end(l, box_absid);
    if (l.twoof == "fuhu") {
      // The moved box counts as the right-hand one when both share a column.
      Polyline route = calclinecoords("fuhu", me, LineTarget::box(other, rr.box(other)));
      const Point cpoint = get_fuhuline_cpoint(route);
      rr.set(lid, std::move(route));
      // All lines hung from the couple gather at the new connection point.
      for (std::int64_t hid : l.lineids) {
        const std::int64_t child = rr.child_of_hung(hid);
        rr.set(hid, calclinecoords("oyako", LineTarget::line(lid, cpoint),
                                   LineTarget::box(child, rr.box(child))));
      }
    } else if (l.twoof == "oyako") {
      if (rr.is_box(other)) {
        const LineTarget them = LineTarget::box(other, rr.box(other));
        const bool me_child = l.frtoids[1] == box_absid;
        rr.set(lid,
               me_child ? calclinecoords("oyako", them, me) : calclinecoords("oyako", me, them));
      } else {
        // This box is the child of a hung line: keep its start if it is still on the couple's line.
        const auto ends = get_linecoords_both_ends(rr.route(lid));
        const Polyline couple = rr.route(other);
        const Point start = is_on_line(ends[0], couple)   ? ends[0]
                            : is_on_line(ends[1], couple) ? ends[1]
                                                          : get_fuhuline_cpoint(couple);
        rr.set(lid, calclinecoords("oyako", LineTarget::line(other, start), me));
      }
    } else {
      throw std::invalid_argument("unknown line kind \"" + l.twoof + "\"");
    }
  }
  return rr.take();
}

std::vector<Reroute> withlines_of_line(const RouteScene& scene, std::int64_t line_absid) {
  detail::Rerouter rr(scene);
  const RouteLine& couple = rr.line(line_absid);
  for (std::int64_t hid : couple.lineids) {
    const std::int64_t child = rr.child_of_hung(hid);
    const Rect& kukei = rr.box(child);
    const auto ends = get_linecoords_both_ends(rr.route(hid));
    // The start is the end that does not stand on the child's top edge.
    Point start = ends[1][1] == kukei[detail::T] ? ends[0] : ends[1];
    if (auto y = get_ycoord_online(start[0], couple.coords)) {
      if (*y == start[1]) continue;
      start[1] = *y;
    } else {
      start = get_fuhuline_cpoint(couple.coords);
    }
    rr.set(hid, calclinecoords("oyako", LineTarget::line(line_absid, start),
                               LineTarget::box(child, kukei)));
  }
  return rr.take();
}

}  // namespace vemmo
