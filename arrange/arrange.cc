// "自動配置": units of spouses placed generation by generation, each family's children in a block
// of columns under their parents.
#include "arrange/arrange.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>

#include "family/family.h"
#include "model/document_limits.h"
#include "model/lattice.h"
#include "model/memo_text.h"
#include "model/route.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "text/wareki.h"

namespace vemmo {

namespace {

// The family graph of the drawing, read once from its lines.
struct Graph {
  std::vector<Vemmo*> boxes;  // in document order
  std::unordered_map<Absid, std::size_t> at;
  struct Marriage {
    Setsuzoku* line;
    std::size_t a, b;
  };
  std::vector<Marriage> marriages;
  // A group of children: hung from a marriage line (index into marriages) or from one box.
  struct Hung {
    Setsuzoku* line;
    std::size_t child;
    std::optional<std::size_t> marriage;
    std::optional<std::size_t> parent;
  };
  std::vector<Hung> hung;
  std::vector<std::vector<std::size_t>> spouses;  // per box: indices into marriages
};

// Couples and parentage come from the family model; the lines are kept to be routed anew.
Graph read_graph(std::vector<RegistryEntry>& objects) {
  Graph g;
  std::unordered_map<Absid, Setsuzoku*> lines;
  for (auto& e : objects) {
    if (auto* b = dynamic_cast<Vemmo*>(e.obj.get()); b && b->kukei.size() == 4) {
      g.at[b->absid] = g.boxes.size();
      g.boxes.push_back(b);
    } else if (auto* l = dynamic_cast<Setsuzoku*>(e.obj.get())) {
      lines[l->absid] = l;
    }
  }
  const family::Family fam = family::Family::of(objects);
  g.spouses.resize(g.boxes.size());
  std::unordered_map<Absid, std::size_t> marriage_of;
  for (const auto& c : fam.couples()) {
    auto a = g.at.find(c.a), b = g.at.find(c.b);
    auto l = lines.find(c.line);
    if (a == g.at.end() || b == g.at.end() || l == lines.end() || a->second == b->second) continue;
    marriage_of[c.line] = g.marriages.size();
    g.spouses[a->second].push_back(g.marriages.size());
    g.spouses[b->second].push_back(g.marriages.size());
    g.marriages.push_back({l->second, a->second, b->second});
  }
  std::unordered_map<Absid, bool> seen;  // a hung line gives a parentage per parent
  for (const auto& p : fam.parentage()) {
    auto l = lines.find(p.line);
    auto parent = g.at.find(p.parent), kid = g.at.find(p.child);
    if (l == lines.end() || parent == g.at.end() || kid == g.at.end()) continue;
    if (!seen.emplace(p.line, true).second) continue;
    const auto& ends = l->second->frtoids;
    std::optional<std::size_t> marriage;
    for (Absid end : ends)
      if (auto m = marriage_of.find(end); m != marriage_of.end()) marriage = m->second;
    if (marriage) {
      g.hung.push_back({l->second, kid->second, marriage, std::nullopt});
    } else {
      g.hung.push_back({l->second, kid->second, std::nullopt, parent->second});
    }
  }
  return g;
}

struct UnionFind {
  std::vector<std::size_t> up;
  explicit UnionFind(std::size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
  std::size_t find(std::size_t x) {
    while (up[x] != x) x = up[x] = up[up[x]];
    return x;
  }
};

// The day of a birth, for the order of children; none when it cannot be read.
std::optional<std::array<int, 3>> birth_day(const Vemmo& b) {
  const wareki::Reading r = wareki::read_date(b.birth);
  if (r.status != wareki::DateStatus::kDate) return std::nullopt;
  return std::array<int, 3>{r.date.year, r.date.month, r.date.day};
}

class Layout {
 public:
  explicit Layout(Graph& g) : g_(g) {}

  void run() {
    make_units();
    rank_units();
    claim_all();
    place_all();
  }

  std::vector<int> col, row;  // per box

