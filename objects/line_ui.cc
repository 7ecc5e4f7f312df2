// Connection lines on the sheet: drawing, picks, segment drag, re-routing, deletion and undo.
#include "objects/line_ui.h"

#include <algorithm>
#include <stdexcept>

#include "app/editor.h"
#include "edit/undo.h"
#include "model/document_limits.h"
#include "objects/box_ui.h"
#include "objects/line_dialogs.h"
#include "model/line_marks.h"
#include "model/vemmo.h"

namespace vemmo {

namespace {

constexpr const char* now_edit_color = "orange";      // a chosen line end
constexpr const char* now_style_color = "lightblue";  // a line whose style dialog is open

Value route_value(const Polyline& p) {
  return detail::encode(p);
}

Polyline route_of(const Value& v) {
  Polyline p;
  for (const auto& e : v.items()) p.push_back(e.as_number());
  return p;
}

// The tag of a line's mark items: its absid's digits followed by "mark".
std::string mark_tag(Absid aid) {
  return std::to_string(aid) + "mark";
}

std::optional<Absid> mark_absid(const std::string& t) {
  constexpr std::string_view word = "mark";
  if (t.size() <= word.size() || t.compare(t.size() - word.size(), word.size(), word) != 0)
    return std::nullopt;
  const std::string digits = t.substr(0, t.size() - word.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(digits);
}

Rect rect_of(const std::vector<double>& c) {
  if (c.size() != 4) throw std::invalid_argument("a box rectangle has four coordinates");
  return {c[0], c[1], c[2], c[3]};
}

}  // namespace

// Gathers what re-routing reads: the current rectangles of boxes and routes of lines, starting
// from the lines concerned and following their ends, so only those objects are read.
struct Lines::SceneBuilder {
  explicit SceneBuilder(Editor& ed) : ed(ed) {}

  void add_end(Absid aid) {
    DocObject& o = ed.doc.registry.vemmo_insta(aid);
    if (auto* b = dynamic_cast<Vemmo*>(&o)) {
      if (!scene.boxes.contains(aid)) scene.boxes[aid] = rect_of(ed.canvas->coords(b->kuid));
    } else {
      add_line(aid);
    }
  }

  void add_line(Absid aid) {
    if (scene.lines.contains(aid)) return;
    auto& l = ed.doc.registry.insta<Setsuzoku>(aid);
    scene.lines[aid] = RouteLine{l.twoof, l.frtoids, l.lineids, ed.canvas->coords(l.lineid)};
    for (Absid end : l.frtoids) add_end(end);
  }

  // A marriage line with the lines hung from it and their children.
  void add_couple(Absid aid) {
    add_line(aid);
    for (Absid h : scene.lines[aid].lineids) add_line(h);
  }

