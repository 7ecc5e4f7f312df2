// Grid lines: drawing, deletion, and the row/column commands offered through them.
#include "sheet/grid.h"

#include "app/editor.h"

namespace vemmo {

namespace {
const tk::Obj& dash() {
  // Tk draws 3 pixels, then leaves a gap of 5; the list is built once and shared by every grid
  // line.
  static const tk::Obj d(std::vector<int>{3, 5});
  return d;
}
}  // namespace

Grid::Grid(Editor& ed) : ed_(ed) {
  // One command each for all interactive lines; the binding passes the item id.
  press_cmd_ = ed_.tk.command(
      [this](const tk::CallArgs& a) {
        // Ids no longer in lines_, such as those of deleted lines, are ignored.
        auto it = lines_.find(a.integer(0));
        if (it != lines_.end()) rc_ins_rmv(it->second);
      },
      "grid_press");
  release_cmd_ = ed_.tk.command(
      [this](const tk::CallArgs& a) {
        auto it = lines_.find(a.integer(0));
        // %X and %Y are screen coordinates, which the popup menu needs.
        if (it != lines_.end()) gridlineclick(it->second, a.integer(1), a.integer(2));
      },
      "grid_release");
}

Grid::~Grid() {
  ed_.tk.delete_command(press_cmd_);
  ed_.tk.delete_command(release_cmd_);
}

void Grid::plain_line(double x0, double y0, double x1, double y1) {
  plain_.insert(ed_.canvas->create_line(
      {x0, y0, x1, y1}, {"-dash", dash(), "-fill", "dark gray", "-tags", "gridline"}));
}

void Grid::mkgridline(ULGridline& g) {
  // A row line spans the sheet's full width at y = coord; a column line spans its full height at x
  // = coord.
  tk::Coords c = g.type == "upper" ? tk::Coords{0, g.coord, ed_.doc.xmax, g.coord}
                                   : tk::Coords{g.coord, 0, g.coord, ed_.doc.ymax};
  g.gid = ed_.canvas->create_line(
      c, {"-dash", dash(), "-fill", "dark gray", "-activewidth", 3, "-activefill", "dark blue",
          "-tags", tk::Obj{"gridline", "upleft", g.type}});
  std::string id = std::to_string(g.gid);
  // The item id is written into each binding, so one shared command can tell the lines apart.
  ed_.canvas->tag_bind(g.gid, "<ButtonRelease-1>", release_cmd_ + " " + id + " %X %Y");
  ed_.canvas->tag_bind(g.gid, "<Button-1>", press_cmd_ + " " + id);
}

void Grid::gridlines() {
  const double xmax = ed_.doc.xmax, ymax = ed_.doc.ymax;
  auto make = [this](const char* type, double coord) {
    ULGridline g{type, coord, 0};
    mkgridline(g);
    lines_[g.gid] = g;
  };
  // Each cell row gets an interactive line at its top edge and a plain line at its bottom edge.
  // For example, with ymargin 10, ysize 30 and yspace 5, the row lines fall at 10, 45, 80 and the
  // plain lines at 40, 75, and drawing stops at ymax.
  for (double y = ymargin;;) {
    if (y >= ymax) break;
    make("upper", y);
    y += ysize;
    if (y >= ymax) break;
    plain_line(0, y, xmax, y);
    y += yspace;
  }
  for (double x = xmargin;;) {
    if (x >= xmax) break;
    make("left", x);
    x += xsize;
    if (x >= xmax) break;
    plain_line(x, 0, x, ymax);
    x += xspace;
  }
}

void Grid::del_gridlines() {
  // Both kinds of line carry the "gridline" tag, so one removal clears them all.
  ed_.canvas->remove("gridline");
  lines_.clear();
  plain_.clear();
}

void Grid::rc_ins_rmv(const ULGridline& g) {
  std::string mode = ed_.mode();
  // A press acts only in the insert and delete modes.
  if (mode != "RcIns" && mode != "RcRmv") return;
  ed_.rc_coord = g.coord;
  const std::string kind = g.type == "upper" ? "row" : "column";
  // The command name is built from the mode and the kind, for example "onercins_row"; a name not
  // in the table does nothing.
  if (auto* c = ed_.ops.find((mode == "RcIns" ? "onercins_" : "onercrmv_") + kind)) (*c)();
}

void Grid::gridlineclick(const ULGridline& g, long x_root, long y_root) {
  // The popup opens only in normal mode.
  if (ed_.mode() != "Nor") return;
  ed_.rc_coord = g.coord;
  ed_.post_popup(g.type == "upper" ? Editor::onerow_pop_menu : Editor::onecolumn_pop_menu, x_root,
                 y_root);
}

}  // namespace vemmo
