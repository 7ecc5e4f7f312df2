// The sheet canvas wrapper.
#include "app/tk/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace vemmo::tk {

namespace {

// How an option's value follows the zoom: it is left alone, multiplied as a length, has its font
// size rescaled, or has each dash length rescaled.
enum class Scaling { kNone, kLength, kFont, kDash };

Scaling scaling_of(const char* o) {
  // A word that does not start with '-' is a value, not an option name, so it is rejected before
  // any string comparison.
  if (o[0] != '-') return Scaling::kNone;
  for (const char* w : {"-width", "-activewidth", "-disabledwidth", "-dashoffset"})
    if (std::strcmp(o, w) == 0) return Scaling::kLength;
  if (std::strcmp(o, "-font") == 0) return Scaling::kFont;
  for (const char* w : {"-dash", "-activedash", "-disableddash"})
    if (std::strcmp(o, w) == 0) return Scaling::kDash;
  return Scaling::kNone;
}

Scaling scaling_of(Tcl_Obj* option) {
  return scaling_of(Tcl_GetString(option));
}

// Only the option names at even positions are checked, and an unpaired trailing word is ignored.
// For example, {-fill red -width 2} gives true because of -width.
bool has_scaling(const Options& opts) {
  for (std::size_t i = 0; i + 1 < opts.size(); i += 2)
    if (scaling_of(opts[i].get()) != Scaling::kNone) return true;
  return false;
}

// Tk wants whole font sizes; the sign tells points from pixels and stays.
Obj scaled_font(const Obj& font, double z) {
  int n = 0;
  Tcl_Obj** words = nullptr;
  int size = 0;
  // A font given as a list has its size as the second word, as in {Helvetica 12 bold}. A one-word
  // font, a non-integer size or size 0 leaves the font unchanged.
  if (Tcl_ListObjGetElements(nullptr, font.get(), &n, &words) != TCL_OK || n < 2 ||
      Tcl_GetIntFromObj(nullptr, words[1], &size) != TCL_OK || size == 0)
    return font;  // a named font or an unusual form: drawn as it is
  // Size -12 at zoom 1.5 gives 18, kept negative as -18 pixels. Size 3 at zoom 0.1 rounds to 0 and
  // is raised to 1.
  long scaled = std::max(1L, std::lround(std::abs(size) * z));
  std::vector<Obj> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.emplace_back(words[i]);
  out[1] = Obj(size < 0 ? -scaled : scaled);
  return Obj(out);
}

Obj scaled_dash(const Obj& dash, double z) {
  int n = 0;
  Tcl_Obj** words = nullptr;
  if (Tcl_ListObjGetElements(nullptr, dash.get(), &n, &words) != TCL_OK || n == 0) return dash;
  std::vector<int> out;
  for (int i = 0; i < n; ++i) {
    double d = 0;
    // The forms of dots and dashes ("-", ".") already follow the width.
    if (Tcl_GetDoubleFromObj(nullptr, words[i], &d) != TCL_OK) return dash;
    // Each length is rounded and clamped to 1..255. {4 2} at zoom 0.2 gives 0.8→1 and 0.4→0→1, so
    // the result is {1 1}.
    out.push_back(static_cast<int>(std::clamp(std::lround(d * z), 1L, 255L)));
  }
  return Obj(out);
}

Obj scaled_length(const Obj& length, double z) {
  double d = 0;
  // A value that Tcl cannot read as a plain number, such as one with a unit suffix, is passed
  // through unscaled.
  if (Tcl_GetDoubleFromObj(nullptr, length.get(), &d) != TCL_OK) return length;
  return Obj(d * z);
}

}  // namespace

Canvas::Canvas(Interp& interp, std::string path)
    : interp_(interp), path_(std::move(path)), path_obj_(path_) {}

const Obj& Canvas::sub(const char* word) {
  return lit(word);
}