  Editor& ed;
  RouteScene scene;
};

Lines::Lines(Editor& ed) : ed_(ed) {
  auto& tk = ed_.tk;
  // One command per event, bound once on the "line" tag: the handler finds the line through
  // the item under the pointer. Per-item bindings would make every deletion of a line item
  // scan Tk's whole binding table.
  auto with_line = [this](auto f) {
    return [this, f](const tk::CallArgs& a) {
      if (auto l = current_line()) f(*l, a);
    };
  };
  press_cmd_ = tk.command(with_line([this](Setsuzoku& l, const tk::CallArgs& a) {
                            auto keep = find(l.absid);  // delline takes it out of the registry
                            double x = ed_.canvas->canvasx(a.number(0));
                            double y = ed_.canvas->canvasy(a.number(1));
                            lineclick(l, x, y);
                            delline(l);
                            linepressed(l, x, y);
                          }),
                          "line_press");
  motion_cmd_ =
      tk.command(with_line([this](Setsuzoku& l, const tk::CallArgs& a) {
                   linedrag(l, ed_.canvas->canvasx(a.number(0)), ed_.canvas->canvasy(a.number(1)));
                 }),
                 "line_motion");
  release_cmd_ = tk.command(with_line([this](Setsuzoku& l, const tk::CallArgs&) { b1release(l); }),
                            "line_release");
  popup_cmd_ = tk.command(with_line([this](Setsuzoku& l, const tk::CallArgs& a) {
                            popup(l, a.integer(0), a.integer(1));
                          }),
                          "line_popup");

  if (ed_.feature<Boxes>()) {
    ed_.feature<Boxes>()->idcoords = [this](Vemmo& b) { idcoords(b); };
    ed_.feature<Boxes>()->withlines = [this](Vemmo& b) { return withlines(b); };
    ed_.feature<Boxes>()->delline_sub = [this](Absid aid) {
      auto l = find(aid);
      return l ? delline_sub(*l) : std::vector<Value>{};
    };
  }
  ed_.events.waiting_cancelled.on([this] {
    if (pending_one()) line_cancel();
  });
  ed_.events.waiting_dropped.on([this] { line_target.clear(); });
  ed_.redraw_kind["line"] = [this](DocObject& o) { redraw(dynamic_cast<Setsuzoku&>(o)); };
  ed_.setcoords_kind["line"] = [this](DocObject& o) { setcoords(dynamic_cast<Setsuzoku&>(o)); };
  register_undo();
}

Lines::~Lines() {
  if (ed_.feature<Boxes>()) {
    ed_.feature<Boxes>()->idcoords = nullptr;
    ed_.feature<Boxes>()->withlines = nullptr;
    ed_.feature<Boxes>()->delline_sub = nullptr;
  }
  if (ed_.feature<Undo>()) ed_.feature<Undo>()->line_route_set = nullptr;
  for (const auto* c : {&press_cmd_, &motion_cmd_, &release_cmd_, &popup_cmd_})
    ed_.tk.delete_command(*c);
}

std::shared_ptr<Setsuzoku> Lines::find(Absid aid) {
  auto* e = ed_.doc.registry.find(aid);
  return e ? std::dynamic_pointer_cast<Setsuzoku>(e->obj) : nullptr;
}

std::shared_ptr<Setsuzoku> Lines::current_line() {
  if (auto* e = ed_.current_entry()) return std::dynamic_pointer_cast<Setsuzoku>(e->obj);
  // Mark items lie over their line's item and answer for it.
  auto ids = ed_.canvas->find_withtag("current");
  if (ids.empty()) return nullptr;
  for (const auto& t : ed_.canvas->gettags(ids.front()))
    if (auto aid = mark_absid(t)) return find(*aid);
  return nullptr;
}

bool Lines::pending_one() const {
  return line_target.size() == 1 && ed_.mode() == "Lin";
}

// ---- the object and its item ----

std::shared_ptr<Setsuzoku> Lines::make_line(const std::string& linesyu, const Polyline& coords) {
  auto l = std::make_shared<Setsuzoku>();
  l->twoof = linesyu;
  l->linecoords = coords;
  l->line_color = defcolor;
  // A marriage line starts 2 wide; later redraws keep whatever width the user gave it.
  l->line_width = linesyu == "fuhu" ? 2 : 1;
  mkline(*l);
  ed_.set_modified();
  l->absid = ed_.doc.registry.getabsid();
  set_tag_bind(*l);
  return l;
}

void Lines::mkline(Setsuzoku& l) {
  l.lineid = ed_.canvas->create_line(
      l.linecoords, {"-width", l.line_width, "-activewidth", l.line_width + 1, "-fill",
                     l.line_color, "-tags", tk::Obj{"vemmo", "line"}});
}

void Lines::redraw(Setsuzoku& l) {
  // Made at once with the options line_iconfig would give: one call per item instead of two.
  static const tk::Obj tags{tk::lit("vemmo"), tk::lit("line")};
  const std::vector<int> dash = drawn_dash(l.dash_ptrn, l.line_width);
  // A double line is drawn by its two mark items alone; the line's own item stays for its
  // bindings and its route, without colour.
  tk::Options o{tk::lit("-width"), l.line_width, tk::lit("-activewidth"), l.line_width + 1,
                tk::lit("-fill"), l.has_yoshi() ? "" : l.line_color, tk::lit("-tags"), tags};
  // No dash is the line item's own default.
  if (!dash.empty()) {
    o.push_back(tk::lit("-dash"));
    o.emplace_back(dash);
  }
  l.lineid = ed_.canvas->create_line(l.linecoords, o);
  remove_marks(l);
  make_marks(l, mark_shapes(l, l.linecoords), l.has_yoshi() ? dash : std::vector<int>{});
  if (auto* e = ed_.doc.registry.find(l.absid)) e->cid = l.lineid;
  set_tag_bind(l);
}

void Lines::line_iconfig(Setsuzoku& l) {
  // A double line is drawn by its two mark items alone; the line's own item stays for its
  // bindings and its route, without colour.
  ed_.canvas->itemconfigure(l.lineid, {"-fill", l.has_yoshi() ? "" : l.line_color, "-dash",
                                       tk::Obj(drawn_dash(l.dash_ptrn, l.line_width)), "-width",
                                       l.line_width, "-activewidth", l.line_width + 1});
  // The cross is drawn solid: dashes on strokes that short would leave it broken.
  for (long id : l.markids)
    ed_.canvas->itemconfigure(
        id, {"-fill", l.line_color, "-dash",
             tk::Obj(l.has_yoshi() ? drawn_dash(l.dash_ptrn, l.line_width) : std::vector<int>{}),
             "-width", l.line_width, "-activewidth", l.line_width + 1});
}

std::vector<Polyline> Lines::mark_shapes(const Setsuzoku& l, const Polyline& route) {
  std::vector<Polyline> shapes;
  if (l.has_rikon()) {
    std::vector<Polyline> hung;
    for (Absid h : l.lineids)
      if (auto hl = find(h)) hung.push_back(hl->linecoords);
    if (auto s = rikon_strokes(route, hung)) shapes.assign(s->begin(), s->end());
  } else if (l.has_yoshi()) {
    std::vector<Polyline> siblings;
    for (const Setsuzoku* s : siblings_of(l)) siblings.push_back(s->linecoords);
    shapes = yoshi_shapes(route, siblings);
    if (shapes.size() >= 2 && shapes[0].size() < 4) shapes.clear();
  }
  return shapes;
}

std::vector<Setsuzoku*> Lines::siblings_of(const Setsuzoku& l) {
  std::vector<Setsuzoku*> out;
  if (l.twoof != "oyako" || l.frtoids.size() != 2) return out;
  // The parent end: a marriage line at either end, else the box picked first.
  Absid parent = l.frtoids[0];
  auto couple = find(l.frtoids[0]);
  if (!couple) {
    couple = find(l.frtoids[1]);
    if (couple) parent = l.frtoids[1];
  }
  const std::vector<Absid>* ids = nullptr;
  if (couple) {
    ids = &couple->lineids;
  } else if (auto* e = ed_.doc.registry.find(parent)) {
    if (auto* b = dynamic_cast<Vemmo*>(e->obj.get())) ids = &b->lineids;
  }
  if (!ids) return out;
  for (Absid s : *ids) {
    if (s == l.absid) continue;
    auto sl = find(s);
    if (sl && sl->twoof == "oyako" && sl->frtoids.size() == 2 &&
        (couple || sl->frtoids[0] == parent))
      out.push_back(sl.get());
  }
  return out;
}

void Lines::refresh_kin(const Setsuzoku& l) {
  if (l.twoof != "oyako" || l.frtoids.size() != 2) return;
  for (Absid end : l.frtoids)
    if (auto couple = find(end); couple && couple->has_rikon())
      place_marks(*couple, couple->linecoords, true);
  for (Setsuzoku* s : siblings_of(l))
    if (s->has_yoshi()) place_marks(*s, s->linecoords, true);
}

void Lines::set_fill(Setsuzoku& l, const std::string& color) {
  if (!l.has_yoshi()) ed_.canvas->itemconfigure(l.lineid, {"-fill", color});
  for (long id : l.markids) ed_.canvas->itemconfigure(id, {"-fill", color});
}

void Lines::setcoords(Setsuzoku& l) {
  auto c = ed_.canvas->coords(l.lineid);
  const bool moved = c.size() >= 4 && c != l.linecoords;
  if (c.size() >= 4) l.linecoords = c;
  if (!l.markids.empty() || l.has_rikon() || l.has_yoshi()) place_marks(l, l.linecoords, true);
  if (moved) refresh_kin(l);
}

void Lines::place_marks(Setsuzoku& l, const Polyline& route, bool keep_items) {
  const std::vector<Polyline> shapes = mark_shapes(l, route);
  auto& c = *ed_.canvas;
  if (keep_items && !shapes.empty() && !l.markids.empty()) {
    // Moved in place, and only as many items made or taken away as the shapes need: a mark
    // under the pointer stays the item a drag goes on with (a double line splits or joins as
    // the route comes apart from a sibling's or meets it).
    if (shapes.size() < l.markids.size()) {
      const auto cur = c.find_withtag("current");
      const long current = cur.empty() ? 0 : cur.front();
      std::size_t surplus = l.markids.size() - shapes.size();
      for (std::size_t i = l.markids.size(); i-- > 0 && surplus > 0;) {
        if (l.markids[i] == current) continue;
        c.remove(l.markids[i]);
        l.markids.erase(l.markids.begin() + static_cast<std::ptrdiff_t>(i));
        --surplus;
      }
    }
    const std::size_t kept = l.markids.size();
    for (std::size_t i = 0; i < kept; ++i)
      if (c.coords(l.markids[i]) != shapes[i]) c.set_coords(l.markids[i], shapes[i]);
    make_marks(l, {shapes.begin() + static_cast<std::ptrdiff_t>(kept), shapes.end()},
               l.has_yoshi() ? drawn_dash(l.dash_ptrn, l.line_width) : std::vector<int>{});
    return;
  }
  remove_marks(l);
  // Dashed as redraw and line_iconfig dash them: a route change draws what Open draws.
  make_marks(l, shapes,
             l.has_yoshi() ? drawn_dash(l.dash_ptrn, l.line_width) : std::vector<int>{});
}

void Lines::make_marks(Setsuzoku& l, const std::vector<Polyline>& shapes,
                       const std::vector<int>& dash) {
  if (shapes.empty()) return;
  auto& c = *ed_.canvas;
  // The line's own tags, so that whatever moves or deletes lines by tag takes the marks along.
  const tk::Obj tags{tk::lit("vemmo"), tk::lit("line"), mark_tag(l.absid)};
  for (const Polyline& s : shapes)
    l.markids.push_back(c.create_line(s, {tk::lit("-width"), l.line_width, tk::lit("-activewidth"),
                                          l.line_width + 1, tk::lit("-fill"), l.line_color,
                                          tk::lit("-dash"), tk::Obj(dash), tk::lit("-tags"),
                                          tags}));
}

void Lines::remove_marks(Setsuzoku& l) {
  for (long id : l.markids) ed_.canvas->remove(id);
  l.markids.clear();
}

Value Lines::snapshot(Setsuzoku& l) {
  setcoords(l);
  return l.to_value();
}

void Lines::set_route(Absid aid, const Polyline& coords) {
  auto& l = ed_.doc.registry.insta<Setsuzoku>(aid);
  ed_.canvas->set_coords(l.lineid, coords);
  l.linecoords = coords;
  if (!l.markids.empty() || l.has_rikon() || l.has_yoshi()) place_marks(l, coords, false);
  refresh_kin(l);
}

// ---- bindings ----

void Lines::set_tag_bind(Setsuzoku&) {
  // The bindings are shared by all lines (see the constructor): made once per canvas.
  if (bound_canvas_ == ed_.canvas.get()) return;
  bound_canvas_ = ed_.canvas.get();
  auto& c = *ed_.canvas;
  const char* ctx = ed_.context_menu_event();
  c.tag_bind("line", "<Button-1>", press_cmd_ + " %x %y");
  c.tag_bind("line", "<Button1-Motion>", motion_cmd_ + " %x %y");
  c.tag_bind("line", "<ButtonRelease-1>", release_cmd_);
  c.tag_bind("line", ctx, popup_cmd_ + " %X %Y");
}

void Lines::popup(Setsuzoku& l, long x_root, long y_root) {
  if (pending_one()) return;
  if (ed_.boxmemo_flg) return;
  ed_.cur_insta = ed_.doc.registry.entries()[ed_.doc.registry.vemmo_idx(l.absid)].obj;
  // One check entry serves both kinds: the mark this kind of line can carry.
  const bool fuhu = l.twoof == "fuhu";
  const std::string menu = Editor::line_pop_menu;
  const std::string end = ed_.tk.str({menu, "index", "end"});
  for (long i = 0; end != "none" && i <= std::stol(end); ++i) {
    if (ed_.tk.str({menu, "type", i}) != "checkbutton") continue;
    ed_.tk.call({menu, "entryconfigure", i, "-label", fuhu ? kRikonLabel : kYoshiLabel});
    ed_.tk.call({"set", Editor::line_mark_var, (fuhu ? l.has_rikon() : l.has_yoshi()) ? 1 : 0});
  }
  ed_.post_popup(Editor::line_pop_menu, x_root, y_root, ed_.cur_insta.get());
}

// ---- segment drag ----

void Lines::linepressed(Setsuzoku& l, double x, double y) {
  if (ed_.mode() != "Nor") return;
  setcoords(l);
  l.x = x;
  l.y = y;
  l.keep = l.linecoords;
  // A press beside every segment (past a corner, on a wide line) arms nothing: no drag follows.
  armed_.reset();
  if (auto t = find_movtarget(l.linecoords, x, y)) {
    l.movtarget =
        List{{Value(std::string(1, t->axis)), Value(static_cast<std::int64_t>(t->index))}};
    armed_ = l.absid;
  }
}

void Lines::linedrag(Setsuzoku& l, double x, double y) {
  if (ed_.mode() != "Nor" || armed_ != l.absid || !l.movtarget) return;
  l.drag_flg = true;
  const auto& mt = l.movtarget->items();
  const MovTarget target{mt.at(0).as_str().at(0), static_cast<std::size_t>(mt.at(1).as_int())};
  const SegmentDrag d = drag_segment(l.linecoords, target, x, y);
  l.evx = d.evx;
  l.evy = d.evy;
  ed_.canvas->set_coords(l.lineid, d.coords);
  // The marks of the line's kin follow at the release, when its route is taken from the item.
  if (!l.markids.empty()) place_marks(l, d.coords, true);
  l.x = d.evx;
  l.y = d.evy;
}

void Lines::b1release(Setsuzoku& l) {
  if (ed_.mode() != "Nor") return;
  armed_.reset();
  if (!l.drag_flg) return;
  List data{{List{{Value(l.absid), route_value(l.keep.value_or(Polyline{}))}}}};
  setcoords(l);
  if (l.twoof == "fuhu")
    for (auto& e : withlines(l)) data.items.push_back(std::move(e));
  ed_.undolist.push({"MOV", "LINE", std::move(data)});
  ed_.set_modified();
  l.drag_flg = false;
}

// ---- line mode ----

void Lines::idcoords(Vemmo& b) {
  if (ed_.mode() != "Lin") return;
  auto& t = line_target;
  t.push_back(LineTarget::box(b.absid, rect_of(b.kukei)));
  if (t.size() == 1) {
    ed_.canvas->itemconfigure(b.kuid, {"-fill", now_edit_color});
  } else if (t.size() == 2) {
    if (t[0].absid == t[1].absid) {
      t.pop_back();  // the same box twice: keep waiting for the other end
    } else {
      draw_line();
    }
  }
}

void Lines::lineclick(Setsuzoku& l, double x, double y) {
  if (ed_.mode() != "Lin" || l.twoof != "fuhu") return;
  auto& t = line_target;
  if (t.size() == 1 && t[0].kind() == LineOBJ) return;
  t.push_back(LineTarget::line(l.absid, lineclick_point(x, y)));
  if (t.size() == 1) {
    set_fill(l, now_edit_color);
  } else if (t.size() == 2) {
    draw_line();
  }
}

void Lines::line_cancel() {
  auto& t = line_target;
  if (!t.empty()) {
    // The first end may have gone meanwhile; there is nothing to recolour then.
    if (auto* e = ed_.doc.registry.find(t[0].absid)) {
      if (auto* b = dynamic_cast<Vemmo*>(e->obj.get())) {
        ed_.canvas->itemconfigure(b->kuid, {"-fill", b->bg_color});
      } else if (auto* l = dynamic_cast<Setsuzoku*>(e->obj.get())) {
        set_fill(*l, l->line_color);
      }
    }
  }
  t.clear();
}

void Lines::draw_line() {
  auto& t = line_target;
  if (t.size() != 2) return;
  const LineTarget first = t[0], second = t[1];
  // An end picked before an undo or a deletion may be gone: the pick is dropped quietly.
  auto& reg = ed_.doc.registry;
  if (!reg.find(first.absid) || !reg.find(second.absid)) {
    line_cancel();
    return;
  }
  // A marriage line is always the parent end of the route.
  LineTarget fst = first, snd = second;
  if (fst.kind() == KukeiOBJ && snd.kind() == LineOBJ) std::swap(fst, snd);

  std::string kind = "oyako";
  if (fst.kind() == KukeiOBJ && snd.kind() == KukeiOBJ) {
    KonOyaDlg dlg(ed_.tk, Editor::canvas_path);
    dlg.run();
    if (dlg.okbtn != 1) {
      line_cancel();
      return;
    }
    kind = dlg.res;
  }
  const Polyline route = calclinecoords(kind, fst, snd);
  auto l = make_line(kind, route);
  ed_.doc.registry.append(l, l->lineid, l->absid);
  // Both directions, in pick order.
  for (const LineTarget& e : {first, second}) {
    DocObject& o = ed_.doc.registry.vemmo_insta(e.absid);
    if (auto* b = dynamic_cast<Vemmo*>(&o)) b->addlineid(l->absid);
    if (auto* m = dynamic_cast<Setsuzoku*>(&o)) m->addlineid(l->absid);
  }
  for (const LineTarget& e : {first, second}) l->frtoids.push_back(e.absid);
  refresh_kin(*l);
  line_cancel();
  ed_.undolist.push({"ADD", "LINE", snapshot(*l)});
  ed_.set_modified();
}

// ---- style ----

void Lines::line_style(Setsuzoku& l) {
  const LineStyle line_style_list{l.dash_ptrn, l.line_width, l.line_color};
  set_fill(l, now_style_color);
  Setsuzoku_Style_dialog dlg(ed_.tk, Editor::canvas_path, line_style_list, ed_.doc.tatefont);
  dlg.run();
  if (dlg.result) {
    ed_.undolist.push({"CHG", "LINE", snapshot(l)});
    l.dash_ptrn = dlg.result->dash;
    l.line_width = dlg.result->width;
    l.line_color = dlg.result->color;
    line_iconfig(l);
    ed_.set_modified();
  } else {
    set_fill(l, l.line_color);
  }
}

void Lines::linestyle() {
  if (auto l = std::dynamic_pointer_cast<Setsuzoku>(ed_.cur_insta)) line_style(*l);
}

void Lines::line_mark(Setsuzoku& l) {
  ed_.undolist.push({"CHG", "LINE", snapshot(l)});
  std::optional<int>& mark = l.twoof == "fuhu" ? l.rikon : l.yoshi;
  // Cleared, the attribute goes: the line is stored as it was before it ever had the mark.
  if (mark.value_or(0) != 0) {
    mark.reset();
  } else {
    mark = 1;
  }
  place_marks(l, l.linecoords, false);
  line_iconfig(l);
  ed_.set_modified();
}

void Lines::linemark() {
  if (auto l = std::dynamic_pointer_cast<Setsuzoku>(ed_.cur_insta)) line_mark(*l);
}

void Lines::linedelete() {
  auto l = std::dynamic_pointer_cast<Setsuzoku>(ed_.cur_insta);
  if (!l) return;
  auto list = deleteme(*l);
  ed_.undolist.push({"DEL", "LINE", List{std::move(list)}});
  ed_.set_modified();
}

// ---- re-routing ----

std::vector<Value> Lines::withlines(Vemmo& b) {
  SceneBuilder sb(ed_);
  sb.add_end(b.absid);
  for (Absid lid : b.lineids) {
    if (ed_.doc.registry.insta<Setsuzoku>(lid).twoof == "fuhu") {
      sb.add_couple(lid);
    } else {
      sb.add_line(lid);
    }
  }
  std::vector<Value> entries;
  for (const Reroute& r : withlines_of_box(sb.scene, b.absid, b.lineids)) {
    entries.push_back(List{{Value("LINE"), Value(r.absid), route_value(r.before)}});
    set_route(r.absid, r.after);
  }
  return entries;
}

std::vector<Value> Lines::withlines(Setsuzoku& l) {
  std::vector<Value> entries;
  if (l.lineids.empty()) return entries;
  SceneBuilder sb(ed_);
  sb.add_couple(l.absid);
  for (const Reroute& r : withlines_of_line(sb.scene, l.absid)) {
    entries.push_back(List{{Value(r.absid), route_value(r.before)}});
    set_route(r.absid, r.after);
  }
  return entries;
}

// ---- deletion ----

void Lines::delline(Setsuzoku& l) {
  if (ed_.mode() != "Del") return;
  auto list = delline_sub(l);
  ed_.undolist.push({"DEL", "LINE", List{std::move(list)}});
  ed_.set_modified();
}

std::vector<Value> Lines::delline_sub(Setsuzoku& l) {
  auto keep = find(l.absid);
  std::vector<Value> data;
  auto& reg = ed_.doc.registry;
  if (!l.lineids.empty()) {
    std::vector<std::shared_ptr<Setsuzoku>> hung;
    for (Absid h : l.lineids)
      hung.push_back(std::dynamic_pointer_cast<Setsuzoku>(reg.entries()[reg.vemmo_idx(h)].obj));
    for (auto& h : hung) {
      auto snaps = delline_sub(*h);
      if (!ed_.undo_flg())
        for (auto& s : snaps) data.push_back(std::move(s));
    }
  }
  for (Absid end : l.frtoids) {
    DocObject& o = reg.vemmo_insta(end);
    if (auto* b = dynamic_cast<Vemmo*>(&o)) b->dellineid(l.absid);
    if (auto* m = dynamic_cast<Setsuzoku*>(&o)) m->dellineid(l.absid);
  }
  reg.remove(l.absid);
  if (!ed_.undo_flg()) data.push_back(snapshot(l));
  ed_.canvas->remove(l.lineid);
  remove_marks(l);
  refresh_kin(l);
  if (armed_ == l.absid) armed_.reset();
  return data;
}

// ---- undo ----

void Lines::restore_deleted_line(const Value& snap) {
  auto l = Setsuzoku::from_value(snap);
  ed_.doc.registry.append(l, l->lineid, l->absid);
  redraw(*l);
  for (Absid end : l->frtoids) {
    DocObject& o = ed_.doc.registry.vemmo_insta(end);
    if (auto* b = dynamic_cast<Vemmo*>(&o)) b->addlineid(l->absid);
    if (auto* m = dynamic_cast<Setsuzoku*>(&o)) m->addlineid(l->absid);
  }
  refresh_kin(*l);
}

void Lines::register_undo() {
  Undo& u = *ed_.feature<Undo>();
  u.on("ADD", "LINE", [this](const UndoRecord& r) {
    Absid aid = r.data.as_instance().state.find("absid")->as_int();
    delline_sub(ed_.doc.registry.insta<Setsuzoku>(aid));
  });
  u.on("CHG", "LINE", [this](const UndoRecord& r) {
    auto restored = Setsuzoku::from_value(r.data);
    auto& reg = ed_.doc.registry;
    auto& entry = reg.entries()[reg.vemmo_idx(restored->absid)];
    ed_.canvas->remove(entry.cid);
    if (auto old = std::dynamic_pointer_cast<Setsuzoku>(entry.obj)) remove_marks(*old);
    entry.obj = restored;
    redraw(*restored);
    refresh_kin(*restored);
  });
  u.on("MOV", "LINE", [this](const UndoRecord& r) {
    for (const auto& e : r.data.items())
      set_route(e.items().at(0).as_int(), route_of(e.items().at(1)));
  });
  u.on("DEL", "LINE", [this](const UndoRecord& r) { ed_.feature<Undo>()->restore_deleted(r.data.items()); });
  u.on_move_entry("LINE", [this](const std::vector<Value>& e) {
    set_route(e.at(1).as_int(), route_of(e.at(2)));
  });
  u.on_restore("Setsuzoku", [this](const Value& snap) { restore_deleted_line(snap); });
  // The row and column commands and their undo give routes to lines: the marks are made anew,
  // so that items those commands moved as a set are not the marks of the new route.
  u.line_route_set = [this](Absid aid) {
    auto& l = ed_.doc.registry.insta<Setsuzoku>(aid);
    if (!l.markids.empty() || l.has_rikon() || l.has_yoshi()) place_marks(l, l.linecoords, false);
    refresh_kin(l);
  };
}

}  // namespace vemmo
