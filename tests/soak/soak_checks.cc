// The soak's checks: the invariants of a document on its canvas and undo stack, the document as
// text for comparisons, and the resources a leak would show.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <sstream>

#include "app/operations.h"
#include "edit/selection.h"
#include "edit/undo.h"
#include "files/doc_commands.h"
#include "objects/box_ui.h"
#include "model/line_marks.h"
#include "objects/line_ui.h"
#include "objects/memo_ui.h"
#include "tests/soak/soak.h"

#include "edit/selection.h"
#include "text/unicode.h"

namespace vemmo::testing {

namespace {

// Renders a Value as one line of Python-like literal text so whole documents can be compared as
// strings. Containers recurse into their items and put a comma after each one, so an empty list
// prints as "[]" and a list of 1 and 2 prints as "[1,2,]". An instance prints its name followed by
// its state, written like a dict.
std::string repr(const Value& v) {
  std::ostringstream s;
  switch (v.kind()) {
    case Value::Kind::kNone:
      return "None";
    case Value::Kind::kBool:
      return v.as_bool() ? "True" : "False";
    case Value::Kind::kInt:
      return std::to_string(v.as_int());
    case Value::Kind::kFloat:
      // Floats go through the stream at its default precision of six significant digits, so two
      // floats that differ only beyond that print the same.
      s << v.as_float();
      return s.str();
    case Value::Kind::kStr:
      return "'" + v.as_str() + "'";
    case Value::Kind::kBytes:
      return "b'" + v.as_bytes().data + "'";
    case Value::Kind::kList:
    case Value::Kind::kTuple: {
      s << (v.is_list() ? "[" : "(");
      for (const auto& e : v.items()) s << repr(e) << ",";
      s << (v.is_list() ? "]" : ")");
      return s.str();
    }
    case Value::Kind::kDict: {
      s << "{";
      for (const auto& [k, e] : v.as_dict().items) s << repr(k) << ":" << repr(e) << ",";
      s << "}";
      return s.str();
    }
    case Value::Kind::kInstance: {
      const auto& o = v.as_instance();
      s << o.name << "{";
      for (const auto& [k, e] : o.state.items) s << repr(k) << ":" << repr(e) << ",";
      s << "}";
      return s.str();
    }
  }
  // Reached only when kind() returns a value that none of the cases above names.
  return "?";
}

// Tries the three object classes in turn and returns that object's to_value(). Any other DocObject
// gives a default Value, and document_lines then calls as_instance on the result.
Value value_of(DocObject& o) {
  if (auto* b = dynamic_cast<Vemmo*>(&o)) return b->to_value();
  if (auto* l = dynamic_cast<Setsuzoku*>(&o)) return l->to_value();
  if (auto* m = dynamic_cast<MemoText*>(&o)) return m->to_value();
  return Value();
}

// Keeps empty pieces, so counts built from it are line counts that include blank lines. For
// example, "a\n\nb" gives "a", "" and "b", an empty string gives one empty piece, and a trailing
// separator adds an empty last piece.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

// Counts code points when the text decodes as UTF-8 and falls back to the byte count otherwise. A
// string of four three-byte characters therefore counts 4, not 12.
size_t chars(const std::string& s) {
  auto u = unicode::decode_utf8(s);
  return u ? u->size() : s.size();
}

// Text that does not decode counts as one word. Decodable text gives however many pieces
// split_words returns, which can be zero.
size_t word_count(const std::string& s) {
  auto u = unicode::decode_utf8(s);
  return u ? unicode::split_words(*u).size() : 1;
}

// The 0.01 tolerance behind every coordinate comparison in this file. The test is strict, so
// values exactly 0.01 apart are not near.
bool near(double a, double b) {
  return std::abs(a - b) < 0.01;
}

// Lengths must match exactly, and each coordinate is then compared on its own with near().
bool same_coords(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!near(a[i], b[i])) return false;
  return true;
}

// Each number is followed by a space, so the text ends with one. The messages below rely on this
// and append words such as "differs from" without a leading space.
std::string coords_text(const std::vector<double>& c) {
  std::ostringstream s;
  for (double d : c) s << d << ' ';
  return s.str();
}

// A point on the outline of a rectangle.
bool on_rect(double x, double y, const std::vector<double>& r) {
  // Expects x0 y0 x1 y1 with x0 <= x1 and y0 <= y1, since the span tests use them as lower and
  // upper bounds. With r = 10 20 50 80, the point (10,50) lies on the left side, (30,50) is inside
  // and not on the outline, and (10,85) is beyond the tolerance. Any size other than four gives
  // false.
  if (r.size() != 4) return false;
  const double e = 0.01;
  bool on_vertical = (near(x, r[0]) || near(x, r[2])) && y >= r[1] - e && y <= r[3] + e;
  bool on_horizontal = (near(y, r[1]) || near(y, r[3])) && x >= r[0] - e && x <= r[2] + e;
  return on_vertical || on_horizontal;
}

// A point on a polyline.
bool on_route(double x, double y, const std::vector<double>& c) {
  // c holds x,y pairs, and i + 3 < size makes sure both ends of each segment exist. A route with
  // fewer than two points tests no segment and gives false.
  for (size_t i = 0; i + 3 < c.size(); i += 2) {
    double x0 = c[i], y0 = c[i + 1], x1 = c[i + 2], y1 = c[i + 3];
    // The bounding box is padded by the tolerance so that points on axis-parallel segments, or
    // just past an end, are not rejected before the distance test.
    double minx = std::min(x0, x1) - 0.01, maxx = std::max(x0, x1) + 0.01;
    double miny = std::min(y0, y1) - 0.01, maxy = std::max(y0, y1) + 0.01;
    if (x < minx || x > maxx || y < miny || y > maxy) continue;
    // The cross product divided by the segment's length is the point's distance from the segment's
    // line. For the segment (0,0)-(10,0) and the point (5,0.005): cross = 10·0.005 − 0 = 0.05 and
    // len = 10, so the distance is 0.005 < 0.01 and the point counts as on the route.
    double cross = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
    double len = std::hypot(x1 - x0, y1 - y0);
    // A zero-length segment would divide by zero, so it is compared with its single point instead.
    if (len == 0 ? near(x, x0) && near(y, y0) : std::abs(cross) / len < 0.01) return true;
  }
  return false;
}

// Reads the "absid" field of an instance snapshot as an undo record stores it. The result of find
// is dereferenced without a check.
Absid snap_absid(const Value& snap) {
  return detail::whole(*snap.as_instance().state.find("absid"));
}

std::string snap_type(const Value& snap) {
  const std::string& n = snap.as_instance().name;
  // Turns the class name into the type words that the alive map uses. Any name other than the two
  // tested ones yields "memo".
  return n == "Vemmo" ? "box" : n == "Setsuzoku" ? "line" : "memo";
}

}  // namespace

