// The SVG elements of canvas shapes.
#include "export/svg_shapes.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace vemmo::svg {

namespace {

struct Pt {
  double x, y;
};

// Pairs the flat coordinates into points; an odd trailing value is dropped, so {1, 2, 3} gives the
// single point (1, 2).
std::vector<Pt> points_of(const Coords& c) {
  std::vector<Pt> p;
  p.reserve(c.size() / 2);
  for (size_t i = 0; i + 1 < c.size(); i += 2) p.push_back({c[i], c[i + 1]});
  return p;
}

std::string xy(const Pt& p) {
  return fmt_float(p.x) + "," + fmt_float(p.y);
}

std::string points_attr(const Coords& c) {
  std::string out;
  for (const Pt& p : points_of(c)) {
    if (!out.empty()) out += ' ';
    out += xy(p);
  }
  return out;
}

Pt mid(const Pt& a, const Pt& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Quadratic pieces through the midpoints of the control polygon: M A Q B C, then T C ...
std::string quadratic_path(const std::vector<Pt>& ctrl, bool closed) {
  std::string d;
  size_t n = ctrl.size();
  // In an open path the first and last control points are only neighbours, so pieces run over
  // indices 1 to n-2. In a closed path indices wrap modulo n, so every point becomes a piece's
  // control point.
  size_t first = closed ? 0 : 1;
  size_t last = closed ? n : n - 1;  // exclusive
  for (size_t i = first; i < last; ++i) {
    const Pt& a = ctrl[(i + n - 1) % n];
    const Pt& b = ctrl[i];
    const Pt& c = ctrl[(i + 1) % n];
    if (i == first) {
      d += "M" + xy(mid(a, b)) + " Q" + xy(b) + " " + xy(mid(b, c));
    } else {
      // T reflects the previous control point about the current end, which lands exactly on
      // ctrl[i]. For example, 2·mid(c1, c2) − c1 equals c2, so no explicit control point is
      // needed.
      d += " T" + xy(mid(b, c));
    }
  }
  return d;
}

}  // namespace

Element segment_to_line(const Coords& c) {
  Element e("line");
  e.set("x1", fmt_float(c[0]));
  e.set("y1", fmt_float(c[1]));
  e.set("x2", fmt_float(c[2]));
  e.set("y2", fmt_float(c[3]));
  return e;
}

Element segment_to_path(const Coords& c) {
  Element e("path");
  e.set("d", "M" + fmt_float(c[0]) + "," + fmt_float(c[1]) + " " + fmt_float(c[2]) + "," +
                 fmt_float(c[3]));
  return e;
}

Element polyline(const Coords& c) {
  Element e("polyline");
  e.set("points", points_attr(c));
  return e;
}

Element polygon(const Coords& c) {
  Element e("polygon");
  e.set("points", points_attr(c));
  return e;
}

Element smoothline(const Coords& c) {
  std::vector<Pt> p = points_of(c);
  Element e("path");
  // Two or fewer points give an empty path.
  if (p.size() <= 2) {
    e.set("d", "");
    return e;
  }
  std::vector<Pt> ctrl;
  ctrl.reserve(p.size() + 2);
  // Mirrored end points make the curve start at p[0] and end at the last point. For p0 = (0, 0)
  // and p1 = (10, 0), the added point is (−10, 0), and its midpoint with p1 is p0.
  ctrl.push_back({2 * p[0].x - p[1].x, 2 * p[0].y - p[1].y});
  for (size_t i = 1; i + 1 < p.size(); ++i) ctrl.push_back(p[i]);
  const Pt& pn = p.back();
  const Pt& pm = p[p.size() - 2];
  ctrl.push_back({2 * pn.x - pm.x, 2 * pn.y - pm.y});
  e.set("d", quadratic_path(ctrl, false));
  return e;
}

Element smoothpolygon(const Coords& c) {
  std::vector<Pt> p = points_of(c);
  Element e("path");
  // With no points, d is only " z".
  std::string d = p.empty() ? std::string() : quadratic_path(p, true);
  e.set("d", d + " z");
  return e;
}

Element cubic_bezier(const Coords& c) {
  std::vector<Pt> p = points_of(c);
  Element e("path");
  if (p.empty()) {
    e.set("d", "");
    return e;
  }
  // Like Tk, a last group short of points repeats the last point.
  while ((p.size() - 1) % 3 != 0) p.push_back(p.back());
  std::string d = "M" + fmt_float(p[0].x) + " " + fmt_float(p[0].y);
  // Each C takes the three points after the current one.
  for (size_t i = 1; i + 2 < p.size(); i += 3)
    d += " C" + xy(p[i]) + " " + xy(p[i + 1]) + " " + xy(p[i + 2]);
  e.set("d", d);
  return e;
}

Element rectangle(const Coords& c) {
  Element e("rect");
  e.set("x", fmt_float(c[0]));
  e.set("y", fmt_float(c[1]));
  e.set("width", fmt_float(c[2] - c[0]));
  e.set("height", fmt_float(c[3] - c[1]));
  return e;
}

Element oval(const Coords& c) {
  double cx = (c[0] + c[2]) / 2, cy = (c[1] + c[3]) / 2;
  double rx = std::abs(c[2] - c[0]) / 2, ry = std::abs(c[3] - c[1]) / 2;
  // The box is compared by signed width and height, while the radii use absolute values. For
  // example, (0, 0, 10, 10) gives a circle with centre (5, 5) and r 5.
  if (c[2] - c[0] == c[3] - c[1]) {
    Element e("circle");
    e.set("cx", fmt_float(cx));
    e.set("cy", fmt_float(cy));
    e.set("r", fmt_float(rx));
    return e;
  }
  Element e("ellipse");
  e.set("cx", fmt_float(cx));
  e.set("cy", fmt_float(cy));
  e.set("rx", fmt_float(rx));
  e.set("ry", fmt_float(ry));
  return e;
}

Element arc(const Coords& c, double start, double extent, std::string_view style) {
  double cx = (c[0] + c[2]) / 2, cy = (c[1] + c[3]) / 2;
  double rx = (c[2] - c[0]) / 2, ry = (c[3] - c[1]) / 2;
  // Angles become radians, and y is negated because canvas y grows downward while Tk's angles run
  // counter-clockwise. For (0, 0, 100, 100) with start 0 and extent 90, the arc runs from (100,
  // 50) to (50, 0) with flags 0 0.
  double s = start * std::numbers::pi / 180, x = extent * std::numbers::pi / 180;
  double x0 = rx * std::cos(s) + cx, y0 = -ry * std::sin(s) + cy;
  double x1 = rx * std::cos(s + x) + cx, y1 = -ry * std::sin(s + x) + cy;
  // The large-arc flag is set only when the extent exceeds 180°. A positive (counter-clockwise)
  // extent is the negative sweep direction in SVG's y-down system, so it gets sweep 0.
  int large = std::abs(x) > std::numbers::pi ? 1 : 0;
  int sweep = x > 0 ? 0 : 1;
  std::string d = "M" + fmt_float(x0) + "," + fmt_float(y0) + "A" + fmt_float(rx) + "," +
                  fmt_float(ry) + " 0 " + std::to_string(large) + " " + std::to_string(sweep) +
                  " " + fmt_float(x1) + "," + fmt_float(y1);
  // A chord closes straight back to the start, and a pieslice runs to the centre before closing.
  // "arc", like any other style, stays open.
  if (style == "chord") {
    d += "z";
  } else if (style == "pieslice") {
    d += "L" + fmt_float(cx) + "," + fmt_float(cy) + "z";
  }
  Element e("path");
  e.set("d", d);
  return e;
}

Element arrow_head(double x0, double y0, double x1, double y1, const std::array<double, 3>& shape) {
  Element e("polygon");
  double d = std::hypot(x1 - x0, y1 - y0);
  // Coincident points give a polygon with no points attribute.
  if (d == 0) return e;
  auto lerp = [](double a, double b, double t) { return a + t * (b - a); };
  // a lies shape[0] back from the tip along the shaft and b lies shape[1] back. (xc, yc) is the
  // shaft direction scaled to shape[2], and its perpendicular puts the wings either side of b. For
  // a shaft (0,0)→(100,0) with 8,10,3 the points are 100,0 90,3 92,0 90,-3.
  double ax = lerp(x1, x0, shape[0] / d), ay = lerp(y1, y0, shape[0] / d);
  double bx = lerp(x1, x0, shape[1] / d), by = lerp(y1, y0, shape[1] / d);
  double xc = (x1 - x0) * shape[2] / d, yc = (y1 - y0) * shape[2] / d;
  std::string pts;
  for (double v : {x1, y1, bx - yc, by + xc, ax, ay, bx + yc, by - xc}) {
    if (!pts.empty()) pts += ' ';
    pts += fmt_float(v);
  }
  e.set("points", pts);
  return e;
}

std::array<double, 3> parse_arrowshape(std::string_view text) {
  std::array<double, 3> out{8, 10, 3};
  std::string s(text);
  // Braces become blanks so a Tcl list such as "{8 10 3}" reads as three numbers, since strtod
  // skips leading blanks. Text after the third number is ignored.
  for (char& ch : s)
    if (ch == '{' || ch == '}') ch = ' ';
  const char* p = s.c_str();
  for (double& v : out) {
    char* end = nullptr;
    double d = std::strtod(p, &end);
    // If any of the three numbers is unreadable, the whole default is returned rather than a
    // partial mix.
    if (end == p) return {8, 10, 3};
    v = d;
    p = end;
  }
  return out;
}

// Tk's "butt" and anything unknown give "", leaving SVG's default butt cap.
std::string cap_style(std::string_view tk) {
  if (tk == "round") return "round";
  if (tk == "projecting") return "square";
  return "";
}

std::string join_style(std::string_view tk) {
  if (tk == "bevel") return "bevel";
  if (tk == "round") return "round";
  return "";
}

// East-side anchors end the text, and n, s and center centre it. West anchors and unknown values
// give "", leaving SVG's default start.
std::string text_anchor(std::string_view tk) {
  if (tk == "se" || tk == "e" || tk == "ne") return "end";
  if (tk == "n" || tk == "s" || tk == "center") return "middle";
  return "";
}

std::string font_style(std::string_view tk) {
  return tk == "italic" ? "italic" : "";
}

std::string font_weight(std::string_view tk) {
  return tk == "bold" ? "bold" : "";
}

}  // namespace vemmo::svg
