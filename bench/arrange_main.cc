// "自動配置" of the large document and of a GEDCOM family (Gramps's example database, about
// 2,000 persons), each against Graphviz's dot laying out the same family graph, with the
// crossings and the width of both drawings.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "arrange/arrange.h"
#include "bench/large_document.h"
#include "bench/timing.h"
#include "family/family.h"
#include "files/document.h"
#include "files/file_io.h"
#include "files/gedcom_import.h"

namespace {

using namespace vemmo;
using vemmo::bench::median;
using vemmo::bench::time_ms;

// Our timings are each the median of this many runs; dot's time is the median of three runs inside
// run_dot.
constexpr int kRuns = 7;

// The family graph in dot's words: boxes the size of ours, the cell gaps as its separations,
// each couple a point between the spouses in their rank, children hung from that point.
std::string dot_of(const std::vector<RegistryEntry>& objects) {
  // The graph is built from the family model alone (persons, couples and parentage), not from any
  // positions the objects hold.
  const family::Family fam = family::Family::of(objects);
  std::ostringstream o;
  // Dot takes node sizes and separations in inches, so our sizes are divided by 72; run_dot
  // multiplies dot's answers by 72 again to compare like with like.
  o << "digraph f {\n node [shape=box, fixedsize=true, width=" << xsize / 72.0
    << ", height=" << ysize / 72.0 << ", label=\"\"];\n nodesep=" << xspace / 72.0
    << "; ranksep=" << yspace / 72.0 << "; edge [dir=none];\n";
  // Persons are named p plus their absid and couple points m plus the line's absid, so the nodes
  // and edges of dot's output map back to our objects.
  for (const auto& p : fam.persons()) o << " p" << p.absid << ";\n";
  // Parents are gathered per parentage line, so the loop below can tell whether a line's two
  // parents are also a couple.
  std::map<Absid, std::vector<Absid>> parents_by_line;
  for (const auto& p : fam.parentage()) parents_by_line[p.line].push_back(p.parent);
  std::map<std::pair<Absid, Absid>, Absid> couple_of;
  for (const auto& c : fam.couples()) {
    o << " m" << c.line << " [shape=point, width=0.05, height=0.05, fixedsize=true];\n";
    // rank=same keeps both spouses and their point on one level, and the chain a -> m -> b puts
    // the point between them.
    o << " {rank=same; p" << c.a << "; m" << c.line << "; p" << c.b << ";}\n";
    o << " p" << c.a << " -> m" << c.line << " -> p" << c.b << ";\n";
    couple_of[{std::min(c.a, c.b), std::max(c.a, c.b)}] = c.line;
  }
  // Each line is written only at its first parentage entry; later entries of the same line are
  // skipped.
  std::map<Absid, bool> done;
  for (const auto& p : fam.parentage()) {
    if (done[p.line]) continue;
    done[p.line] = true;
    const auto& ps = parents_by_line[p.line];
    // Two parents who are a recorded couple: the child hangs from their couple point. With one
    // parent, or two who are not a couple, an edge runs straight from this entry's parent to the
    // child.
    if (ps.size() == 2) {
      auto it = couple_of.find({std::min(ps[0], ps[1]), std::max(ps[0], ps[1])});
      if (it != couple_of.end()) {
        o << " m" << it->second << " -> p" << p.child << ";\n";
        continue;
      }
    }
    o << " p" << p.parent << " -> p" << p.child << ";\n";
  }
  o << "}\n";
  return o.str();
}

// dot's median time in ms, the number of crossing edge pairs, and the drawing's width in points.
struct DotResult {
  double ms = 0;
  std::size_t crossings = 0;
  double width = 0;
};

// True only when segments a and b (each x0, y0, x1, y1) strictly cross, that is, each one's ends
// lie on opposite sides of the other. For (0,0)-(2,2) against (0,2)-(2,0), o1 = +1 and o2 = −1,
// and likewise o3 and o4, so both products are negative. Touching or collinear segments give a 0
// and do not count.
bool proper_cross(const double* a, const double* b) {
  auto orient = [](double ax, double ay, double bx, double by, double cx, double cy) {
    const double v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // Values within 1e-9 of zero count as collinear, so rounding noise cannot give a sign.
    return (v > 1e-9) - (v < -1e-9);
  };
  const int o1 = orient(a[0], a[1], a[2], a[3], b[0], b[1]);
  const int o2 = orient(a[0], a[1], a[2], a[3], b[2], b[3]);
  const int o3 = orient(b[0], b[1], b[2], b[3], a[0], a[1]);
  const int o4 = orient(b[0], b[1], b[2], b[3], a[2], a[3]);
  return o1 * o2 < 0 && o3 * o4 < 0;
}

// dot -Tplain on the graph: its time, and the crossings of its edges' control polygons (edges
// that share a node do not count), and its drawing's width in points.
DotResult run_dot(const std::string& dot, const std::string& dir) {
  // The graph is written once; each of the three runs overwrites the same output, which is read
  // after the last run.
  const std::string in = dir + "/family.dot", out = dir + "/family.plain";
  std::ofstream(in) << dot;
  DotResult r;
  std::vector<double> times;
  for (int i = 0; i < 3; ++i)
    times.push_back(time_ms([&] {
      // A failing dot is reported but still timed, and the output file is read all the same.
      if (std::system(("dot -Tplain -o " + out + " " + in).c_str()) != 0)
        std::printf("arrange: dot failed\n");
    }));
  r.ms = median(times);
  std::ifstream plain(out);
  std::string line;
  struct Edge {
    std::string a, b;
    std::vector<double> pts;
  };
  std::vector<Edge> edges;
  while (std::getline(plain, line)) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    // In -Tplain, the graph line gives scale, width and height, and an edge line gives tail, head,
    // a point count n and n x,y pairs, all in inches.
    if (kind == "graph") {
      double scale, w;
      s >> scale >> w;
      r.width = w * 72;
    } else if (kind == "edge") {
      Edge e;
      int n;
      s >> e.a >> e.b >> n;
      for (int i = 0; i < 2 * n; ++i) {
        double v;
        s >> v;
        e.pts.push_back(v * 72);
      }
      edges.push_back(std::move(e));
    }
  }
  // Edges sorted by their left end; a pair is compared only when their x ranges meet.
  struct Span {
    double lo, hi;
    const Edge* e;
  };
  std::vector<Span> spans;
  for (const auto& e : edges) {
    double lo = 1e300, hi = -1e300;
    for (std::size_t i = 0; i < e.pts.size(); i += 2) lo = std::min(lo, e.pts[i]), hi = std::max(hi, e.pts[i]);
    spans.push_back({lo, hi, &e});
  }
  // Sorting spans by their left end lets the inner loop stop at the first span that starts right
  // of the current one's right end, since every later span starts further right.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
  for (std::size_t i = 0; i < spans.size(); ++i)
    for (std::size_t j = i + 1; j < spans.size() && spans[j].lo <= spans[i].hi; ++j) {
      const Edge& a = *spans[i].e;
      const Edge& b = *spans[j].e;
      // Edges that share a node meet at that node, so such pairs are never counted.
      if (a.a == b.a || a.a == b.b || a.b == b.a || a.b == b.b) continue;
      bool crossed = false;
      // The control points are read as a polyline, and p and q step one point (two doubles) at a
      // time. Eight doubles, for example, give segments at p = 0, 2 and 4. A pair counts once if
      // any two of its segments cross.
      for (std::size_t p = 0; p + 3 < a.pts.size() && !crossed; p += 2)
        for (std::size_t q = 0; q + 3 < b.pts.size() && !crossed; q += 2)
          crossed = proper_cross(&a.pts[p], &b.pts[q]);
      r.crossings += crossed;
    }
  return r;
}