// Gives one line per registered object, with canvas ids dropped, and then one line of
// document-wide settings. With with_working_values false, the lines leave out transient fields and
// ignore the order of objects, fields and link lists, so documents can be compared after undo,
// redo or a reload. With true, order is kept and the absid counter is added.
std::vector<std::string> document_lines(Editor& ed, bool with_working_values) {
  std::vector<std::string> out;
  // The fields dropped when with_working_values is false; the memo "keep" is dropped in both
  // modes, below.
  static const std::set<std::string> kWorking = {"x",         "y",        "evx",         "evy",
                                                 "xmov",      "ymov",     "skuid",       "keep",
                                                 "movtarget", "drag_flg", "edit_cancel", "skukei"};
  for (auto& e : ed.doc.registry.entries()) {
    Value v = value_of(*e.obj);
    // st refers into v's state, so assigning kept to it at the end changes what repr(v) prints.
    auto& st = v.as_instance().state;
    Dict kept;
    for (auto& [k, f] : st.items) {
      // Canvas ids are renewed by every redraw.
      if (k.as_str() == "kuid" || k.as_str() == "lineid") continue;
      // A memo's pressed state is kept as the bytes the file held; it is never read again.
      if (k.as_str() == "keep" && v.as_instance().name == "MemoText") continue;
      // Removes the working fields, which leaves only the persistent ones in the comparison.
      if (!with_working_values && kWorking.count(k.as_str())) continue;
      // Undoing a deletion appends the line or memo to its ends' lists again: without the
      // working values, the order of those lists is not compared either.
      if (!with_working_values && (k.as_str() == "lineids" || k.as_str() == "memoids") &&
          f.is_list()) {
        // The ids are sorted as numbers, so [7,3,12] becomes [3,7,12]; sorting them as text would
        // put 12 before 3.
        std::vector<std::int64_t> ids;
        for (const auto& id : f.items()) ids.push_back(id.as_int());
        std::sort(ids.begin(), ids.end());
        List sorted;
        for (auto id : ids) sorted.items.emplace_back(id);
        kept.items.emplace_back(k, Value(std::move(sorted)));
        continue;
      }
      kept.items.emplace_back(k, f);
    }
    // Sorting fields by name makes the comparison independent of the order in which to_value emits
    // them.
    if (!with_working_values)
      std::sort(kept.items.begin(), kept.items.end(),
                [](const auto& a, const auto& b) { return a.first.as_str() < b.first.as_str(); });
    st = kept;
    out.push_back(repr(v));
  }
  // Undo appends what it restores: without the working values, the order is not compared.
  if (!with_working_values) std::sort(out.begin(), out.end());
  std::ostringstream s;
  // Pushed after the sort, so the settings line is always last.
  s << "xmax=" << ed.doc.xmax << " ymax=" << ed.doc.ymax << " font=" << ed.doc.tatefont
    << " default=" << repr(to_value(ed.doc.default_box_styles));
  // The absid counter appears only in the order-sensitive form.
  if (with_working_values) s << " absidnow=" << ed.doc.registry.absidnow();
  out.push_back(s.str());
  return out;
}

