// The sheet canvas wrapper.
#include "app/tk/canvas.h"

namespace vemmo::tk {

Canvas::Canvas(Interp& interp, std::string path)
    : interp_(interp), path_(std::move(path)), path_obj_(path_) {}

const Obj& Canvas::sub(const char* word) {
  return lit(word);
}

long Canvas::create(const char* kind, const Coords& coords, const Options& opts) {
  Args words{path_obj_, sub("create"), sub(kind), Obj(coords)};
  words.insert(words.end(), opts.begin(), opts.end());
  return interp_.to_long(interp_.call(words));
}

Coords Canvas::coords(const Obj& tag) {
  return interp_.to_doubles(interp_.call({path_obj_, sub("coords"), tag}));
}

void Canvas::set_coords(const Obj& tag, const Coords& c) {
  interp_.call({path_obj_, sub("coords"), tag, Obj(c)});
}

Coords Canvas::bbox(const Obj& tag) {
  return interp_.to_doubles(interp_.call({path_obj_, sub("bbox"), tag}));
}

void Canvas::move(const Obj& tag, double dx, double dy) {
  interp_.call({path_obj_, sub("move"), tag, dx, dy});
}

void Canvas::itemconfigure(const Obj& tag, const Options& opts) {
  Args words{path_obj_, sub("itemconfigure"), tag};
  words.insert(words.end(), opts.begin(), opts.end());
  interp_.call(words);
}

std::string Canvas::itemcget(const Obj& tag, const char* option) {
  return interp_.call({path_obj_, sub("itemcget"), tag, option}).str();
}

std::vector<std::string> Canvas::gettags(const Obj& tag) {
  return interp_.to_strings(interp_.call({path_obj_, sub("gettags"), tag}));
}

void Canvas::addtag_withtag(const Obj& newtag, const Obj& tag) {
  interp_.call({path_obj_, sub("addtag"), newtag, sub("withtag"), tag});
}

void Canvas::dtag(const Obj& tag, const Obj& tagtodelete) {
  interp_.call({path_obj_, sub("dtag"), tag, tagtodelete});
}

std::string Canvas::type(const Obj& tag) {
  return interp_.call({path_obj_, sub("type"), tag}).str();
}

void Canvas::lower(const Obj& tag) {
  interp_.call({path_obj_, sub("lower"), tag});
}
void Canvas::lower(const Obj& tag, const Obj& below) {
  interp_.call({path_obj_, sub("lower"), tag, below});
}
void Canvas::raise(const Obj& tag, const Obj& above) {
  interp_.call({path_obj_, sub("raise"), tag, above});
}
long Canvas::find_below(const Obj& tag) {
  auto ids = interp_.to_longs(interp_.call({path_obj_, sub("find"), "below", tag}));
  return ids.empty() ? 0 : ids.front();
}
void Canvas::raise(const Obj& tag) {
  interp_.call({path_obj_, sub("raise"), tag});
}
void Canvas::remove(const Obj& tag) {
  interp_.call({path_obj_, sub("delete"), tag});
}

std::vector<long> Canvas::find_overlapping(double x0, double y0, double x1, double y1) {
  return interp_.to_longs(
      interp_.call({path_obj_, sub("find"), sub("overlapping"), x0, y0, x1, y1}));
}

std::vector<long> Canvas::find_enclosed(double x0, double y0, double x1, double y1) {
  return interp_.to_longs(interp_.call({path_obj_, sub("find"), sub("enclosed"), x0, y0, x1, y1}));
}

std::vector<long> Canvas::find_closest(double x, double y, double halo) {
  if (halo < 0)
    return interp_.to_longs(interp_.call({path_obj_, sub("find"), sub("closest"), x, y}));
  return interp_.to_longs(interp_.call({path_obj_, sub("find"), sub("closest"), x, y, halo}));
}

std::vector<long> Canvas::find_withtag(const Obj& tag) {
  return interp_.to_longs(interp_.call({path_obj_, sub("find"), sub("withtag"), tag}));
}

std::vector<long> Canvas::find_all() {
  return interp_.to_longs(interp_.call({path_obj_, sub("find"), sub("all")}));
}

void Canvas::move_items(const std::vector<long>& ids, double dx, double dy) {
  if (ids.empty()) return;
  // The words are made once; only the id changes from call to call.
  Args words{path_obj_, sub("move"), Obj(), Obj(dx), Obj(dy)};
  for (long id : ids) {
    words[2] = Obj(id);
    interp_.call(words);
  }
}

Coords Canvas::bbox_items(const std::vector<long>& ids) {
  if (ids.empty()) return {};
  Args words{path_obj_, sub("bbox")};
  for (long id : ids) words.emplace_back(id);
  return interp_.to_doubles(interp_.call(words));
}

void Canvas::set_scrollregion(double x0, double y0, double x1, double y1) {
  interp_.call({path_obj_, sub("configure"), "-scrollregion", Coords{x0, y0, x1, y1}});
}

double Canvas::canvasx(double wx) {
  return interp_.to_double(interp_.call({path_obj_, sub("canvasx"), wx}));
}

double Canvas::canvasy(double wy) {
  return interp_.to_double(interp_.call({path_obj_, sub("canvasy"), wy}));
}

void Canvas::tag_bind(const Obj& tag, const char* event, const std::string& script) {
  interp_.call({path_obj_, sub("bind"), tag, event, script});
}

}  // namespace vemmo::tk