 private:
  Graph& g_;
  std::vector<std::size_t> unit_of_;            // per box
  std::vector<std::vector<std::size_t>> members_;  // per unit, boxes (unordered until claimed)
  std::vector<std::vector<std::size_t>> parents_, children_;  // unit graph
  std::vector<int> rank_;
  std::vector<bool> claimed_;
  std::vector<std::vector<std::size_t>> owned_;  // child units placed in a unit's block
  std::vector<std::size_t> roots_order_;
  std::vector<std::vector<std::size_t>> hung_at_;  // per box: the hung lines it is parent of

  double x_of(std::size_t box) const { return g_.boxes[box]->kukei[0]; }
  double y_of(std::size_t box) const { return g_.boxes[box]->kukei[1]; }

  void make_units() {
    const std::size_t n = g_.boxes.size();
    UnionFind uf(n);
    for (const auto& m : g_.marriages) uf.up[uf.find(m.a)] = uf.find(m.b);
    std::unordered_map<std::size_t, std::size_t> unit_at;
    unit_of_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      auto [it, fresh] = unit_at.try_emplace(uf.find(i), members_.size());
      if (fresh) members_.emplace_back();
      unit_of_[i] = it->second;
      members_[it->second].push_back(i);
    }
    hung_at_.resize(n);
    for (std::size_t k = 0; k < g_.hung.size(); ++k) {
      const auto& h = g_.hung[k];
      hung_at_[h.marriage ? g_.marriages[*h.marriage].a : *h.parent].push_back(k);
    }
    const std::size_t u = members_.size();
    parents_.resize(u);
    children_.resize(u);
    std::set<std::pair<std::size_t, std::size_t>> edges;
    for (const auto& h : g_.hung) {
      const std::size_t p = h.marriage ? g_.marriages[*h.marriage].a : *h.parent;
      const std::size_t pu = unit_of_[p], cu = unit_of_[h.child];
      if (pu == cu || !edges.insert({pu, cu}).second) continue;
      parents_[cu].push_back(pu);
      children_[pu].push_back(cu);
    }
  }

  // Longest path from the top; a unit without parents then stands just above its highest
  // child, so that a spouse's parents share the row of the other spouse's parents.
  void rank_units() {
    const std::size_t u = members_.size();
    rank_.assign(u, 0);
    std::vector<std::size_t> indeg(u), queue;
    for (std::size_t i = 0; i < u; ++i) {
      indeg[i] = parents_[i].size();
      if (indeg[i] == 0) queue.push_back(i);
    }
    std::vector<bool> done(u);
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const std::size_t i = queue[q];
      done[i] = true;
      for (std::size_t c : children_[i]) {
        rank_[c] = std::max(rank_[c], rank_[i] + 1);
        if (--indeg[c] == 0) queue.push_back(c);
      }
    }
    // A person their own ancestor leaves a cycle: it goes below everything else.
    int deepest = 0;
    for (std::size_t i = 0; i < u; ++i) deepest = std::max(deepest, rank_[i]);
    for (std::size_t i = 0; i < u; ++i)
      if (!done[i]) rank_[i] = deepest + 1;
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
      const std::size_t i = *it;
      if (!parents_[i].empty() || children_[i].empty()) continue;
      int top = INT32_MAX;
      for (std::size_t c : children_[i]) top = std::min(top, rank_[c]);
      rank_[i] = top - 1;
    }
    int least = INT32_MAX;
    for (int r : rank_) least = std::min(least, r);
    for (int& r : rank_) r -= least;
  }

  // The unit's members in their columns, from `start`: a chain of marriages from one end, a
  // person married more than once between the first spouse and the others.
  void order_members(std::size_t unit, std::size_t start) {
    std::vector<std::size_t>& m = members_[unit];
    if (m.size() == 1) return;
    std::set<std::size_t> seen;
    std::vector<std::size_t> out;
    auto chain = [&](auto& self, std::size_t p, bool first) -> std::vector<std::size_t> {
      seen.insert(p);
      std::vector<std::size_t> next;
      for (std::size_t mi : g_.spouses[p]) {
        const std::size_t s = g_.marriages[mi].a == p ? g_.marriages[mi].b : g_.marriages[mi].a;
        if (!seen.count(s) && std::find(next.begin(), next.end(), s) == next.end())
          next.push_back(s);
      }
      for (std::size_t s : next) seen.insert(s);
      std::vector<std::size_t> left, right;
      for (std::size_t k = 0; k < next.size(); ++k) {
        seen.erase(next[k]);
        std::vector<std::size_t> part = self(self, next[k], false);
        if (first && k == 0 && next.size() >= 2) {
          std::reverse(part.begin(), part.end());
          left = std::move(part);
        } else {
          right.insert(right.end(), part.begin(), part.end());
        }
      }
      std::vector<std::size_t> r = std::move(left);
      r.push_back(p);
      r.insert(r.end(), right.begin(), right.end());
      return r;
    };
    out = chain(chain, start, true);
    for (std::size_t p : m)
      if (!seen.count(p)) out.push_back(p);  // not reached: cannot happen in a unit
    m = std::move(out);
  }