// Describes each canvas item except selection highlights by its type, coords, sorted tags and a
// few options that depend on its type. Item ids are left out and the lines are sorted, so a redraw
// that renews ids or changes stacking order still compares equal.
std::vector<std::string> canvas_lines(Editor& ed) {
  auto& c = *ed.canvas;
  auto& tk = ed.tk;
  std::vector<std::string> out;
  for (long id : c.find_all()) {
    std::ostringstream s;
    std::string type = c.type(std::to_string(id));
    auto tags = c.gettags(id);
    // The selection's highlight is no part of the drawing (undo and redo clear it).
    if (std::find(tags.begin(), tags.end(), "selmark") != tags.end()) continue;
    // Tk gives the "current" tag to the item under the mouse pointer, so it depends on the
    // pointer, not on the drawing.
    std::erase(tags, "current");
    std::sort(tags.begin(), tags.end());
    s << type << " [" << coords_text(c.coords(std::to_string(id))) << "]";
    for (const auto& t : tags) s << ' ' << t;
    std::vector<const char*> opts;
    if (type == "rectangle") opts = {"-fill", "-outline", "-width", "-dash"};
    if (type == "text") opts = {"-text", "-fill", "-font", "-anchor"};
    if (type == "line") opts = {"-fill", "-width", "-dash"};
    // Options are read through itemcget on the interpreter. Items of any type other than
    // rectangle, text or line get no options.
    for (const char* o : opts)
      s << ' ' << o << '=' << tk.str({Editor::canvas_path, "itemcget", id, o});
    out.push_back(s.str());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Counts the interpreter's resources so that counts taken before and after a soak can reveal
// leaks. It counts commands in the ::vemmo namespace, font names, images the program made and
// widgets.
ResourceCounts resource_counts(tk::Interp& tk) {
  ResourceCounts r;
  r.commands = static_cast<long>(tk.to_strings(tk.call({"info", "commands", "::vemmo::*"})).size());
  r.fonts = static_cast<long>(tk.to_strings(tk.call({"font", "names"})).size());
  // Tk makes its dialog icons and the file dialog's images once and keeps them.
  std::set<std::string> tks;
  // Each of these Priv entries exists only after Tk has created it. Any that exists names an image
  // to exclude from the count.
  for (const char* k : {"folderImage", "fileImage", "updirImage"})
    if (tk.integer({"info", "exists", std::string("::tk::Priv(") + k + ")"}))
      tks.insert(tk.str({"set", std::string("::tk::Priv(") + k + ")"}));
  for (const auto& i : tk.to_strings(tk.call({"image", "names"})))
    if (i.rfind("::tk::", 0) != 0 && !tks.count(i)) ++r.images;
  // A depth-first walk from the root window. The root itself is counted, so a bare application
  // gives 1. Children whose path starts with .__tk are neither counted nor searched.
  std::vector<std::string> todo{"."};
  while (!todo.empty()) {
    std::string w = todo.back();
    todo.pop_back();
    ++r.windows;
    // Tk keeps its file dialog and colour chooser, withdrawn, for the next time.
    for (const auto& c : tk.to_strings(tk.call({"winfo", "children", w})))
      if (c.rfind(".__tk", 0) != 0) todo.push_back(c);
  }
  return r;
}

// Returns one message per broken rule, or nothing when every rule holds. It works in four passes:
// the registry entries, every canvas item, each object against its items and links, and finally
// the undo list walked backwards.
std::vector<std::string> SoakTest::check_invariants() {
  std::vector<std::string> bad;
  auto& reg = ed().doc.registry;
  auto& c = canvas();
  // Each selected absid must still be registered.
  for (Absid a : ed().feature<Selection>()->ids())
    if (!reg.find(a)) bad.push_back("selected absid " + std::to_string(a) + " is not registered");
  std::map<Absid, DocObject*> objs;
  for (auto& e : reg.entries()) {
    const Absid a = e.absid;
    // Valid absids run from 1 up to one below the counter. With absidnow = 5, the ids 1 to 4 are
    // allowed.
    if (a <= 0 || a >= reg.absidnow())
      bad.push_back("absid " + std::to_string(a) + " outside 1.." +
                    std::to_string(reg.absidnow() - 1));
    // On a duplicate, emplace fails and objs keeps the first object with that absid.
    if (!objs.emplace(a, e.obj.get()).second) bad.push_back("absid twice: " + std::to_string(a));
    if (e.obj->absid != a)
      bad.push_back("entry absid differs from its object: " + std::to_string(a));
    // want stays 0 for memos, so a memo's entry must carry canvas id 0. A box's entry must carry
    // its kuid and a line's entry its lineid.
    long want = 0;
    if (auto* b = dynamic_cast<Vemmo*>(e.obj.get())) want = b->kuid;
    if (auto* l = dynamic_cast<Setsuzoku*>(e.obj.get())) want = l->lineid;
    if (e.cid != want) bad.push_back("canvas id of entry " + std::to_string(a) + " is stale");
  }
  // These lookups return null both for an absent absid and for an absid of another class, so box()
  // on a line's absid gives null.
  auto box = [&](Absid a) -> Vemmo* {
    auto it = objs.find(a);
    return it == objs.end() ? nullptr : dynamic_cast<Vemmo*>(it->second);
  };
  auto line = [&](Absid a) -> Setsuzoku* {
    auto it = objs.find(a);
    return it == objs.end() ? nullptr : dynamic_cast<Setsuzoku*>(it->second);
  };
  auto memo = [&](Absid a) -> MemoText* {
    auto it = objs.find(a);
    return it == objs.end() ? nullptr : dynamic_cast<MemoText*>(it->second);
  };

  // Every item belongs to the grid or to a registered object, with that object's tags.
  std::map<Absid, int> diag_items, memo_items;
  // Counts per absid of diagonals, of memo texts and of box texts per field, compared with the
  // objects' fields in the next pass.
  std::map<Absid, std::map<std::string, int>> text_items;
  std::map<long, Absid> rect_of, line_of;
  for (auto& [a, o] : objs) {
    // Reverse maps from canvas id to absid, used to tell a registered rectangle or line item from
    // an orphan.
    if (auto* b = dynamic_cast<Vemmo*>(o)) rect_of[b->kuid] = a;
    if (auto* l = dynamic_cast<Setsuzoku*>(o)) line_of[l->lineid] = a;
  }
  // True only when t is one or more digits followed by w. "12mark" matches, while "mark" and
  // "a12mark" do not, and neither does "12boxmemo" with w = "memo", because "12box" is not all
  // digits.
  auto ends_with = [](const std::string& t, const std::string& w) {
    return t.size() > w.size() && t.compare(t.size() - w.size(), w.size(), w) == 0 &&
           std::all_of(t.begin(), t.end() - static_cast<long>(w.size()), ::isdigit);
  };
  // Drops the last `word` characters and parses what remains. It is called only after ends_with
  // has matched, so the remainder is digits.
  auto aid_of = [](const std::string& t, size_t word) {
    return std::stoll(t.substr(0, t.size() - word));
  };
  std::set<long> seen_rects, seen_lines;
  // Each item is checked against its tags once "current" is removed. The tags are held in a set,
  // so duplicates and order do not matter.
  for (long id : c.find_all()) {
    auto tags = c.gettags(id);
    std::erase(tags, "current");
    std::set<std::string> ts(tags.begin(), tags.end());
    const std::string type = c.type(std::to_string(id));
    const std::string where = "item " + std::to_string(id) + " (" + type + ")";
    if (ts.count("gridline")) {
      if (ts.count("vemmo")) bad.push_back(where + " is both grid and object");
      continue;
    }
    if (ts.count("selmark")) {
      // A highlight item marks one selected, registered object and is never part of the drawing.
      if (ts.count("vemmo")) bad.push_back(where + " is both highlight and object");
      bool marks_selected = false;
      // A highlight is tied to an object by a tag of "sel" followed by digits, such as "sel12". If
      // there are several such tags, the last one in set order decides.
      for (const auto& t : ts)
        if (t.rfind("sel", 0) == 0 && t.size() > 3 &&
            std::all_of(t.begin() + 3, t.end(), ::isdigit)) {
          const Absid a = std::stoll(t.substr(3));
          marks_selected = reg.find(a) && ed().feature<Selection>()->contains(a);
        }
      if (!marks_selected) bad.push_back(where + " highlights nothing selected");
      continue;
    }
    if (!ts.count("vemmo")) {
      bad.push_back(where + " belongs to nothing");
      continue;
    }
    // Rectangles must carry exactly the tags vemmo and box. Seen rectangles are recorded so that a
    // box without one can be reported later.
    if (type == "rectangle") {
      if (!rect_of.count(id)) bad.push_back(where + " is an orphaned rectangle");
      if (ts != std::set<std::string>{"vemmo", "box"}) bad.push_back(where + " has wrong tags");
      seen_rects.insert(id);
    } else if (type == "line" && ts.count("line") && ts.size() == 3) {
      // A mark of a line carries the line's tags and its own, the absid followed by "mark".
      Absid a = 0;
      // For the tag "12mark", a becomes 12. If no tag matches, a stays 0, and the mark is then
      // reported unless a line with absid 0 lists it.
      for (const auto& t : ts)
        if (ends_with(t, "mark")) a = aid_of(t, 4);
      Setsuzoku* l = line(a);
      if (!l || std::find(l->markids.begin(), l->markids.end(), id) == l->markids.end())
        bad.push_back(where + " is an orphaned mark");
    } else if (type == "line" && ts.count("line")) {
      // A line item with any tag count other than three lands here and fails the tag test, since
      // it must carry exactly vemmo and line.
      if (!line_of.count(id)) bad.push_back(where + " is an orphaned line");
      if (ts != std::set<std::string>{"vemmo", "line"}) bad.push_back(where + " has wrong tags");
      seen_lines.insert(id);
    } else if (type == "line" && ts.count("diag")) {
      // A diagonal carries four tags: vemmo, box, diag and the box's absid followed by "diag".
      Absid a = 0;
      for (const auto& t : ts)
        if (ends_with(t, "diag")) a = aid_of(t, 4);
      if (!box(a)) bad.push_back(where + " is an orphaned diagonal");
      if (ts.size() != 4 || !ts.count("box")) bad.push_back(where + " has wrong tags");
      // Counted per box for the check against diagline in the next pass.
      ++diag_items[a];
    } else if (type == "text" && ts.count("box")) {
      // A box text carries four tags: vemmo, box, one of the five field names, and the absid
      // followed by "atrb". An item without a field tag is counted under an empty field name.
      Absid a = 0;
      std::string field;
      for (const auto& t : ts) {
        if (ends_with(t, "atrb")) a = aid_of(t, 4);
        if (t == "zoku" || t == "name" || t == "birth" || t == "die" || t == "addr") field = t;
      }
      if (!box(a)) bad.push_back(where + " is an orphaned box text");
      if (ts.size() != 4 || field.empty()) bad.push_back(where + " has wrong tags");
      ++text_items[a][field];
    } else if (type == "text" && ts.count("memo")) {
      // The absid comes from the tag ending in "memo". A tag ending in "boxmemo" names the linked
      // box, and it must match the memo's boxid exactly, so an unlinked memo must carry no such
      // tag.
      Absid a = 0;
      std::optional<Absid> linked;
      for (const auto& t : ts) {
        if (ends_with(t, "boxmemo")) {
          linked = aid_of(t, 7);
        } else if (ends_with(t, "memo")) {
          a = aid_of(t, 4);
        }
      }
      MemoText* m = memo(a);
      if (!m) {
        bad.push_back(where + " is an orphaned memo text");
      } else if (m->boxid != linked) {
        bad.push_back(where + " carries the link tag of " +
                      (linked ? std::to_string(*linked) : "no box") + ", memo " +
                      std::to_string(a) + " is linked to " +
                      (m->boxid ? std::to_string(*m->boxid) : "none"));
      }
      // That is three tags without a link and four with one.
      if (ts.size() != (linked ? 4u : 3u)) bad.push_back(where + " has wrong tags");
      ++memo_items[a];
    } else {
      bad.push_back(where + " is an unknown object item");
    }
  }

  // Checks each object against its canvas items and against the objects it names.
  for (auto& [a, o] : objs) {
    const std::string who = o->type + " " + std::to_string(a);
    if (auto* b = dynamic_cast<Vemmo*>(o)) {
      if (!seen_rects.count(b->kuid)) {
        bad.push_back(who + " has no rectangle");
        continue;
      }
      if (!same_coords(c.coords(std::to_string(b->kuid)), b->kukei))
        bad.push_back(who + " kukei " + coords_text(b->kukei) + "differs from the canvas " +
                      coords_text(c.coords(std::to_string(b->kuid))));
      // both_diag means two diagonals, no_diag means none, and any other value means one.
      int diags = b->diagline == both_diag ? 2 : b->diagline == no_diag ? 0 : 1;
      if (diag_items[a] != diags) bad.push_back(who + " has a wrong number of diagonals");
      // Expected text items per field: one per line of zoku, one per line of each name column, and
      // one per word of each address column. Birth and die give one per row, or two for a row of
      // exactly four characters. For example, "ab\ncdef" gives 1 + 2 = 3.
      std::map<std::string, int> want;
      want["zoku"] = static_cast<int>(split(b->tate_zoku, '\n').size());
      for (const auto& col : b->tate_name.cols)
        want["name"] += static_cast<int>(split(col, '\n').size());
      for (auto [field, form] : {std::pair{"birth", &b->tate_birth}, {"die", &b->tate_die}})
        for (const auto& row : split(*form, '\n')) want[field] += chars(row) == 4 ? 2 : 1;
      for (const auto& col : b->tate_addr.cols) want["addr"] += static_cast<int>(word_count(col));
      // text_items holds only fields that have items, so fields expected at zero are removed
      // before the maps are compared.
      for (auto it = want.begin(); it != want.end();)
        it = it->second == 0 ? want.erase(it) : std::next(it);
      // A box whose dialog was never confirmed has no texts at all.
      auto& have = text_items[a];
      // The only exception allowed is a box with no text items at all whose zoku and tate_zoku are
      // both empty.
      if (have != want && !(have.empty() && b->zoku.empty() && b->tate_zoku.empty()))
        bad.push_back(who + " has not the text items of its fields");
      // Each listed line must exist and name this box exactly once among its ends.
      for (Absid l : b->lineids) {
        auto* ln = line(l);
        if (!ln) {
          bad.push_back(who + " lists missing line " + std::to_string(l));
        } else if (std::count(ln->frtoids.begin(), ln->frtoids.end(), a) != 1) {
          bad.push_back(who + " lists line " + std::to_string(l) + " that does not end at it");
        }
      }
      for (Absid m : b->memoids) {
        auto* mm = memo(m);
        if (!mm) {
          bad.push_back(who + " lists missing memo " + std::to_string(m));
        } else if (mm->boxid != a) {
          bad.push_back(who + " lists memo " + std::to_string(m) + " that is not linked to it");
        }
      }
      // Duplicates in either list show up as a set smaller than the list.
      std::set<Absid> u(b->lineids.begin(), b->lineids.end());
      if (u.size() != b->lineids.size()) bad.push_back(who + " lists a line twice");
      std::set<Absid> um(b->memoids.begin(), b->memoids.end());
      if (um.size() != b->memoids.size()) bad.push_back(who + " lists a memo twice");
    } else if (auto* l = dynamic_cast<Setsuzoku*>(o)) {
      // Without its line item, the remaining checks for this line are skipped.
      if (!seen_lines.count(l->lineid)) {
        bad.push_back(who + " has no line item");
        continue;
      }
      const auto drawn = c.coords(std::to_string(l->lineid));
      if (!same_coords(drawn, l->linecoords))
        bad.push_back(who + " linecoords " + coords_text(l->linecoords) +
                      "differ from the canvas " + coords_text(drawn));
      // Its marks stand on its route as drawn, beside the routes of its kin: a cross clear of
      // the lines hung from it, a double line apart from what its siblings share with it.
      auto drawn_route = [&](Absid k) {
        // Returns a line's route as drawn on the canvas, or an empty route when the absid is not a
        // line.
        auto* kl = line(k);
        return kl ? c.coords(std::to_string(kl->lineid)) : std::vector<double>{};
      };
      std::vector<std::vector<double>> want_marks;
      // The expected marks depend on the line's kind. rikon strokes come from the drawn route and
      // the routes of lines hung from it, with none if rikon_strokes returns nothing. yoshi shapes
      // need two ends. Any other line must have no marks.
      if (l->has_rikon()) {
        std::vector<Polyline> hung;
        for (Absid h : l->lineids) hung.push_back(drawn_route(h));
        if (auto r = rikon_strokes(drawn, hung)) want_marks.assign(r->begin(), r->end());
      } else if (l->has_yoshi() && l->frtoids.size() == 2) {
        // The parent end: a marriage line at either end, else the box picked first.
        const Absid parent = line(l->frtoids[1]) ? l->frtoids[1] : l->frtoids[0];
        const std::vector<Absid>* from = nullptr;
        if (auto* m = line(parent)) from = &m->lineids;
        if (auto* b = box(parent)) from = &b->lineids;
        std::vector<Polyline> siblings;
        // Siblings are the other two-ended oyako lines from the same parent. When the parent is a
        // box, only lines whose first end is that box count. This line itself is excluded.
        for (Absid s : from ? *from : std::vector<Absid>{}) {
          auto* sl = line(s);
          if (s != a && sl && sl->twoof == "oyako" && sl->frtoids.size() == 2 &&
              (line(parent) || sl->frtoids[0] == parent))
            siblings.push_back(drawn_route(s));
        }
        want_marks = yoshi_shapes(drawn, siblings);
      }
      std::vector<std::vector<double>> marks;
      for (long id : l->markids) marks.push_back(c.coords(std::to_string(id)));
      // Mark coords are compared exactly and in the order of markids, without the tolerance.
      if (marks != want_marks) bad.push_back(who + " has its marks off its route");
      // With any number of ends other than two, the end checks below are skipped.
      if (l->frtoids.size() != 2) {
        bad.push_back(who + " has not two ends");
        continue;
      }
      // Each end must be a box or a line that lists this line exactly once. A line used as an end
      // must be a fuhu line.
      for (Absid end : l->frtoids) {
        const std::vector<Absid>* ids = nullptr;
        if (auto* b = box(end)) ids = &b->lineids;
        if (auto* m = line(end)) {
          ids = &m->lineids;
          if (m->twoof != "fuhu") bad.push_back(who + " hangs from a parent-child line");
        }
        if (!ids) {
          bad.push_back(who + " ends at missing object " + std::to_string(end));
        } else if (std::count(ids->begin(), ids->end(), a) != 1) {
          bad.push_back(who + " is not listed once by its end " + std::to_string(end));
        }
      }
      // Each hung line must exist and name this line exactly once among its ends.
      for (Absid h : l->lineids) {
        auto* hl = line(h);
        if (!hl || std::count(hl->frtoids.begin(), hl->frtoids.end(), a) != 1)
          bad.push_back(who + " lists hung line " + std::to_string(h) +
                        " that does not hang on it");
      }
      // The route starts and ends at its ends: box outlines, or a point of the marriage line.
      // A segment drag may take an end off its object on purpose, so only lines never pressed
      // for a drag are held to it.
      if (drawn.size() >= 4 && !l->keep) {
        // The route must have at least two points, and the line must never have been pressed for a
        // drag. The first and last points are then tested against the two ends.
        const double x0 = drawn[0], y0 = drawn[1];
        const double xn = drawn[drawn.size() - 2], yn = drawn[drawn.size() - 1];
        // For a box end, the point must lie on its rectangle's outline. For a line end, it must
        // lie on that line's drawn route, or satisfy two exact conditions: x minus (xmargin +
        // xsize + xspace/2) must be a whole multiple of xttl, and y a multiple of 10.
        auto at_end = [&](Absid end, double x, double y) {
          if (auto* b = box(end)) return on_rect(x, y, c.coords(std::to_string(b->kuid)));
          // A hung line starts on its marriage line, or at the point a click on that line
          // chose: the middle of a vertical gap at a height of whole tens, which lies beside
          // the line where the line does not pass that gap.
          if (auto* m = line(end))
            return on_route(x, y, c.coords(std::to_string(m->lineid))) ||
                   (std::fmod(x - (xmargin + xsize + xspace / 2.0), xttl) == 0 &&
                    std::fmod(y, 10) == 0);
          return false;
        };
        // Either direction is accepted, so a route drawn from its second end to its first still
        // passes.
        Absid e0 = l->frtoids[0], e1 = l->frtoids[1];
        if (!((at_end(e0, x0, y0) && at_end(e1, xn, yn)) ||
              (at_end(e1, x0, y0) && at_end(e0, xn, yn)))) {
          std::string ends;
          for (Absid end : l->frtoids) {
            if (auto* b = box(end))
              ends += " box " + std::to_string(end) + " [" +
                      coords_text(c.coords(std::to_string(b->kuid))) + "]";
            if (auto* m = line(end))
              ends += " line " + std::to_string(end) + " [" +
                      coords_text(c.coords(std::to_string(m->lineid))) + "]";
          }
          bad.push_back(who + " (" + l->twoof + ") route " + coords_text(drawn) +
                        "does not meet its ends:" + ends);
        }
      }
    } else if (auto* m = dynamic_cast<MemoText*>(o)) {
      // A tate memo expects one text item per line of each column, and any other memo one per line
      // of memo.
      int want = 0;
      if (m->is_tate) {
        for (const auto& col : m->tatememo.cols) want += static_cast<int>(split(col, '\n').size());
      } else {
        want = static_cast<int>(split(m->memo, '\n').size());
      }
      if (memo_items[a] != want)
        bad.push_back(who + " has " + std::to_string(memo_items[a]) + " text items, not " +
                      std::to_string(want));
      // A registered memo must be non-empty and displayed.
      if (m->empty || !m->displayed) bad.push_back(who + " is registered but empty or hidden");
      // A linked memo must be listed exactly once by a box with that absid.
      if (m->boxid) {
        auto* b = box(*m->boxid);
        if (!b || std::count(b->memoids.begin(), b->memoids.end(), a) != 1)
          bad.push_back(who + " is not listed once by its box " + std::to_string(*m->boxid));
      }
      // A memo's coords may lag behind its items once they moved with a box (also after it
      // was unlinked); every use takes them from the canvas first, which the comparisons of
      // saved and undone documents cover.
    }
  }

  // Every undo record can be reversed in turn: the objects it names exist (or not) as its
  // reversal needs them.
  std::map<Absid, std::string> alive;
  // alive starts as the current objects. Each record, newest first, then turns alive into the
  // state before that record, so every older record is checked against what its own undo will
  // find.
  for (auto& [a, o] : objs) alive[a] = o->type;
  const auto& recs = ed().undolist.records();
  // Counts i from size − 1 down to 0 without the unsigned index wrapping around.
  for (size_t i = recs.size(); i-- > 0;) {
    const UndoRecord& r = recs[i];
    const std::string what = "undo record " + std::to_string(i) + " " + r.op + " " + r.target;
    // Reports when the absid is absent or belongs to an object of another type.
    auto need = [&](Absid a, const std::string& type) {
      auto it = alive.find(a);
      if (it == alive.end() || it->second != type)
        bad.push_back(what + " needs " + type + " " + std::to_string(a));
    };
    // Undoing a deletion brings the object back, so it must not be alive already.
    auto restore = [&](const Value& snap) {
      Absid a = snap_absid(snap);
      if (alive.count(a)) bad.push_back(what + " restores " + std::to_string(a) + " twice");
      alive[a] = snap_type(snap);
    };
    // A restored line's ends must all be alive at that point, and a restored memo's box, if it has
    // one, must be a box.
    auto restored_refs = [&](const Value& snap) {
      const auto& st = snap.as_instance().state;
      if (snap_type(snap) == "line") {
        for (const auto& e : st.find("frtoids")->items())
          if (!alive.count(detail::whole(e)))
            bad.push_back(what + " restores a line whose end " + std::to_string(detail::whole(e)) +
                          " is missing");
      } else if (snap_type(snap) == "memo") {
        const Value* bid = st.find("boxid");
        if (bid && !bid->is_none()) need(detail::whole(*bid), "box");
      }
    };
    // Any target other than BOX or LINE is treated as a memo.
    const std::string target = r.target == "BOX" ? "box" : r.target == "LINE" ? "line" : "memo";
    try {
      // Undoing an add removes the object, so it must exist now and is absent for older records.
      if (r.op == "ADD" || r.op == "PASTE") {
        need(snap_absid(r.data), target);
        alive.erase(snap_absid(r.data));
      } else if (r.op == "CHG" || r.op == "REPLACE" || (r.op == "MOV" && r.target == "MEMO")) {
        // Changes, replacements and memo moves need the object under the snapshot's absid.
        need(snap_absid(r.data), target);
      } else if (r.op == "MOV" && r.target == "BOX") {
        // Each entry of a box move names an object type ("BOX" or otherwise a line) and then its
        // absid.
        for (const auto& e : r.data.items())
          need(detail::whole(e.items().at(1)), e.items().at(0).as_str() == "BOX" ? "box" : "line");
      } else if (r.op == "MOV" && r.target == "LINE") {
        for (const auto& e : r.data.items()) need(detail::whole(e.items().at(0)), "line");
      } else if (r.op == "DEL" && r.target != "MEMO") {
        // Everything in the record is restored first, in reverse, and only then are references
        // checked, so a line whose end box comes back in the same record passes.
        const auto& snaps = r.data.items();
        for (auto it = snaps.rbegin(); it != snaps.rend(); ++it) restore(*it);
        for (const auto& s : snaps) restored_refs(s);
      } else if (r.op == "DEL") {
        restore(r.data);
        restored_refs(r.data);
      } else if (r.op == "BOXIN" || r.op == "BOXOUT") {
        // The first item is the memo's absid and the second the box's.
        need(detail::whole(r.data.items().at(0)), "memo");
        need(detail::whole(r.data.items().at(1)), "box");
      } else if (r.op == "SELDEL" || r.op == "SELPASTE") {
        // The whole document from before the step comes back: the earlier records see it.
        alive.clear();
        // Rebuilds the alive map from the whole document stored in the record.
        for (const auto& e : document_from_value(r.data).vemmolist) alive[e.absid] = e.obj->type;
      } else if (r.op == "ROWINS" || r.op == "COLUMNINS" || r.op == "ROWRMV" ||
                 r.op == "COLUMNRMV" || r.op == "SELMOV") {
        // Shifts need their objects; deleted boxes and memos come back after the shift.
        auto moved = [&](const Value& entries) {
          // An entry whose first item is a list or tuple names absids of any type that must be
          // alive. Otherwise the first item is the absid of a line.
          for (const auto& e : entries.items()) {
            const Value& first = e.items().at(0);
            if (first.is_list() || first.is_tuple()) {
              for (const auto& a : first.items())
                if (!alive.count(detail::whole(a)))
                  bad.push_back(what + " shifts missing " + std::to_string(detail::whole(a)));
            } else {
              need(detail::whole(first), "line");
            }
          }
        };
        // Plain shifts and selection moves only need their objects.
        if (r.op == "ROWINS" || r.op == "COLUMNINS" || r.op == "SELMOV") {
          moved(r.data);
        } else {
          // Removals hold sub-steps, undone in reverse. MOV sub-steps are checked like shifts, a
          // BOX sub-step restores a list of snapshots, and any other sub-step restores one
          // snapshot.
          const auto& subs = r.data.items();
          for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
            const auto& sub = it->items();
            if (sub.at(0).as_str() == "MOV") {
              moved(sub.at(1));
            } else if (sub.at(1).as_str() == "BOX") {
              const auto& snaps = sub.at(2).items();
              for (auto s2 = snaps.rbegin(); s2 != snaps.rend(); ++s2) restore(*s2);
              for (const auto& s2 : snaps) restored_refs(s2);
            } else {
              restore(sub.at(2));
              restored_refs(sub.at(2));
            }
          }
        }
      } else if (r.op == "CHGSTYLEALL") {
        // The boxes listed must be exactly the boxes alive at that point, neither more nor fewer.
        std::set<Absid> listed, present;
        for (const auto& s : r.data.items()) listed.insert(snap_absid(s));
        for (auto& [a, t] : alive)
          if (t == "box") present.insert(a);
        if (listed != present) bad.push_back(what + " lists other boxes than there will be");
      }
    } catch (const std::exception& e) {
      // A record whose data cannot be read, such as at() on a list that is too short, becomes one
      // message. The walk then goes on with older records.
      bad.push_back(what + " is malformed: " + e.what());
    }
  }
  return bad;
}

}  // namespace vemmo::testing
