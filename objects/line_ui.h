// Connection lines on the sheet: drawing, picks, segment drag, re-routing, deletion and undo.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/registry.h"
#include "model/value.h"
#include "model/route.h"
#include "model/setsuzoku.h"

namespace vemmo {

class Editor;
struct Vemmo;

class Lines {
 public:
  // Installs the box hooks, the undo reversals of line records, the Escape and menu-bar steps
  // and the line menu's two commands.
  explicit Lines(Editor& ed);
  ~Lines();
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  // The constructor's steps: fields, canvas item, absid, bindings. The caller registers it.
  std::shared_ptr<Setsuzoku> make_line(const std::string& linesyu, const Polyline& coords);

  // Drawing.
  void mkline(Setsuzoku& l);
  void redraw(Setsuzoku& l);
  void line_iconfig(Setsuzoku& l);
  void setcoords(Setsuzoku& l);
  // Colours the line as it shows (a pick, an open style dialog), marks included.
  void set_fill(Setsuzoku& l, const std::string& color);
  // The mark items of the line on a route: moved in place when keep_items and their number
  // fits, otherwise made anew.
  void place_marks(Setsuzoku& l, const Polyline& route, bool keep_items);
  void remove_marks(Setsuzoku& l);
  // The point lists of a line's mark items on a route, read with the routes of its kin: a
  // marriage line's cross keeps clear of the lines hung from it, a double line shares with its
  // siblings only a single line. None for a line without marks.
  std::vector<Polyline> mark_shapes(const Setsuzoku& l, const Polyline& route);
  // The other parent-child lines from the same parent: hung from the same marriage line, or
  // drawn from the same box.
  std::vector<Setsuzoku*> siblings_of(const Setsuzoku& l);
  // Places anew the marks that read this parent-child line's route (its marriage line's cross,
  // its siblings' double lines), after it was drawn, moved or taken away.
  void refresh_kin(const Setsuzoku& l);
  // Makes the mark items of these shapes, above the line's item.
  void make_marks(Setsuzoku& l, const std::vector<Polyline>& shapes, const std::vector<int>& dash);
  // A snapshot with the route brought up to date from the canvas.
  Value snapshot(Setsuzoku& l);

  // Item bindings and their handlers (sheet coordinates).
  void set_tag_bind(Setsuzoku& l);
  void lineclick(Setsuzoku& l, double x, double y);
  void delline(Setsuzoku& l);
  void linepressed(Setsuzoku& l, double x, double y);
  void linedrag(Setsuzoku& l, double x, double y);
  void b1release(Setsuzoku& l);
  void popup(Setsuzoku& l, long x_root, long y_root);

  // Line mode.
  void idcoords(Vemmo& b);  // a box picked as a line end
  void line_cancel();
  void draw_line();
  // Whether one end of a new line is chosen and the other awaited.
  bool pending_one() const;
  std::vector<LineTarget> line_target;  // line ends chosen so far in line mode

  // Style through the dialog; pushes ["CHG", "LINE", ...] when confirmed.
  void line_style(Setsuzoku& l);

  // Re-routing: a box's lines for its current rectangle (["LINE", absid, previous route]
  // entries), and a dragged marriage line's hung lines ([absid, previous route] entries).
  std::vector<Value> withlines(Vemmo& b);
  std::vector<Value> withlines(Setsuzoku& l);

  // Deletes the line with the lines hung from it; their snapshots, this line's last.
  std::vector<Value> delline_sub(Setsuzoku& l);
  std::vector<Value> deleteme(Setsuzoku& l) { return delline_sub(l); }

  // The line menu's commands on cur_insta.
  void linestyle();
  void linedelete();
  // The line menu's check entry: the divorce cross of a marriage line, the double line of a
  // parent-child line, on or off; pushes ["CHG", "LINE", ...].
  void linemark();
  void line_mark(Setsuzoku& l);
  static constexpr const char* kRikonLabel = "離婚の印";
  static constexpr const char* kYoshiLabel = "養子縁組（二重線）";

  std::shared_ptr<Setsuzoku> find(Absid aid);  // the registered line, or null
  // The line whose item, or one of whose mark items, is under the pointer.
  std::shared_ptr<Setsuzoku> current_line();

 private:
  void register_undo();
  void restore_deleted_line(const Value& snap);
  // Sets a line's item and stored route.
  void set_route(Absid aid, const Polyline& coords);
  // Re-routing reads the current rectangles and routes of the objects involved.
  struct SceneBuilder;

  Editor& ed_;
  const void* bound_canvas_ = nullptr;  // the canvas the shared bindings were made on
  std::string press_cmd_, motion_cmd_, release_cmd_, popup_cmd_;
  // The line whose last press in standard mode found a segment: only it may be dragged.
  std::optional<Absid> armed_;
};

}  // namespace vemmo