long Canvas::create(const char* kind, const double* coords, std::size_t n, const Options& opts) {
  // When zoomed, the item is made at once, never queued, with scaled words. Its sheet coordinates
  // and scaling options are kept under its id, so later reads get them back without rounding.
  if (zoomed()) {
    const Coords at(coords, coords + n);
    Args words{path_obj_, sub("create"), sub(kind), Obj(scaled(at))};
    Options o = scaled(opts);
    words.insert(words.end(), o.begin(), o.end());
    long id = interp_.to_long(call(words));
    Drawn& d = drawn_[id];
    d.at = at;
    remember_looks(d, opts);
    return id;
  }
  // Inside a batch at 100%, the creation waits in the queue and an id is predicted for it.
  if (batch_depth_ > 0) return queue(kind, coords, n, opts);
  // The coordinate cache may only be emptied here, before creation_words borrows pointers into it
  // for this call.
  room_for_coordinates(n);
  // A document draws tens of thousands of items: the words go to Tcl as they stand, uncopied,
  // from the stack when they are few.
  constexpr std::size_t kFew = 32;
  Tcl_Obj* few[kFew];
  std::vector<Tcl_Obj*> many;
  // The word count is path, "create", kind, the coordinates and the options. A line with 4
  // coordinates and 2 option pairs gives 3+4+4 = 11 words, which fits on the stack.
  const std::size_t count = 3 + n + opts.size();
  Tcl_Obj** words = few;
  if (count > kFew) {
    many.resize(count);
    words = many.data();
  }
  std::size_t w = 0;
  creation_words(kind, coords, n, opts, [&](Tcl_Obj* o) { words[w++] = o; });
  const long id = interp_.to_long(call(words, static_cast<int>(count)));
  // Text fonts are recorded so that read_drawn need not ask Tk for them.
  note_font(id, kind, opts);
  return id;
}

template <class Put>
void Canvas::creation_words(const char* kind, const double* coords, std::size_t n,
                            const Options& opts, Put&& put) {
  // The words are borrowed pointers, not new references. create uses them at once; queue adds a
  // reference to each because they wait.
  put(path_obj_.get());
  put(sub("create").get());
  put(sub(kind).get());
  for (std::size_t i = 0; i < n; ++i) put(coordinate(coords[i]));
  for (const Obj& o : opts) put(o.get());
}

long Canvas::queue(const char* kind, const double* coords, std::size_t n, const Options& opts) {
  // A next_id_ of 0 means no prediction yet, so the first queued item of a batch probes Tk.
  if (next_id_ == 0) {
    // The number the canvas gives its next item: one past a probe item's.
    const double at[] = {0, 0, 0, 0};
    // The depth is set to 0 so the probe goes straight to Tk instead of back into queue. The depth
    // is restored afterwards.
    const int depth = std::exchange(batch_depth_, 0);
    const long probe = create("line", at, 4, {});
    remove(probe);
    batch_depth_ = depth;
    // If the probe gets id 57, it is deleted and the first queued item is predicted to be 58.
    next_id_ = probe + 1;
  }
  // The queue stays small: a few thousand items a run keep Tk's code in the caches as well.
  constexpr std::size_t kRun = 4096;
  // At 4096 queued items the queue is flushed. flush zeroes next_id_, and made_up_to_ continues
  // the numbering without a new probe.
  if (queued_.size() >= kRun) {
    flush();
    next_id_ = made_up_to_;
  }
  room_for_coordinates(n);
  queued_.push_back(Queued{queued_words_.size(), 3 + n + opts.size()});
  creation_words(kind, coords, n, opts, [this](Tcl_Obj* o) {
    // The reference taken here is dropped by flush's Release, whether or not the creations
    // succeed.
    Tcl_IncrRefCount(o);
    queued_words_.push_back(o);
  });
  // The font is recorded under the predicted id, which becomes the item's real id once flushed.
  note_font(next_id_, kind, opts);
  return next_id_++;
}

void Canvas::note_font(long id, const char* kind, const Options& opts) {
  // The first-letter test rejects most kinds before the full comparison.
  if (kind[0] != 't' || std::strcmp(kind, "text") != 0) return;
  // The option is matched by address against the shared literal first, and by its text only for
  // other objects.
  static Tcl_Obj* const font = lit("-font").get();
  for (std::size_t i = 0; i + 1 < opts.size(); i += 2)
    if (Tcl_Obj* o = opts[i].get(); o == font || std::strcmp(Tcl_GetString(o), "-font") == 0) {
      // Bounded: past this, the zoom reads the fonts back from Tk and starts the list again.
      constexpr std::size_t kMost = 1 << 18;
      // The cap is 1<<18 = 262144 entries. The list is dropped as a whole rather than trimmed.
      if (made_fonts_.size() >= kMost) made_fonts_.clear();
      // Ids are appended as they are handed out, in increasing order, which made_font's binary
      // search depends on.
      made_fonts_.emplace_back(id, opts[i + 1]);
      return;
    }
}

