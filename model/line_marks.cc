// Geometry of the divorce cross and of the double line of an adoptive parent-child line.
#include "model/line_marks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vemmo {

namespace {

// The route is flat x, y pairs; repeated consecutive points are dropped, so no segment has zero
// length for the divisions by len below, and an odd trailing coordinate is ignored.
std::vector<Point> points_of(const Polyline& route) {
  std::vector<Point> pts;
  for (size_t i = 0; i + 1 < route.size(); i += 2) {
    const Point p{route[i], route[i + 1]};
    if (pts.empty() || pts.back() != p) pts.push_back(p);
  }
  return pts;
}

}  // namespace

// On each segment, finds the longest stretch that no hung route comes within rikon_half of,
// preferring a horizontal segment (dy == 0), and crosses it at that stretch's middle; none when
// fewer than two distinct points remain or every segment is covered.
std::optional<std::array<Polyline, 2>> rikon_strokes(const Polyline& route,
                                                     const std::vector<Polyline>& hung) {
  const std::vector<Point> pts = points_of(route);
  if (pts.size() < 2) return std::nullopt;
  std::vector<std::vector<Point>> others;
  for (const Polyline& h : hung) others.push_back(points_of(h));
  struct Stretch {
    size_t segment;
    double from, to;  // along the segment
  };
  std::optional<Stretch> best_h, best_any;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Point& a = pts[i];
    const double dx = pts[i + 1][0] - a[0], dy = pts[i + 1][1] - a[1];
    const double len = std::hypot(dx, dy);
    // u is the segment's unit direction and v its unit normal; along and across give a point's
    // place in that frame.
    const Point u{dx / len, dy / len}, v{-u[1], u[0]};
    // Where along the segment a hung route passes within rikon_half of it.
    std::vector<std::pair<double, double>> near;
    for (const auto& o : others) {
      for (size_t k = 0; k + 1 < o.size(); ++k) {
        auto along = [&](const Point& p) { return (p[0] - a[0]) * u[0] + (p[1] - a[1]) * u[1]; };
        auto across = [&](const Point& p) { return (p[0] - a[0]) * v[0] + (p[1] - a[1]) * v[1]; };
        const double cu = along(o[k]), du = along(o[k + 1]);
        const double cv = across(o[k]), dv = across(o[k + 1]);
        double lo = 0, hi = 1;  // the part of the hung segment within the band
        // A hung segment parallel to this one lies wholly inside the band or is skipped; otherwise
        // its 0 to 1 parameter range is clipped to where the across distance stays within
        // rikon_half.
        if (cv == dv) {
          if (std::abs(cv) > rikon_half) continue;
        } else {
          const double s1 = (-rikon_half - cv) / (dv - cv), s2 = (rikon_half - cv) / (dv - cv);
          lo = std::max(lo, std::min(s1, s2));
          hi = std::min(hi, std::max(s1, s2));
          if (lo > hi) continue;
        }
        // The covered part projected onto this segment; it may reach below 0 or past len, which
        // the sweep below clips.
        const double t1 = cu + lo * (du - cu), t2 = cu + hi * (du - cu);
        near.emplace_back(std::min(t1, t2), std::max(t1, t2));
      }
    }
    std::sort(near.begin(), near.end());
    auto consider = [&](double from, double to) {
      if (to <= from) return;
      auto better = [&](const std::optional<Stretch>& b) {
        // Only a strictly longer stretch replaces the best, so among equal ones the earliest
        // segment and position wins.
        return !b || to - from > b->to - b->from;
      };
      if (dy == 0 && better(best_h)) best_h = Stretch{i, from, to};
      if (better(best_any)) best_any = Stretch{i, from, to};
    };
    // Gaps between the sorted covered intervals are the candidates: on a segment of length 100
    // covered over 30 to 40, they are 0 to 30 and 40 to 100, and the latter wins.
    double free_from = 0;
    for (const auto& [lo, hi] : near) {
      if (lo > free_from) consider(free_from, std::min(lo, len));
      free_from = std::max(free_from, hi);
      if (free_from >= len) break;
    }
    consider(free_from, len);
  }
  if (!best_any) return std::nullopt;
  const Stretch& s = best_h ? *best_h : *best_any;
  const Point& a = pts[s.segment];
  const Point& b = pts[s.segment + 1];
  const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
  // The middle of a whole segment is its ends' middle, exactly.
  const double mid = (s.from + s.to) / 2;
  const double mx = s.from == 0 && s.to == len ? (a[0] + b[0]) / 2 : a[0] + (b[0] - a[0]) * mid / len;
  const double my = s.from == 0 && s.to == len ? (a[1] + b[1]) / 2 : a[1] + (b[1] - a[1]) * mid / len;
  // Each arm reaches at most rikon_half and at most a quarter of the free stretch, so a free
  // stretch of 20 gives h = min(rikon_half, 5); the strokes lie at 45 degrees to the sheet's axes
  // whatever the segment's direction.
  const double h = std::min(rikon_half, (s.to - s.from) / 4);
  return std::array<Polyline, 2>{Polyline{mx - h, my - h, mx + h, my + h},
                                 Polyline{mx - h, my + h, mx + h, my - h}};
}