  // The children of a unit, family by family from left to right, each family in birth order.
  std::vector<std::size_t> child_units(std::size_t unit) {
    const std::vector<std::size_t>& m = members_[unit];
    std::unordered_map<std::size_t, std::size_t> pos;
    for (std::size_t k = 0; k < m.size(); ++k) pos[m[k]] = k;
    struct Group {
      double key;
      std::vector<std::size_t> kids;
    };
    std::map<std::pair<int, std::size_t>, Group> groups;  // (2 * place, line or box) in order
    std::vector<std::size_t> mine;
    for (std::size_t b : m) mine.insert(mine.end(), hung_at_[b].begin(), hung_at_[b].end());
    for (std::size_t hi : mine) {
      const auto& h = g_.hung[hi];
      std::size_t p;
      double key;
      std::size_t id;
      if (h.marriage) {
        const auto& mm = g_.marriages[*h.marriage];
        if (!pos.count(mm.a)) continue;
        p = mm.a;
        key = pos[mm.a] + pos[mm.b];
        id = *h.marriage;
      } else {
        p = *h.parent;
        if (!pos.count(p)) continue;
        key = 2.0 * pos[p];
        id = g_.marriages.size() + p;
      }
      (void)p;
      groups[{static_cast<int>(key), id}].kids.push_back(h.child);
    }
    std::vector<std::size_t> out;
    for (auto& [k, grp] : groups) {
      std::vector<std::size_t>& kids = grp.kids;
      std::stable_sort(kids.begin(), kids.end(),
                       [&](std::size_t a, std::size_t b) { return x_of(a) < x_of(b); });
      kids.erase(std::unique(kids.begin(), kids.end()), kids.end());
      // The dated children take the places of the dated ones in birth order.
      std::vector<std::size_t> slots, dated;
      for (std::size_t k = 0; k < kids.size(); ++k)
        if (birth_day(*g_.boxes[kids[k]])) slots.push_back(k), dated.push_back(kids[k]);
      std::stable_sort(dated.begin(), dated.end(), [&](std::size_t a, std::size_t b) {
        return *birth_day(*g_.boxes[a]) < *birth_day(*g_.boxes[b]);
      });
      for (std::size_t k = 0; k < slots.size(); ++k) kids[slots[k]] = dated[k];
      for (std::size_t c : kids) {
        const std::size_t cu = unit_of_[c];
        if (cu == unit || claimed_[cu]) continue;
        claimed_[cu] = true;
        order_members(cu, c);
        out.push_back(cu);
      }
    }
    return out;
  }

  void claim(std::size_t unit) {
    std::vector<std::size_t> stack{unit};
    while (!stack.empty()) {
      const std::size_t u = stack.back();
      stack.pop_back();
      owned_[u] = child_units(u);
      for (auto it = owned_[u].rbegin(); it != owned_[u].rend(); ++it) stack.push_back(*it);
    }
  }

  std::vector<std::size_t> block(std::size_t unit) const {
    std::vector<std::size_t> out{unit};
    for (std::size_t k = 0; k < out.size(); ++k)
      for (std::size_t c : owned_[out[k]]) out.push_back(c);
    return out;
  }