Obj* Canvas::made_font(long id) {
  // This is a binary search by id over a list kept in ascending id order.
  auto it = std::lower_bound(made_fonts_.begin(), made_fonts_.end(), id,
                             [](const auto& e, long i) { return e.first < i; });
  return it != made_fonts_.end() && it->first == id ? &it->second : nullptr;
}

void Canvas::font_changed(const Obj& tag, const Options& opts) {
  for (std::size_t i = 0; i + 1 < opts.size(); i += 2) {
    if (scaling_of(opts[i].get()) != Scaling::kFont) continue;
    long id = 0;
    // A numeric tag updates that single item's entry, if one exists. Any other tag may name many
    // items, so the whole list is dropped rather than resolved.
    if (Tcl_GetLongFromObj(nullptr, tag.get(), &id) == TCL_OK) {
      if (Obj* f = made_font(id)) *f = opts[i + 1];
    } else {
      made_fonts_.clear();
    }
  }
}

void Canvas::flush() {
  if (queued_.empty()) return;
  // The first queued item's id is expected here. next_id_ 105 with 5 items queued means Tk must
  // return 100 through 104.
  long expected = next_id_ - static_cast<long>(queued_.size());
  // The prediction is cleared, so the next batch probes again or queue restarts it from
  // made_up_to_.
  next_id_ = 0;
  // The queues keep their room for the next batch.
  struct Release {
    Canvas& c;
    ~Release() {
      for (Tcl_Obj* o : c.queued_words_) Tcl_DecrRefCount(o);
      c.queued_words_.clear();
      c.queued_.clear();
    }
  } release{*this};
  // One tight run of creations: Tk's own code stays in the processor's caches.
  try {
    for (const Queued& q : queued_) {
      const long id = interp_.to_long(
          interp_.call_in_frame(queued_words_.data() + q.first, static_cast<int>(q.count)));
      // Tk numbers its items in the order it makes them; the ids handed out counted on it.
      if (id != expected++) throw std::logic_error("the canvas numbered an item out of order");
    }
  } catch (...) {
    made_fonts_.clear();  // the ids of items not made go to the next ones
    throw;
  }
  // This is one past the last item made, the id the next creation will get.
  made_up_to_ = expected;
}

// Every call flushes first, so queued items exist in Tk before any command that could name them by
// their predicted ids.
Obj Canvas::call(const Args& words) {
  flush();
  return interp_.call(words);
}

Obj Canvas::call(std::initializer_list<Obj> words) {
  flush();
  return interp_.call(words);
}

Obj Canvas::call(Tcl_Obj* const* objv, int objc) {
  flush();
  return interp_.call(objv, objc);
}

Obj Canvas::try_call(Tcl_Obj* const* objv, int objc) {
  flush();
  return interp_.try_call(objv, objc);
}

// Batches nest. Only the outermost end_batch flushes, and an end_batch with no open batch does
// nothing.
void Canvas::begin_batch() {
  ++batch_depth_;
}

void Canvas::end_batch() {
  if (batch_depth_ > 0 && --batch_depth_ == 0) flush();
}

void Canvas::room_for_coordinates(std::size_t n) {
  // Bounded: a sheet has few distinct places, but nothing else limits them. Emptied before
  // the words of a call are taken, never while they are.
  if (coordinates_.size() + n > 1 << 16) coordinates_.clear();
}

Tcl_Obj* Canvas::coordinate(double v) {
  // Each distinct coordinate value gets one Tcl object, shared by every creation that uses it.
  auto it = coordinates_.find(v);
  if (it != coordinates_.end()) return it->second.get();
  return coordinates_.emplace(v, Obj(v)).first->second.get();
}

Coords Canvas::coords(const Obj& tag) {
  // When zoomed, the first matching item's kept sheet coordinates are returned. An item not kept
  // is read from Tk and divided by the zoom, so 300 at zoom 1.5 becomes 200.
  if (zoomed()) {
    auto ids = ids_of(tag);
    if (!ids.empty()) {
      if (auto it = drawn_.find(ids.front()); it != drawn_.end()) return it->second.at;
      Coords c = interp_.to_doubles(call({path_obj_, sub("coords"), ids.front()}));
      for (double& v : c) v /= zoom_;
      return c;
    }
  }
  return interp_.to_doubles(call({path_obj_, sub("coords"), tag}));
}

