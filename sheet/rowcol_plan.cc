// The shift of a row or column command on plain rectangles and routes.
#include "sheet/rowcol_plan.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

namespace vemmo {

namespace {

// Indices into a Rect, which the code reads as left, top, right and, at index 3, bottom.
constexpr std::size_t L = 0, T = 1, R = 2;

// Adds dx to every even index (x) and dy to every odd one (y) of a copy: {10,20,30,40} shifted by
// (5,0) gives {15,20,35,40}.
Polyline shifted(Polyline p, double dx, double dy) {
  for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
    p[i] += dx;
    p[i + 1] += dy;
  }
  return p;
}

// Works one command on copies. rect_ holds every scene box as it stands after the shift, route_
// every line's route as the steps change it, and plan_ gathers the entries and final routes. run
// moves plan_ out, so each Shift is run once.
class Shift {
 public:
  explicit Shift(const ShiftInput& in) : in_(in) {
    const double d = in.sign * rowcol_step(in.row);
    plan_.dx = in.row ? 0 : d;
    plan_.dy = in.row ? d : 0;
    moving_.insert(in.objects.begin(), in.objects.end());
    // Moved boxes get the offset here, so every later rect() lookup sees the geometry after the
    // shift.
    for (const auto& [aid, r] : in.scene.boxes) {
      Rect m = r;
      if (moving_.contains(aid)) {
        m[L] += plan_.dx, m[R] += plan_.dx;
        m[T] += plan_.dy, m[3] += plan_.dy;
      }
      rect_[aid] = m;
    }
    for (const auto& [aid, l] : in.scene.lines) route_[aid] = l.coords;
    for (auto aid : in.enclosed) {
      route_.at(aid) = shifted(route_.at(aid), plan_.dx, plan_.dy);
      enclosed_.insert(aid);
    }
  }

  ShiftPlan run() {
    group(in_.objects);
    group(in_.enclosed);
    std::vector<std::int64_t> partial = in_.partial;
    std::sort(partial.begin(), partial.end());
    for (auto aid : partial)
      if (!excluded_.contains(aid)) reroute(aid);
    reattach();
    // Only lines that some step set get a final route; an enclosed line otherwise moves by its
    // group entry alone.
    for (auto aid : changed_) plan_.routes[aid] = route_.at(aid);
    return std::move(plan_);
  }

 private:
  const RouteLine& line(std::int64_t aid) const {
    auto it = in_.scene.lines.find(aid);
    if (it == in_.scene.lines.end() || it->second.frtoids.size() != 2)
      throw std::out_of_range("no line with absid " + std::to_string(aid) + " and two ends");
    return it->second;
  }
  const Rect& rect(std::int64_t aid) const {
    auto it = rect_.find(aid);
    if (it == rect_.end()) throw std::out_of_range("no box with absid " + std::to_string(aid));
    return it->second;
  }
  bool is_box(std::int64_t aid) const { return rect_.contains(aid); }

  // Takes the ids by value to sort them. The offset is negated, so a row insertion with dy = 30
  // records {0, -30}.
  void group(std::vector<std::int64_t> ids) {
    std::sort(ids.begin(), ids.end());
    plan_.entries.push_back({true, std::move(ids), 0, {-plan_.dx, -plan_.dy}});
  }
  void record(std::int64_t aid, Polyline before) {
    plan_.entries.push_back({false, {}, aid, std::move(before)});
  }
  void set(std::int64_t aid, Polyline after) {
    route_.at(aid) = std::move(after);
    changed_.insert(aid);
  }

  // A hung line: its marriage line and its child box, in either order of its ends.
  bool hung_ends(const RouteLine& l, std::int64_t& couple, std::int64_t& child) const {
    const bool first_box = is_box(l.frtoids[0]), second_box = is_box(l.frtoids[1]);
    // Both ends boxes, or neither, is not a hung line; the non-box end counts as the marriage
    // line.
    if (first_box == second_box) return false;
    child = first_box ? l.frtoids[0] : l.frtoids[1];
    couple = first_box ? l.frtoids[1] : l.frtoids[0];
    return true;
  }

  void reroute(std::int64_t aid) {
    const RouteLine& l = line(aid);
    const Polyline prev = route_.at(aid);
    const double d = in_.sign * rowcol_step(in_.row);
    Polyline now;
    std::int64_t couple = 0, child = 0;
    if (hung_ends(l, couple, child)) {
      const Rect& c = rect(child);
      // The child's top before the shift.
      const double top = in_.row && c[T] >= in_.g ? c[T] - d : c[T];
      const std::size_t n = prev.size();
      // rect_ holds the child after the shift, so for rows a top at or past g is taken back by d:
      // g = 100, d = 30 and a stored top of 150 give 120. If the last point's y equals that top,
      // the first point is the start; otherwise the last point is.
      Point start = prev[n - 1] == top ? Point{prev[0], prev[1]} : Point{prev[n - 2], prev[n - 1]};
      double& along = in_.row ? start[1] : start[0];
      // The start moves with the shift only when it lies at or past the grid line.
      if (along >= in_.g) along += d;
      now = calclinecoords(l.twoof, LineTarget::line(couple, start), LineTarget::box(child, c));
    } else {
      now = calclinecoords(l.twoof, LineTarget::box(l.frtoids[0], rect(l.frtoids[0])),
                           LineTarget::box(l.frtoids[1], rect(l.frtoids[1])));
    }
    // Only lines of kind "fuhu" pull the lines in their lineids along.
    if (l.twoof == "fuhu") follow_couple(l, prev, now);
    set(aid, now);
    record(aid, prev);
  }

