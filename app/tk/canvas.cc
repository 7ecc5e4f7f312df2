// The sheet canvas wrapper.
#include "app/tk/canvas.h"

#include <algorithm>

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

std::optional<CanvasWalk> Canvas::walk() {
  // Opened afresh each time: the widget may have been made again since.
  return walks_ ? CanvasWalk::open(interp_.raw(), path_) : std::nullopt;
}

std::vector<AreaItem> Canvas::find_area(double x0, double y0, double x1, double y1,
                                        const std::vector<std::string>& tags) {
  if (auto w = walk()) {
    const double rect[4] = {x0, y0, x1, y1};
    return w->find_area(rect, tags);
  }
  std::vector<AreaItem> out;
  for (long id : find_overlapping(x0, y0, x1, y1)) out.push_back({id, false, 0});
  auto mark = [&](const std::vector<long>& ids, auto&& set) {
    std::vector<long> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    for (auto& a : out)
      if (std::binary_search(sorted.begin(), sorted.end(), a.id)) set(a);
  };
  mark(find_enclosed(x0, y0, x1, y1), [](AreaItem& a) { a.enclosed = true; });
  for (size_t i = 0; i < tags.size() && i < 32; ++i)
    mark(find_withtag(tags[i]), [i](AreaItem& a) { a.tags |= std::uint32_t{1} << i; });
  return out;
}

std::vector<long> Canvas::find_withtags(const std::vector<std::string>& tags) {
  if (tags.empty()) return {};
  if (auto w = walk()) return w->find_withtags(tags);
  std::string expression;
  for (const auto& t : tags) expression += (expression.empty() ? "" : "||") + t;
  return find_withtag(expression);
}

void Canvas::addtag_items(const std::string& tag, const std::vector<long>& ids) {
  if (auto w = walk()) return w->addtag(tag, ids);
  const Obj t(tag);
  for (long id : ids) addtag_withtag(t, id);
}

void Canvas::dtag_items(const std::vector<long>& ids, const std::string& tag) {
  if (auto w = walk()) return w->dtag(ids, tag);
  const Obj t(tag);
  for (long id : ids) dtag(id, t);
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