void Canvas::set_coords(const Obj& tag, const Coords& c) {
  if (zoomed()) {
    auto ids = ids_of(tag);
    if (ids.empty()) return;
    // When zoomed, only the first item matching the tag gets the new coordinates.
    drawn_[ids.front()].at = c;
    call({path_obj_, sub("coords"), ids.front(), Obj(scaled(c))});
    return;
  }
  call({path_obj_, sub("coords"), tag, Obj(c)});
}

Coords Canvas::bbox(const Obj& tag) {
  Coords b = interp_.to_doubles(call({path_obj_, sub("bbox"), tag}));
  // The box comes from Tk in canvas pixels and is divided back to sheet units; at 100% it is
  // unchanged.
  for (double& v : b) v /= zoom_;
  return b;
}

// Kept coordinates move in sheet units while Tk moves by scaled pixels, so dx 10 at zoom 2 moves
// the item 20 pixels.
void Canvas::move(const Obj& tag, double dx, double dy) {
  if (zoomed()) {
    for (long id : ids_of(tag)) {
      auto it = drawn_.find(id);
      if (it == drawn_.end()) continue;
      auto& at = it->second.at;
      for (std::size_t i = 0; i + 1 < at.size(); i += 2) {
        at[i] += dx;
        at[i + 1] += dy;
      }
    }
    call({path_obj_, sub("move"), tag, dx * zoom_, dy * zoom_});
    return;
  }
  call({path_obj_, sub("move"), tag, dx, dy});
}

void Canvas::itemconfigure(const Obj& tag, const Options& opts) {
  // Font tracking sees the unscaled options before they are scaled.
  font_changed(tag, opts);
  Args words{path_obj_, sub("itemconfigure"), tag};
  // Kept looks are updated and values scaled only when zoomed and some option scales. Otherwise
  // the options pass to Tk as given.
  if (zoomed() && has_scaling(opts)) {
    for (long id : ids_of(tag))
      if (auto it = drawn_.find(id); it != drawn_.end()) remember_looks(it->second, opts);
    Options o = scaled(opts);
    words.insert(words.end(), o.begin(), o.end());
  } else {
    words.insert(words.end(), opts.begin(), opts.end());
  }
  call(words);
}

std::string Canvas::itemcget(const Obj& tag, const char* option) {
  // A scaling option reads back its kept unscaled value: -width 2 set at zoom 1.5 reads "2", not
  // Tk's 3.0. Without a kept value, Tk's value is returned.
  if (zoomed() && scaling_of(option) != Scaling::kNone) {
    auto ids = ids_of(tag);
    if (!ids.empty())
      if (auto it = drawn_.find(ids.front()); it != drawn_.end()) {
        const Options& looks = it->second.looks;
        for (std::size_t i = 0; i + 1 < looks.size(); i += 2)
          if (std::strcmp(Tcl_GetString(looks[i].get()), option) == 0) return looks[i + 1].str();
      }
  }
  return call({path_obj_, sub("itemcget"), tag, option}).str();
}

std::vector<std::string> Canvas::gettags(const Obj& tag) {
  return interp_.to_strings(call({path_obj_, sub("gettags"), tag}));
}

void Canvas::addtag_withtag(const Obj& newtag, const Obj& tag) {
  call({path_obj_, sub("addtag"), newtag, sub("withtag"), tag});
}

void Canvas::dtag(const Obj& tag, const Obj& tagtodelete) {
  call({path_obj_, sub("dtag"), tag, tagtodelete});
}

std::string Canvas::type(const Obj& tag) {
  return call({path_obj_, sub("type"), tag}).str();
}