  void claim_all() {
    const std::size_t u = members_.size();
    claimed_.assign(u, false);
    owned_.assign(u, {});
    // Roots in the order they are drawn, top-left first.
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < u; ++i)
      if (parents_[i].empty()) roots.push_back(i);
    auto corner = [&](std::size_t unit) {
      std::pair<double, double> best{1e300, 1e300};
      for (std::size_t b : members_[unit]) best = std::min(best, {y_of(b), x_of(b)});
      return best;
    };
    std::stable_sort(roots.begin(), roots.end(),
                     [&](std::size_t a, std::size_t b) { return corner(a) < corner(b); });
    // Units in a cycle have no root: they start blocks of their own after the others.
    for (std::size_t i = 0; i < u; ++i)
      if (!parents_[i].empty()) roots.push_back(i);
    std::vector<std::size_t> queue;
    std::size_t next_root = 0;
    while (true) {
      std::size_t r;
      if (!queue.empty()) {
        r = queue.front();
        queue.erase(queue.begin());
      } else if (next_root < roots.size()) {
        r = roots[next_root++];
      } else {
        break;
      }
      if (claimed_[r]) continue;
      claimed_[r] = true;
      std::size_t start = members_[r].front();
      for (std::size_t b : members_[r])
        if (std::pair{x_of(b), y_of(b)} < std::pair{x_of(start), y_of(start)}) start = b;
      order_members(r, start);
      claim(r);
      roots_order_.push_back(r);
      // The roots of other parents of this block's units come next, beside it.
      std::vector<std::size_t> found;
      for (std::size_t b : block(r)) {
        for (std::size_t p : parents_[b]) {
          std::size_t top = p;
          std::set<std::size_t> seen{top};
          while (!claimed_[top] && !parents_[top].empty()) {
            const std::size_t up = parents_[top].front();
            if (!seen.insert(up).second) break;
            top = up;
          }
          if (!claimed_[top]) found.push_back(top);
        }
      }
      queue.insert(queue.begin(), found.begin(), found.end());
    }
  }

  // Rows a subtree takes, from its unit's row down: the first and last column used in each,
  // counted from the unit's first column (first > last: nothing in that row).
  struct Contour {
    int top = 0;
    std::vector<std::pair<int, int>> rows;
    void add(int row, int first, int last) {
      if (rows.empty()) top = row;
      if (row < top) {
        rows.insert(rows.begin(), static_cast<std::size_t>(top - row), {INT32_MAX, INT32_MIN});
        top = row;
      }
      const auto k = static_cast<std::size_t>(row - top);
      if (k >= rows.size()) rows.resize(k + 1, {INT32_MAX, INT32_MIN});
      rows[k].first = std::min(rows[k].first, first);
      rows[k].second = std::max(rows[k].second, last);
    }
  };

  // Subtrees side by side, each as far left as its rows allow (a narrow family tucks under a
  // wide neighbour's empty rows), in order; the place of each from the first one's column.
  std::vector<int> pack(const std::vector<std::size_t>& units, Contour& acc) {
    std::vector<int> at;
    int least = INT32_MIN;
    for (std::size_t c : units) {
      const Contour& k = contour_[c];
      int x = least;
      for (std::size_t i = 0; i < k.rows.size(); ++i) {
        if (k.rows[i].first > k.rows[i].second) continue;
        const int row = k.top + static_cast<int>(i);
        if (acc.rows.empty() || row < acc.top || row >= acc.top + static_cast<int>(acc.rows.size()))
          continue;
        const auto& a = acc.rows[static_cast<std::size_t>(row - acc.top)];
        if (a.first > a.second) continue;
        x = std::max(x, a.second + 1 - k.rows[i].first);
      }
      if (x == INT32_MIN) x = 0;
      at.push_back(x);
      for (std::size_t i = 0; i < k.rows.size(); ++i)
        if (k.rows[i].first <= k.rows[i].second)
          acc.add(k.top + static_cast<int>(i), k.rows[i].first + x, k.rows[i].second + x);
      // Siblings keep their order in their own row.
      least = x + static_cast<int>(members_[c].size());
      contour_[c] = Contour{};
    }
    return at;
  }

  void lay_out(std::size_t root) {
    contour_.resize(members_.size());
    offset_.resize(members_.size());
    std::vector<std::size_t> order = block(root);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const std::size_t u = *it;
      Contour acc;
      std::vector<int> at = pack(owned_[u], acc);
      const int w = static_cast<int>(members_[u].size());
      int first = 0;
      if (!at.empty()) {
        const int left = at.front(), right = at.back() + static_cast<int>(members_[owned_[u].back()].size()) - 1;
        first = static_cast<int>(std::floor((left + right - (w - 1)) / 2.0));
      }
      Contour own;
      own.add(rank_[u], 0, w - 1);
      for (std::size_t i = 0; i < acc.rows.size(); ++i)
        if (acc.rows[i].first <= acc.rows[i].second)
          own.add(acc.top + static_cast<int>(i), acc.rows[i].first - first, acc.rows[i].second - first);
      for (std::size_t i = 0; i < owned_[u].size(); ++i) offset_[owned_[u][i]] = at[i] - first;
      contour_[u] = std::move(own);
    }
  }

  void place_all() {
    for (std::size_t r : roots_order_) lay_out(r);
    Contour acc;
    std::vector<int> at = pack(roots_order_, acc);
    col.assign(g_.boxes.size(), 0);
    row.assign(g_.boxes.size(), 0);
    std::vector<int> unit_col(members_.size());
    int least = INT32_MAX;
    for (std::size_t i = 0; i < roots_order_.size(); ++i) {
      for (std::size_t u : block(roots_order_[i])) {
        unit_col[u] = u == roots_order_[i] ? at[i] : 0;
      }
      std::vector<std::size_t> b = block(roots_order_[i]);
      for (std::size_t u : b)
        for (std::size_t c : owned_[u]) unit_col[c] = unit_col[u] + offset_[c];
      for (std::size_t u : b) least = std::min(least, unit_col[u]);
    }
    for (std::size_t u = 0; u < members_.size(); ++u)
      for (std::size_t k = 0; k < members_[u].size(); ++k) {
        col[members_[u][k]] = unit_col[u] - least + static_cast<int>(k);
        row[members_[u][k]] = rank_[u];
      }
  }

  std::vector<Contour> contour_;
  std::vector<int> offset_;  // a unit's first column from its parent unit's
};

