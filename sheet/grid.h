// The dashed cell grid of the sheet and its interactive row and column lines.
#pragma once

#include <map>
#include <string>
#include <unordered_set>

namespace vemmo {

class Editor;

// An interactive grid line: the top edge of a cell row ("upper") or the left edge of a cell
// column ("left"). It lives exactly as long as its canvas item.
struct ULGridline {
  std::string type;
  double coord = 0;
  long gid = 0;
};

class Grid {
 public:
  explicit Grid(Editor& ed);
  ~Grid();

  // Draws the whole grid for the current sheet size: row lines first, then column lines.
  void gridlines();
  // Deletes every grid item, which ends the interactive line objects too.
  void del_gridlines();

  const std::map<long, ULGridline>& interactive() const { return lines_; }
  // Whether the canvas item is one of the grid's lines.
  bool is_grid_item(long id) const { return lines_.contains(id) || plain_.contains(id); }

 private:
  void mkgridline(ULGridline& g);
  void plain_line(double x0, double y0, double x1, double y1);
  void rc_ins_rmv(const ULGridline& g);
  void gridlineclick(const ULGridline& g, long x_root, long y_root);

  Editor& ed_;
  std::map<long, ULGridline> lines_;
  std::unordered_set<long> plain_;  // the other grid lines
  std::string press_cmd_;
  std::string release_cmd_;
};

}  // namespace vemmo