void Canvas::lower(const Obj& tag) {
  call({path_obj_, sub("lower"), tag});
}
void Canvas::lower(const Obj& tag, const Obj& below) {
  call({path_obj_, sub("lower"), tag, below});
}
void Canvas::raise(const Obj& tag, const Obj& above) {
  call({path_obj_, sub("raise"), tag, above});
}
// Returns 0 when no item lies below.
long Canvas::find_below(const Obj& tag) {
  auto ids = interp_.to_longs(call({path_obj_, sub("find"), "below", tag}));
  return ids.empty() ? 0 : ids.front();
}
void Canvas::raise(const Obj& tag) {
  call({path_obj_, sub("raise"), tag});
}
void Canvas::remove(const Obj& tag) {
  // Deleted items are forgotten in the zoom memory first.
  if (zoomed())
    for (long id : ids_of(tag)) drawn_.erase(id);
  // Only deleting "all" clears the font list; other deletions leave their entries in place.
  if (std::strcmp(Tcl_GetString(tag.get()), "all") == 0) made_fonts_.clear();
  call({path_obj_, sub("delete"), tag});
}

std::vector<long> Canvas::find_overlapping(double x0, double y0, double x1, double y1) {
  // The rectangle is given in sheet units and scaled to canvas pixels for Tk.
  const double z = zoom_;
  return interp_.to_longs(
      call({path_obj_, sub("find"), sub("overlapping"), x0 * z, y0 * z, x1 * z, y1 * z}));
}

std::vector<long> Canvas::find_enclosed(double x0, double y0, double x1, double y1) {
  const double z = zoom_;
  return interp_.to_longs(
      call({path_obj_, sub("find"), sub("enclosed"), x0 * z, y0 * z, x1 * z, y1 * z}));
}

std::vector<long> Canvas::find_closest(double x, double y, double halo) {
  x *= zoom_;
  y *= zoom_;
  // A negative halo means none, and Tk is called without it. A positive halo is scaled, and zero
  // is passed as it is.
  if (halo > 0) halo *= zoom_;
  if (halo < 0)
    return interp_.to_longs(call({path_obj_, sub("find"), sub("closest"), x, y}));
  return interp_.to_longs(call({path_obj_, sub("find"), sub("closest"), x, y, halo}));
}

std::vector<long> Canvas::find_withtag(const Obj& tag) {
  return interp_.to_longs(call({path_obj_, sub("find"), sub("withtag"), tag}));
}

std::vector<long> Canvas::find_all() {
  return interp_.to_longs(call({path_obj_, sub("find"), sub("all")}));
}

void Canvas::move_items(const std::vector<long>& ids, double dx, double dy) {
  if (ids.empty()) return;
  // The words are made once; only the id changes from call to call.
  Args words{path_obj_, sub("move"), Obj(), Obj(dx * zoom_), Obj(dy * zoom_)};
  for (long id : ids) {
    words[2] = Obj(id);
    call(words);
    // Kept coordinates exist only while zoomed; at 100% Tk alone holds them.
    if (!zoomed()) continue;
    if (auto it = drawn_.find(id); it != drawn_.end()) {
      auto& at = it->second.at;
      for (std::size_t i = 0; i + 1 < at.size(); i += 2) {
        at[i] += dx;
        at[i + 1] += dy;
      }
    }
  }
}

Coords Canvas::bbox_items(const std::vector<long>& ids) {
  // An empty list returns an empty box without calling Tk.
  if (ids.empty()) return {};
  Args words{path_obj_, sub("bbox")};
  for (long id : ids) words.emplace_back(id);
  Coords b = interp_.to_doubles(call(words));
  for (double& v : b) v /= zoom_;
  return b;
}

void Canvas::set_scrollregion(double x0, double y0, double x1, double y1) {
  // The region is kept in sheet units so that each zoom change can reapply it scaled.
  region_ = {x0, y0, x1, y1};
  apply_region();
}

void Canvas::apply_region() {
  call({path_obj_, sub("configure"), "-scrollregion", Obj(scaled(region_))});
}

// Tk's canvas pixel is divided by the zoom to give sheet units.
double Canvas::canvasx(double wx) {
  return interp_.to_double(call({path_obj_, sub("canvasx"), wx})) / zoom_;
}

double Canvas::canvasy(double wy) {
  return interp_.to_double(call({path_obj_, sub("canvasy"), wy})) / zoom_;
}

std::vector<long> Canvas::ids_of(const Obj& tag) {
  long id = 0;
  const char* t = Tcl_GetString(tag.get());
  // A tag that starts with a digit and parses as an integer is taken as an item id without asking
  // Tk. Any other tag is resolved with find withtag.
  if (t[0] >= '0' && t[0] <= '9' && Tcl_GetLongFromObj(nullptr, tag.get(), &id) == TCL_OK)
    return {id};
  return find_withtag(tag);
}