// Two copies of the route shifted gap / 2 to either side; with fewer than two distinct points both
// are the route's first point, or empty for an empty route.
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
    // The first and last points shift along their only segment's normal.
    if (k == 0 || k + 1 == pts.size()) {
      const Point& n = normal[k == 0 ? 0 : k - 1];
      shift = {n[0] * d, n[1] * d};
    } else {
      // The mitre: where the two shifted segments meet, (n1 + n2) d / (1 + n1·n2). A turn back
      // on itself has no meeting point; the line then keeps the earlier segment's side.
      const Point& a = normal[k - 1];
      const Point& b = normal[k];
      // c is 1 plus the cosine between the normals: a right-angle turn with normals (0, -1) and
      // (1, 0) gives c = 1 and shift (d, -d), the corner of the offset lines.
      const double c = 1 + a[0] * b[0] + a[1] * b[1];
      if (c < 1e-9) {
        shift = {a[0] * d, a[1] * d};
      } else {
        shift = {(a[0] + b[0]) * d / c, (a[1] + b[1]) * d / c};
      }
    }
    // out[0] runs on the normals' side, out[1] on the other.
    out[0].insert(out[0].end(), {pts[k][0] + shift[0], pts[k][1] + shift[1]});
    out[1].insert(out[1].end(), {pts[k][0] - shift[0], pts[k][1] - shift[1]});
  }
  return out;
}

// Splits the route into runs lying on a sibling route and runs of its own; own runs become double
// lines, and shared runs follow them as single polylines.
std::vector<Polyline> yoshi_shapes(const Polyline& route, const std::vector<Polyline>& siblings) {
  const std::vector<Point> pts = points_of(route);
  if (pts.size() < 2) {
    const auto d = double_line(route);
    return {d[0], d[1]};
  }
  std::vector<std::vector<Point>> others;
  for (const Polyline& o : siblings) others.push_back(points_of(o));
  // The route cut into runs, each either shared with a sibling or its own.
  struct Run {
    bool shared;
    Polyline points;
  };
  std::vector<Run> runs;
  auto add = [&](bool shared, const Point& from, const Point& to) {
    // A new run starts at from only when sharing changes; otherwise the run just gains the end
    // point, so it can span several segments.
    if (runs.empty() || runs.back().shared != shared)
      runs.push_back({shared, {from[0], from[1]}});
    runs.back().points.insert(runs.back().points.end(), {to[0], to[1]});
  };
  constexpr double eps = 1e-9;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Point& a = pts[i];
    const Point& b = pts[i + 1];
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double len = std::hypot(dx, dy);
    const Point u{dx / len, dy / len};
    auto along = [&](const Point& p) { return (p[0] - a[0]) * u[0] + (p[1] - a[1]) * u[1]; };
    auto across = [&](const Point& p) { return (p[0] - a[0]) * u[1] - (p[1] - a[1]) * u[0]; };
    // The stretches of this segment a sibling's segment lies on.
    std::vector<std::pair<double, double>> shared;
    for (const auto& o : others) {
      for (size_t k = 0; k + 1 < o.size(); ++k) {
        // Only a sibling segment with both ends on this segment's line counts; one that crosses or
        // meets it at an angle shares nothing.
        if (std::abs(across(o[k])) > eps || std::abs(across(o[k + 1])) > eps) continue;
        const double lo = std::max(0.0, std::min(along(o[k]), along(o[k + 1])));
        const double hi = std::min(len, std::max(along(o[k]), along(o[k + 1])));
        if (hi - lo > eps) shared.emplace_back(lo, hi);
      }
    }
    std::sort(shared.begin(), shared.end());
    auto at = [&](double t) {
      // The ends return a and b exactly, so runs of neighbouring segments meet without rounding
      // gaps.
      if (t <= 0) return a;
      if (t >= len) return b;
      return Point{a[0] + u[0] * t, a[1] + u[1] * t};
    };
    // Overlapping stretches join, so that a shared part has no point in the middle of a run.
    std::vector<std::pair<double, double>> joined;
    for (const auto& st : shared) {
      // Stretches 10 to 30 and 25 to 50 join to 10 to 50; one starting exactly at 50 joins as
      // well.
      if (!joined.empty() && st.first <= joined.back().second) {
        joined.back().second = std::max(joined.back().second, st.second);
      } else {
        joined.push_back(st);
      }
    }
    double done = 0;
    for (const auto& [lo, hi] : joined) {
      if (lo > done) add(false, at(done), at(lo));
      add(true, at(lo), at(hi));
      done = hi;
    }
    if (done < len) add(false, at(done), b);
  }
  std::vector<Polyline> out;
  for (const Run& r : runs) {
    if (r.shared) continue;
    const auto d = double_line(r.points);
    out.push_back(d[0]);
    out.push_back(d[1]);
  }
  for (const Run& r : runs)
    if (r.shared) out.push_back(r.points);
  return out;
}

}  // namespace vemmo