Rect rect_of(const Vemmo& b) { return {b.kukei[0], b.kukei[1], b.kukei[2], b.kukei[3]}; }

}  // namespace

void arrange(std::vector<RegistryEntry>& objects, ArrangeSheet& sheet) {
  Graph g = read_graph(objects);
  if (g.boxes.empty()) return;
  Layout lay(g);
  lay.run();

  std::unordered_map<Absid, std::array<double, 2>> moved;
  double right = 0, bottom = 0;
  for (std::size_t i = 0; i < g.boxes.size(); ++i) {
    Vemmo& b = *g.boxes[i];
    const double x = xmargin + lay.col[i] * xttl, y = ymargin + lay.row[i] * yttl;
    const double w = b.kukei[2] - b.kukei[0], h = b.kukei[3] - b.kukei[1];
    moved[b.absid] = {x - b.kukei[0], y - b.kukei[1]};
    b.kukei = {x, y, x + w, y + h};
    right = std::max(right, x + w);
    bottom = std::max(bottom, y + h);
  }
  for (auto& e : objects) {
    auto* m = dynamic_cast<MemoText*>(e.obj.get());
    if (!m || !m->boxid || m->coords.size() < 2) continue;
    auto it = moved.find(*m->boxid);
    if (it == moved.end()) continue;
    m->coords[0] += it->second[0];
    m->coords[1] += it->second[1];
  }
  // The sheet keeps its size unless the drawing needs more, rounded up to hundreds.
  auto up100 = [](double v) { return std::ceil(v / 100) * 100; };
  sheet.xmax = std::min(DocumentLimits::max_sheet, std::max(sheet.xmax, up100(right + xmargin)));
  sheet.ymax = std::min(DocumentLimits::max_sheet, std::max(sheet.ymax, up100(bottom + ymargin)));

  // Lines anew, marriages first: the hung lines start from their new connection points.
  for (const auto& m : g.marriages) {
    m.line->linecoords =
        calclinecoords("fuhu", LineTarget::box(g.boxes[m.a]->absid, rect_of(*g.boxes[m.a])),
                       LineTarget::box(g.boxes[m.b]->absid, rect_of(*g.boxes[m.b])));
  }
  for (const auto& h : g.hung) {
    const Vemmo& c = *g.boxes[h.child];
    if (h.marriage) {
      const Setsuzoku& ml = *g.marriages[*h.marriage].line;
      h.line->linecoords =
          calclinecoords("oyako", LineTarget::line(ml.absid, get_fuhuline_cpoint(ml.linecoords)),
                         LineTarget::box(c.absid, rect_of(c)));
    } else {
      const Vemmo& p = *g.boxes[*h.parent];
      // The editor takes the first end of a line between boxes as the parent.
      h.line->frtoids = {p.absid, c.absid};
      h.line->linecoords = calclinecoords("oyako", LineTarget::box(p.absid, rect_of(p)),
                                          LineTarget::box(c.absid, rect_of(c)));
    }
  }
}