void report(const char* what, const std::vector<RegistryEntry>& arranged, double ms,
            const DotResult& dot) {
  const LayoutFigures f = measure_layout(arranged);
  // The width is the margin plus one full pitch xttl per column, less the last column's trailing
  // gap: 10 columns give xmargin + 10·xttl − xspace.
  const double width = xmargin + f.columns * xttl - xspace;
  std::printf(
      "arrange: %s: ours %.1f ms, %zu crossings, %d columns (%.0f px wide), %zu shared cells, "
      "%zu lines through boxes; dot %.1f ms, %zu crossings, %.0f pt wide; time ratio %.3f "
      "(goal < 1 s and fewer crossings than dot)\n",
      what, ms, f.crossings, f.columns, width, f.shared_cells, f.lines_through_boxes, dot.ms,
      dot.crossings, dot.width, ms / dot.ms);
}

}  // namespace

int main(int argc, char** argv) {
  // The folder name carries the process id, so simultaneous runs do not share files; it is removed
  // at the end.
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("bench_arrange_" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(dir);

  Absid absidnow = 1;
  auto entries = bench::large_document(absidnow);
  bench::write_grid_document(dir + "/large.sav", entries, absidnow);
  const std::string bytes = read_file(dir + "/large.sav");
  std::vector<double> times;
  LoadedDocument d;
  // Each run loads the same bytes again, so every arrange starts from the unarranged document and
  // not from the last run's result; only arrange is timed.
  for (int i = 0; i < kRuns; ++i) {
    d = loads_document(bytes);
    // A fresh sheet for each run, so nothing an earlier run did to the sheet carries over.
    ArrangeSheet sheet{defmax, defmax};
    times.push_back(time_ms([&] { arrange(d.vemmolist, sheet); }));
  }
  // The last run's arranged objects are both measured and given to dot, so both drawings show the
  // same family.
  report("the large document", d.vemmolist, median(times), run_dot(dot_of(d.vemmolist), dir));

  if (argc > 1) {
    const std::string ged = read_file(argv[1]);
    std::vector<double> imports;
    LoadedDocument g;
    // Only document_from_gedcom is timed for this case; its result is what is measured and passed
    // to dot.
    for (int i = 0; i < kRuns; ++i)
      imports.push_back(time_ms([&] { g = document_from_gedcom(ged, "IPA明朝"); }));
    std::size_t persons = 0;
    // Persons are the entries whose object is a Vemmo; other objects add nothing to the count.
    for (const auto& e : g.vemmolist) persons += dynamic_cast<const Vemmo*>(e.obj.get()) != nullptr;
    const std::string what = "GEDCOM of " + std::to_string(persons) + " persons, read and arranged";
    report(what.c_str(), g.vemmolist, median(imports), run_dot(dot_of(g.vemmolist), dir));
  } else {
    std::printf("arrange: no GEDCOM given: the Gramps example was not exported\n");
  }
  std::filesystem::remove_all(dir);
  return 0;
}
