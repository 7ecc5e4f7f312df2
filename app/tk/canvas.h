// The sheet canvas: item creation and the queries the editor makes of it.
//
// Everything asked of it is in sheet coordinates. The view may be zoomed: the items are then
// drawn scaled (their fonts, widths and dashes too), and this wrapper converts each way, so the
// rest of the editor never sees the zoom.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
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

  long create(const char* kind, const Coords& coords, const Options& opts = {}) {
    return create(kind, coords.data(), coords.size(), opts);
  }
  long create_line(const Coords& c, const Options& o = {}) { return create("line", c, o); }
  long create_rectangle(const Coords& c, const Options& o = {}) {
    return create("rectangle", c, o);
  }
  long create_text(double x, double y, const Options& o = {}) {
    const double at[] = {x, y};
    return create("text", at, 2, o);
  }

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

  // Between these, items are queued and made in runs: when the queue is long, when the next
  // other request reaches the canvas, and at the end. Their ids are handed out at once. For
  // drawing a whole document.
  void begin_batch();
  void end_batch();  // makes what is queued

  // --- the view's zoom ---
  double zoom() const { return zoom_; }
  // Redraws every item at the new scale; the sheet point at window position (wx, wy) stays
  // there (the window's top-left corner when not given).
  void set_zoom(double z);
  void set_zoom(double z, double wx, double wy);
  // The window position of a sheet point, in pixels from the canvas window's corner.
  std::pair<double, double> window_point(double x, double y);
  // Scrolls so that the sheet point stands at the window position, as far as the sheet allows.
  void scroll_to(double x, double y, double wx, double wy);

 private:
  const Obj& sub(const char* word);  // subcommand words, built once
  long create(const char* kind, const double* coords, std::size_t n, const Options& opts);
  long queue(const char* kind, const double* coords, std::size_t n, const Options& opts);
  // Gives put() each word of "path create kind coords... options...".
  template <class Put>
  void creation_words(const char* kind, const double* coords, std::size_t n, const Options& opts,
                      Put&& put);
  void flush();  // makes the queued items
  // Every request of the wrapper goes through these: what is queued is made first.
  Obj call(const Args& words);
  Obj call(std::initializer_list<Obj> words);
  Obj call(Tcl_Obj* const* objv, int objc);
  Obj try_call(Tcl_Obj* const* objv, int objc);
  // One shared word per coordinate value: Tk keeps its parsed distance on the word, so a
  // document's many items at the same few places parse each place once.
  Tcl_Obj* coordinate(double v);  // held by the cache
  void room_for_coordinates(std::size_t n);
  bool zoomed() const { return zoom_ != 1.0; }
  // What an item is in sheet units while zoomed: its coordinates, and its options that scale.
  struct Drawn {
    Coords at;
    Options looks;
  };
  std::vector<long> ids_of(const Obj& tag);
  Coords scaled(const Coords& c) const;
  Options scaled(const Options& opts);  // the options, with the ones that scale scaled
  void remember_looks(Drawn& d, const Options& opts);
  void read_drawn();  // at 100%, what every item is
  // Texts made at 100% with a font, by id in the order made: the zoom reads no font back from
  // Tk for them. Like the zoom's own bookkeeping, it counts on fonts changing only through this
  // wrapper; a font set on anything but one item forgets them all.
  void note_font(long id, const char* kind, const Options& opts);
  Obj* made_font(long id);
  void font_changed(const Obj& tag, const Options& opts);
  std::vector<std::pair<long, Obj>> made_fonts_;
  void apply_region();
  std::unordered_map<long, Drawn> drawn_;  // kept only while zoomed
  std::unordered_map<std::string, Obj> fonts_;  // scaled fonts, by the font they scale
  std::unordered_map<Tcl_Obj*, std::pair<Obj, Obj>> font_words_;  // a font word, its scaled
  std::unordered_map<double, Obj> coordinates_;
  struct Queued {
    std::size_t first;  // in queued_words_
    std::size_t count;
  };
  int batch_depth_ = 0;
  long next_id_ = 0;  // the id the next queued item gets; 0 when not yet known
  long made_up_to_ = 0;  // one past the last item the last run made
  std::vector<Queued> queued_;
  std::vector<Tcl_Obj*> queued_words_;  // each holds a reference
  Coords region_;                          // the scroll region in sheet units, once zoomed
  double zoom_ = 1.0;
  Interp& interp_;
  std::string path_;
  Obj path_obj_;
};

// Queues the items made while it lives (see Canvas::begin_batch); finish() makes them.
class Batch {
 public:
  explicit Batch(Canvas& c) : canvas_(c) { canvas_.begin_batch(); }
  void finish() {
    if (done_) return;
    done_ = true;
    canvas_.end_batch();
  }
  ~Batch() {
    try {
      finish();
    } catch (...) {
      // Left early by an error: whoever handles it redraws the sheet.
    }
  }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  Canvas& canvas_;
  bool done_ = false;
};

// For as long as it lives, the canvas draws at 100%: what reads the items themselves (the
// exports) sees sheet units. The zoom and the view come back at its end.
class ActualSize {
 public:
  explicit ActualSize(Canvas& c) : canvas_(c), zoom_(c.zoom()) { canvas_.set_zoom(1.0); }
  ~ActualSize() {
    try {
      canvas_.set_zoom(zoom_);
    } catch (...) {
      // The window is going away: there is no view to restore.
    }
  }
  ActualSize(const ActualSize&) = delete;
  ActualSize& operator=(const ActualSize&) = delete;

 private:
  Canvas& canvas_;
  double zoom_;
};

}  // namespace vemmo::tk