  // The lines hung from a marriage line that changes from prev to now.
  void follow_couple(const RouteLine& l, const Polyline& prev, const Polyline& now) {
    if (in_.row) {
      // Row case: this applies only to insertions on routes of more than two points. Hung lines
      // move by the change in the route's first y: 200 becoming 230 gives 30, recorded as a [0,
      // -30] line entry.
      if (in_.sign < 0 || prev.size() <= 4) return;
      const double change = now[1] - prev[1];
      for (auto h : l.lineids) {
        const Polyline& hr = route_.at(h);
        // A hung line whose first and last y both lie past the grid line is not moved here.
        if (hr[1] > in_.g && hr.back() > in_.g) continue;
        set(h, shifted(hr, 0, change));
        plan_.entries.push_back({false, {}, h, {0, -change}});
        excluded_.insert(h);
      }
      return;
    }
    for (auto h : l.lineids) {
      const Polyline before = route_.at(h);
      Polyline after = before;
      for (std::size_t i = 0; i + 1 < after.size(); i += 2) {
        const double x = after[i], y = after[i + 1];
        std::optional<double> height;
        // Column insertion on a two-point route: points on the old horizontal segment take now's y
        // at the same x.
        if (in_.sign > 0 && prev.size() == 4) {
          if (std::min(prev[0], prev[2]) <= x && x <= std::max(prev[0], prev[2]) && y == prev[1])
            height = get_ycoord_online(x, now);
        } else if (in_.sign < 0 && prev.size() > 4) {
          if (is_on_line({x, y}, prev))
            height = get_ycoord_online(x >= in_.g ? x - rowcol_step(false) : x, now);
        }
        // When now gives no y, the point keeps its own y. Every hung line is recorded, even one
        // left unchanged.
        if (height) after[i + 1] = *height;
      }
      set(h, after);
      record(h, before);
    }
  }

  // Every hung line the command touched must start on its marriage line and end on its child.
  void reattach() {
    // Scene lines are visited by absid. A line is checked only if it, its marriage line or its
    // child took part in the command.
    for (const auto& [aid, l] : in_.scene.lines) {
      std::int64_t couple = 0, child = 0;
      if (!hung_ends(l, couple, child) || !route_.contains(couple)) continue;
      if (!changed_.contains(aid) && !enclosed_.contains(aid) && !changed_.contains(couple) &&
          !enclosed_.contains(couple) && !moving_.contains(child))
        continue;
      const Polyline& hr = route_.at(aid);
      const Polyline& mr = route_.at(couple);
      const Rect& c = rect(child);
      const std::size_t n = hr.size();
      const Point first{hr[0], hr[1]}, last{hr[n - 2], hr[n - 1]};
      // A point is on the child's top edge after the shift when it has the same y and an x within
      // left..right.
      auto on_top = [&c](const Point& p) { return p[1] == c[T] && c[L] <= p[0] && p[0] <= c[R]; };
      if ((on_top(last) && is_on_line(first, mr)) || (on_top(first) && is_on_line(last, mr)))
        continue;
      // The start is the end not on the child; when neither end or both ends are on it, the start
      // is the first point.
      Point start = on_top(first) && !on_top(last) ? last : first;
      if (auto y = get_ycoord_online(start[0], mr)) {
        start[1] = *y;
      } else {
        start = get_fuhuline_cpoint(mr);
      }
      const Polyline before = hr;
      set(aid, calclinecoords("oyako", LineTarget::line(couple, start), LineTarget::box(child, c)));
      record(aid, before);
    }
  }

  const ShiftInput& in_;
  ShiftPlan plan_;
  // Ids of the whole-moving objects, the enclosed lines, the hung lines already moved in a row
  // insertion, and the lines given new routes.
  std::set<std::int64_t> moving_, enclosed_, excluded_, changed_;
  std::map<std::int64_t, Rect> rect_;
  std::map<std::int64_t, Polyline> route_;
};

}  // namespace

// The band is half-open: with g = 100 and width 30, 100 and 129.5 belong and 130 does not. An
// anchor with fewer than two coordinates never belongs.
bool anchored_in(const std::vector<double>& at, bool row, double g, double width) {
  if (at.size() < 2) return false;
  const double v = row ? at[1] : at[0];
  return v >= g && v < g + width;
}

ShiftPlan plan_shift(const ShiftInput& in) {
  return Shift(in).run();
}

}  // namespace vemmo
