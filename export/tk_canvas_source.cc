// The converter's view of a real Tk canvas.
#include "export/tk_canvas_source.h"

#include <algorithm>

namespace vemmo {

namespace {

// The configuration options of Tk 8.6's item types that the converter reads, sorted.
const std::vector<std::string_view>& options_of(const std::string& type) {
  // Returned for unknown item types, so has_option is false for every option of those types.
  static const std::vector<std::string_view> none;
  // Built once, on the first call.
  static const std::unordered_map<std::string, std::vector<std::string_view>> table = [] {
    std::vector<std::string_view> shape = {
        "activedash",   "activefill",   "activeoutline",   "activewidth",   "dash", "dashoffset",
        "disableddash", "disabledfill", "disabledoutline", "disabledwidth", "fill", "outline",
        "state",        "width"};
    std::unordered_map<std::string, std::vector<std::string_view>> t;
    t["rectangle"] = shape;
    t["oval"] = shape;
    t["polygon"] = shape;
    // Polygon and arc add their own options to the shared shape list.
    t["polygon"].insert(t["polygon"].end(), {"joinstyle", "smooth"});
    t["arc"] = shape;
    t["arc"].insert(t["arc"].end(), {"extent", "start", "style"});
    t["line"] = {"activedash",   "activefill",   "activewidth",   "arrow",
                 "arrowshape",   "capstyle",     "dash",          "dashoffset",
                 "disableddash", "disabledfill", "disabledwidth", "fill",
                 "joinstyle",    "smooth",       "state",         "width"};
    t["text"] = {"activefill", "anchor", "disabledfill", "fill", "font", "state", "text", "width"};
    // has_option uses binary_search, so every list must be sorted. The appended names
    // ("joinstyle", "extent", …) break the order, so each list is sorted here.
    for (auto& [k, v] : t) std::sort(v.begin(), v.end());
    return t;
  }();
  auto it = table.find(type);
  return it == table.end() ? none : it->second;
}

}  // namespace

TkCanvasSource::TkCanvasSource(tk::Interp& interp, const std::string& canvas_path)
    : tk_(interp), path_(canvas_path) {
  // The canvas widget's own command procedure, called directly for the many small queries of
  // one export: it skips the interpreter's command lookup on every call.
  if (Tcl_GetCommandInfo(tk_.raw(), canvas_path.c_str(), &info_) == 0 || info_.objProc == nullptr)
    throw tk::TclError("no canvas " + canvas_path, "", "");
}

TkCanvasSource::~TkCanvasSource() = default;

Tcl_Obj* TkCanvasSource::canvas_call(std::initializer_list<Tcl_Obj*> words) {
  // The path plus at most seven words fit in this array; the longest call here, itemcget, uses
  // four in all.
  Tcl_Obj* objv[8];
  int n = 0;
  objv[n++] = path_.get();
  for (Tcl_Obj* w : words) objv[n++] = w;
  // The result is reset first so that the message read after a failure belongs to this call. The
  // returned result is only valid until the next call into the interpreter.
  Tcl_ResetResult(tk_.raw());
  if (info_.objProc(info_.objClientData, tk_.raw(), n, objv) != TCL_OK) {
    std::string msg = tk::to_utf8(Tcl_GetObjResult(tk_.raw()));
    throw tk::TclError(msg, "", "");
  }
  return Tcl_GetObjResult(tk_.raw());
}

Tcl_Obj* TkCanvasSource::id_obj(long id) {
  // One id word is held, so consecutive queries on the same item reuse it. Switching items drops
  // the held type too. The null check covers id 0 at the start, since current_id_ begins at 0.
  if (id != current_id_ || !current_obj_) {
    current_id_ = id;
    current_obj_ = tk::Obj(static_cast<long>(id));
    current_type_.clear();
  }
  return current_obj_.get();
}

const std::string& TkCanvasSource::type_of(long id) {
  Tcl_Obj* idw = id_obj(id);
  // An empty current_type_ means the type has not been fetched yet, so each item's type is asked
  // for at most once while it stays current.
  if (current_type_.empty()) current_type_ = tk::to_utf8(canvas_call({tk::lit("type").get(), idw}));
  return current_type_;
}

Tcl_Obj* TkCanvasSource::option_word(std::string_view name) {
  auto it = option_words_.find(name);
  if (it == option_words_.end())
    it = option_words_.emplace(std::string(name), tk::Obj("-" + std::string(name))).first;
  return it->second.get();
}

std::vector<long> TkCanvasSource::items() {
  tk::Obj all(canvas_call({tk::lit("find").get(), tk::lit("all").get()}));
  return tk_.to_longs(all);
}

std::string TkCanvasSource::type(long id) {
  return type_of(id);
}

svg::Coords TkCanvasSource::coords(long id) {
  tk::Obj c(canvas_call({tk::lit("coords").get(), id_obj(id)}));
  return tk_.to_doubles(c);
}

bool TkCanvasSource::has_option(long id, std::string_view name) {
  const auto& names = options_of(type_of(id));
  // Options missing from the table count as absent even if Tk knows them.
  return std::binary_search(names.begin(), names.end(), name);
}

std::string TkCanvasSource::option(long id, std::string_view name) {
  // An absent option reads as "" without asking Tk.
  if (!has_option(id, name)) return "";
  return tk::to_utf8(canvas_call({tk::lit("itemcget").get(), id_obj(id), option_word(name)}));
}

std::optional<std::array<long, 4>> TkCanvasSource::bbox(const std::vector<long>& ids) {
  if (ids.size() == 1) {
    // One item (each text's top): the quick path with the words kept.
    Tcl_Obj* r = canvas_call({tk::lit("bbox").get(), id_obj(ids[0])});
    Tcl_Obj** elems = nullptr;
    int n = 0;
    long v[4];
    // Any answer other than four integers gives nothing; this includes an empty answer.
    if (Tcl_ListObjGetElements(nullptr, r, &n, &elems) != TCL_OK || n != 4) return std::nullopt;
    for (int i = 0; i < 4; ++i)
      if (Tcl_GetLongFromObj(nullptr, elems[i], &v[i]) != TCL_OK) return std::nullopt;
    return std::array<long, 4>{v[0], v[1], v[2], v[3]};
  }
  tk::Args words{path_, tk::lit("bbox")};
  // An empty id list asks for the box of every item.
  if (ids.empty()) {
    words.push_back(tk::lit("all"));
  } else {
    for (long id : ids) words.emplace_back(id);
  }
  std::vector<long> v = tk_.to_longs(tk_.call(words));
  if (v.size() != 4) return std::nullopt;
  return std::array<long, 4>{v[0], v[1], v[2], v[3]};
}

std::array<unsigned, 3> TkCanvasSource::rgb(const std::string& color) {
  // Colour answers are kept per colour text for the life of this object. at() throws if Tk answers
  // with fewer than three numbers.
  auto it = colors_.find(color);
  if (it != colors_.end()) return it->second;
  std::vector<long> v = tk_.to_longs(tk_.call({"winfo", "rgb", path_, color}));
  std::array<unsigned, 3> c{static_cast<unsigned>(v.at(0)), static_cast<unsigned>(v.at(1)),
                            static_cast<unsigned>(v.at(2))};
  colors_.emplace(color, c);
  return c;
}

std::optional<long> TkCanvasSource::pixel_size(const std::string& font) {
  // A description "family size ?style?" or "-family f -size s ..."; a named font has neither.
  std::vector<std::string> words;
  try {
    words = tk_.to_strings(tk::Obj(font));
  } catch (const tk::TclError&) {
    return std::nullopt;
  }
  std::string size;
  // "Helvetica -12 bold" gives -12 from its second word, while "-family Helvetica -size 10" gives
  // 10, which is refused below. Only a whole negative number counts.
  if (words.size() >= 2 && !words[0].starts_with("-")) {
    size = words[1];
  } else {
    for (size_t i = 0; i + 1 < words.size(); i += 2)
      if (words[i] == "-size") size = words[i + 1];
  }
  char* end = nullptr;
  long v = std::strtol(size.c_str(), &end, 10);
  if (size.empty() || *end != '\0' || v >= 0) return std::nullopt;
  return v;
}

// Keys lose their leading dash, so "-family" becomes "family". The returned reference stays valid
// for the life of this object, because unordered_map elements are not moved by rehashing.
const std::map<std::string, std::string>& TkCanvasSource::font_actual(const std::string& font) {
  auto it = fonts_.find(font);
  if (it != fonts_.end()) return it->second;
  // The font object is shared with font_metric through font_objs_.
  auto held = font_objs_.try_emplace(font, tk::Obj(font)).first->second;
  std::vector<std::string> words = tk_.to_strings(tk_.call({"font", "actual", held}));
  std::map<std::string, std::string> out;
  for (size_t i = 0; i + 1 < words.size(); i += 2)
    out[words[i].substr(words[i].starts_with("-") ? 1 : 0)] = words[i + 1];
  // Tk on X11 answers a font given in pixels with its size in points; a pixel font keeps its
  // pixel size (negative), as Tk reports it elsewhere, so it is written without a unit.
  if (auto px = pixel_size(font)) out["size"] = std::to_string(*px);
  return fonts_.emplace(font, std::move(out)).first->second;
}

long TkCanvasSource::font_metric(const std::string& font, std::string_view property) {
  // The newline keeps keys for different fonts and properties apart.
  std::string key = font + '\n' + std::string(property);
  auto it = metrics_.find(key);
  if (it != metrics_.end()) return it->second;
  auto held = font_objs_.try_emplace(font, tk::Obj(font)).first->second;
  long v = tk_.integer({"font", "metrics", held, "-" + std::string(property)});
  metrics_.emplace(key, v);
  return v;
}

}  // namespace vemmo