Coords Canvas::scaled(const Coords& c) const {
  Coords out(c);
  for (double& v : out) v *= zoom_;
  return out;
}

Options Canvas::scaled(const Options& opts) {
  Options out(opts);
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    switch (scaling_of(out[i].get())) {
      case Scaling::kNone:
        break;
      case Scaling::kLength:
        out[i + 1] = scaled_length(out[i + 1], zoom_);
        break;
      case Scaling::kDash:
        out[i + 1] = scaled_dash(out[i + 1], zoom_);
        break;
      case Scaling::kFont: {
        // One object per font, so that Tk finds the font once. Most texts share their font's
        // very word, found by its address; the word is held, so the address stays its own.
        Tcl_Obj* word = out[i + 1].get();
        // The cache is keyed by object address. It is cleared with fonts_ whenever the zoom
        // changes, because the scaled values belong to the old zoom.
        if (auto it = font_words_.find(word); it != font_words_.end()) {
          out[i + 1] = it->second.second;
          break;
        }
        std::string key = out[i + 1].str();
        auto it = fonts_.find(key);
        // Each distinct font text is scaled once per zoom and then shared.
        if (it == fonts_.end()) it = fonts_.emplace(key, scaled_font(out[i + 1], zoom_)).first;
        font_words_.emplace(word, std::make_pair(out[i + 1], it->second));
        out[i + 1] = it->second;
        break;
      }
    }
  }
  return out;
}

// Only scaling options are kept. An option already present has its value replaced, otherwise the
// pair is appended, so looks holds the latest unscaled value of each option.
void Canvas::remember_looks(Drawn& d, const Options& opts) {
  for (std::size_t i = 0; i + 1 < opts.size(); i += 2) {
    if (scaling_of(opts[i].get()) == Scaling::kNone) continue;
    const char* name = Tcl_GetString(opts[i].get());
    bool replaced = false;
    for (std::size_t j = 0; j + 1 < d.looks.size(); j += 2)
      if (std::strcmp(Tcl_GetString(d.looks[j].get()), name) == 0) {
        d.looks[j + 1] = opts[i + 1];
        replaced = true;
      }
    if (!replaced) {
      d.looks.push_back(opts[i]);
      d.looks.push_back(opts[i + 1]);
    }
  }
}

