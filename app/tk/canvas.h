// The sheet canvas: item creation and the queries the editor makes of it.
#pragma once

#include <string>
#include <vector>

#include "app/tk/interp.h"

namespace vemmo::tk {

using Coords = std::vector<double>;
// Option words and values, e.g. {"-fill", "red", "-width", 2}.
using Options = std::vector<Obj>;

class Canvas {
 public:
  Canvas(Interp& interp, std::string path);
  const std::string& path() const { return path_; }
  Interp& interp() const { return interp_; }

  long create(const char* kind, const Coords& coords, const Options& opts = {});
  long create_line(const Coords& c, const Options& o = {}) { return create("line", c, o); }
  long create_rectangle(const Coords& c, const Options& o = {}) {
    return create("rectangle", c, o);
  }
  long create_text(double x, double y, const Options& o = {}) { return create("text", {x, y}, o); }

  // "tag" arguments are tags or item ids (as text).
  Coords coords(const Obj& tag);
  void set_coords(const Obj& tag, const Coords& c);
  Coords bbox(const Obj& tag);  // empty when nothing matches
  void move(const Obj& tag, double dx, double dy);
  void itemconfigure(const Obj& tag, const Options& opts);
  std::string itemcget(const Obj& tag, const char* option);
  std::vector<std::string> gettags(const Obj& tag);
  void addtag_withtag(const Obj& newtag, const Obj& tag);
  void dtag(const Obj& tag, const Obj& tagtodelete);
  std::string type(const Obj& tag);
  void lower(const Obj& tag);
  void lower(const Obj& tag, const Obj& below);
  void raise(const Obj& tag);
  void raise(const Obj& tag, const Obj& above);
  void remove(const Obj& tag);  // the canvas "delete"

  std::vector<long> find_overlapping(double x0, double y0, double x1, double y1);
  std::vector<long> find_enclosed(double x0, double y0, double x1, double y1);
  std::vector<long> find_closest(double x, double y, double halo = -1);
  std::vector<long> find_withtag(const Obj& tag);
  std::vector<long> find_all();
  // The item just below this one in the stacking order, 0 at the bottom.
  long find_below(const Obj& tag);

  // For commands over many objects whose items are known: "move id dx dy" for each listed
  // item (the canvas finds an id directly, a tag only by a pass over all its items), and the
  // box "bbox id id ..." gives around the listed items (empty when none exists).
  void move_items(const std::vector<long>& ids, double dx, double dy);
  Coords bbox_items(const std::vector<long>& ids);

  void set_scrollregion(double x0, double y0, double x1, double y1);
  double canvasx(double wx);
  double canvasy(double wy);

  // Binds a script of our own command names and % fields to a tag's event.
  void tag_bind(const Obj& tag, const char* event, const std::string& script);

 private:
  const Obj& sub(const char* word);  // subcommand words, built once
  Interp& interp_;
  std::string path_;
  Obj path_obj_;
};

}  // namespace vemmo::tk