LayoutFigures measure_layout(const std::vector<RegistryEntry>& objects) {
  LayoutFigures f;
  struct Seg {
    double x0, y0, x1, y1;
    Absid line;
  };
  std::vector<Seg> segs;
  std::vector<std::pair<Rect, Absid>> boxes;
  std::map<Absid, std::vector<Absid>> ends;
  std::set<std::pair<int, int>> cells;
  int maxc = -1, maxr = -1;
  for (const auto& e : objects) {
    if (const auto* b = dynamic_cast<const Vemmo*>(e.obj.get()); b && b->kukei.size() == 4) {
      boxes.push_back({rect_of(*b), b->absid});
      const int c = static_cast<int>(std::lround((b->kukei[0] - xmargin) / xttl));
      const int r = static_cast<int>(std::lround((b->kukei[1] - ymargin) / yttl));
      if (!cells.insert({c, r}).second) ++f.shared_cells;
      maxc = std::max(maxc, c);
      maxr = std::max(maxr, r);
    } else if (const auto* l = dynamic_cast<const Setsuzoku*>(e.obj.get())) {
      ends[l->absid] = l->frtoids;
      const auto& p = l->linecoords;
      for (std::size_t i = 0; i + 3 < p.size(); i += 2)
        segs.push_back({p[i], p[i + 1], p[i + 2], p[i + 3], l->absid});
    }
  }
  f.columns = maxc + 1;
  f.rows = maxr + 1;
  // Two segments cross when one runs through the inside of the other; lines that meet at a
  // shared end (a couple's line and the lines hung from it) do not cross.
  auto strictly = [](double a, double lo, double hi) {
    return a > std::min(lo, hi) && a < std::max(lo, hi);
  };
  std::vector<const Seg*> hs, vs;
  for (const auto& s : segs) {
    if (s.y0 == s.y1 && s.x0 != s.x1) hs.push_back(&s);
    if (s.x0 == s.x1 && s.y0 != s.y1) vs.push_back(&s);
  }
  std::sort(hs.begin(), hs.end(), [](const Seg* a, const Seg* b) { return a->y0 < b->y0; });
  for (const Seg* v : vs) {
    const double lo = std::min(v->y0, v->y1), hi = std::max(v->y0, v->y1);
    auto it = std::upper_bound(hs.begin(), hs.end(), lo,
                               [](double y, const Seg* s) { return y < s->y0; });
    for (; it != hs.end() && (*it)->y0 < hi; ++it) {
      const Seg* h = *it;
      if (h->line != v->line && strictly(v->x0, h->x0, h->x1)) ++f.crossings;
    }
  }
  // A segment through the inside of a box it does not end at.
  for (const auto& s : segs) {
    const auto& own = ends[s.line];
    for (const auto& [r, aid] : boxes) {
      if (std::find(own.begin(), own.end(), aid) != own.end()) continue;
      const bool inside_x = std::max(s.x0, s.x1) > r[0] && std::min(s.x0, s.x1) < r[2];
      const bool inside_y = std::max(s.y0, s.y1) > r[1] && std::min(s.y0, s.y1) < r[3];
      if (inside_x && inside_y) ++f.lines_through_boxes;
    }
  }
  return f;
}

}  // namespace vemmo