void Canvas::read_drawn() {
  // This runs at 100%, so every coordinate read here is already in sheet units.
  drawn_.clear();
  // Tens of thousands of items: as few calls as will do. An item at one point is a text (or
  // has no font: an image or a window); one with more points is a shape.
  static const char* const kShapeOptions[] = {"-width", "-activewidth", "-dash"};
  const Obj& font_word = lit("-font");
  Tcl_Obj* words[4] = {path_obj_.get(), nullptr, nullptr, nullptr};
  const auto ids = find_all();
  drawn_.reserve(ids.size());
  std::vector<std::pair<long, Obj>> fonts;
  for (long id : ids) {
    Drawn& d = drawn_[id];
    const Obj item(id);
    words[1] = sub("coords").get();
    words[2] = item.get();
    d.at = interp_.to_doubles(call(words, 3));
    words[1] = sub("itemcget").get();
    // Two coordinates mean a single-point item, whose only scaling option read is its font.
    if (d.at.size() == 2) {
      Obj font;
      // The font noted at creation is used if there is one; otherwise Tk is asked. When try_call
      // yields nothing, as for an item with no -font, no font is kept.
      if (const Obj* made = made_font(id)) {
        font = *made;
      } else {
        words[3] = font_word.get();
        font = try_call(words, 4);
      }
      if (font) {
        d.looks.push_back(font_word);
        d.looks.push_back(font);
        fonts.emplace_back(id, font);
      }
      continue;
    }
    for (const char* option : kShapeOptions) {
      words[3] = lit(option).get();
      Obj value = try_call(words, 4);
      // Options at their defaults (no dash, no hover width) need nothing at any zoom.
      if (value && Tcl_GetCharLength(value.get()) > 0 && value.str() != "0" &&
          value.str() != "0.0") {
        d.looks.push_back(lit(option));
        d.looks.push_back(value);
      }
    }
  }
  // What was read stands for the items alive now, the deleted ones' fonts gone.
  std::sort(fonts.begin(), fonts.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  made_fonts_ = std::move(fonts);
  Coords r = interp_.to_doubles(call({path_obj_, sub("cget"), "-scrollregion"}));
  // The kept region is replaced only when Tk returns four numbers.
  if (r.size() == 4) region_ = r;
}

void Canvas::set_zoom(double z) {
  set_zoom(z, 0, 0);
}

void Canvas::set_zoom(double z, double wx, double wy) {
  // !(z > 0) also rejects NaN. Asking for the current zoom does nothing.
  if (!(z > 0) || z == zoom_) return;
  // The sheet point under window point (wx, wy) is taken before zooming so it can be put back
  // under that same window point. The one-argument form keeps the top-left corner in place.
  const double sx = canvasx(wx), sy = canvasy(wy);
  std::unordered_map<long, Drawn> kept;
  // From 100%, every item is read from Tk.
  if (!zoomed()) {
    read_drawn();  // every item there is, just now
    kept = std::move(drawn_);
  } else {
    // Items deleted meanwhile are forgotten; any made behind this wrapper's back are taken as
    // they stand.
    for (long id : find_all()) {
      auto it = drawn_.find(id);
      if (it != drawn_.end()) {
        kept.emplace(id, std::move(it->second));
        continue;
      }
      Drawn& d = kept[id];
      d.at = interp_.to_doubles(call({path_obj_, sub("coords"), id}));
      for (double& v : d.at) v /= zoom_;
    }
  }
  // Going from 1.5 to 2 gives a ratio of about 1.333, and Tk scales every item about the origin by
  // it.
  const double ratio = z / zoom_;
  zoom_ = z;
  fonts_.clear();
  font_words_.clear();
  // Between zooms Tk scales every item in one call; at 100% each item gets its exact sheet
  // coordinates back, so that nothing read from the canvas there carries a rounding.
  if (zoomed())
    call({path_obj_, sub("scale"), "all", 0, 0, ratio, ratio});
  Args coords{path_obj_, sub("coords"), Obj(), Obj()};
  Args configure{path_obj_, sub("itemconfigure"), Obj()};
  for (const auto& [id, d] : kept) {
    // Back at 100%, each item's exact sheet coordinates are written back instead of being scaled
    // by the ratio.
    if (!zoomed()) {
      coords[2] = Obj(id);
      coords[3] = Obj(d.at);
      call(coords);
    }
    if (d.looks.empty()) continue;
    configure.resize(3);
    configure[2] = Obj(id);
    // Each item's kept looks are scaled for the new zoom. Items without looks keep Tk's values.
    Options o = scaled(d.looks);
    configure.insert(configure.end(), o.begin(), o.end());
    call(configure);
  }
  if (region_.size() == 4) apply_region();
  // At 100% nothing is kept, so reads go to Tk directly.
  if (zoomed())
    drawn_ = std::move(kept);
  else
    drawn_.clear();
  // Puts sheet point (sx, sy) back under window point (wx, wy).
  scroll_to(sx, sy, wx, wy);
}

std::pair<double, double> Canvas::window_point(double x, double y) {
  const double left = interp_.to_double(call({path_obj_, sub("canvasx"), 0}));
  const double top = interp_.to_double(call({path_obj_, sub("canvasy"), 0}));
  // Sheet x 100 at zoom 2, with the window's left edge at canvas pixel 50, gives window x 150.
  return {x * zoom_ - left, y * zoom_ - top};
}

void Canvas::scroll_to(double x, double y, double wx, double wy) {
  Coords r = interp_.to_doubles(call({path_obj_, sub("cget"), "-scrollregion"}));
  // A missing region, or one with no width or height, would divide by zero, so the view is left
  // unchanged.
  if (r.size() != 4 || r[2] <= r[0] || r[3] <= r[1]) return;
  // Region 0..2000, sheet x 300 at zoom 2 and wx 100 give (600-100-0)/2000 = 0.25 as the left
  // edge.
  call({path_obj_, sub("xview"), "moveto", (x * zoom_ - wx - r[0]) / (r[2] - r[0])});
  call({path_obj_, sub("yview"), "moveto", (y * zoom_ - wy - r[1]) / (r[3] - r[1])});
}

void Canvas::tag_bind(const Obj& tag, const char* event, const std::string& script) {
  call({path_obj_, sub("bind"), tag, event, script});
}

}  // namespace vemmo::tk
