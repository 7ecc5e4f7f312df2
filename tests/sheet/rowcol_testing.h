// Helpers for the row, column and whole-sheet tests: families built without dialogs, a full
// picture of the document for before/after comparisons, and the attachment of every line.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "edit/undo.h"
#include "objects/box_ui.h"
#include "objects/line_ui.h"
#include "model/memo_text.h"
#include "objects/memo_ui.h"
#include "model/route.h"
#include "model/setsuzoku.h"
#include "tests/objects/dialog_testing.h"
#include "text/tategaki.h"

namespace vemmo::testing {

// Test fixture for sheet edits. It builds boxes, lines and memos straight into the editor's
// registry and canvas, then describes the document for comparison.
class SheetTest : public DialogTest {
 protected:
  Registry& reg() { return ed().doc.registry; }
  tk::Canvas& sheet() { return *ed().canvas; }
  const UndoStack& undo_stack() { return ed().undolist; }

  // A line as line mode makes it, ends in pick order.
  std::shared_ptr<Setsuzoku> connect(const std::string& kind, const LineTarget& a,
                                     const LineTarget& b) {
    // The line is registered under both its canvas item (lineid) and its absid.
    auto l = ed().feature<Lines>()->make_line(kind, calclinecoords(kind, a, b));
    reg().append(l, l->lineid, l->absid);
    // Each end records the line's absid. An end may be a box, or a couple's line when a child
    // hangs from it.
    for (const LineTarget& e : {a, b}) {
      DocObject& o = reg().vemmo_insta(e.absid);
      if (auto* box = dynamic_cast<Vemmo*>(&o)) box->addlineid(l->absid);
      if (auto* m = dynamic_cast<Setsuzoku*>(&o)) m->addlineid(l->absid);
    }
    // Ends are kept in pick order: a first, then b.
    l->frtoids = {a.absid, b.absid};
    // After each helper the document counts as unmodified, so a test sees only the modifications
    // its own commands make.
    ed().clear_modified();
    return l;
  }
  // Builds a Rect from the first four values of kukei.
  static Rect rect(const Vemmo& b) { return {b.kukei[0], b.kukei[1], b.kukei[2], b.kukei[3]}; }
  std::shared_ptr<Setsuzoku> marry(const Vemmo& a, const Vemmo& b) {
    return connect("fuhu", LineTarget::box(a.absid, rect(a)), LineTarget::box(b.absid, rect(b)));
  }
  // The child line starts at the connection point that get_fuhuline_cpoint finds on the couple
  // line's current canvas coordinates.
  std::shared_ptr<Setsuzoku> hang(const Setsuzoku& couple, const Vemmo& child) {
    return connect(
        "oyako", LineTarget::line(couple.absid, get_fuhuline_cpoint(sheet().coords(couple.lineid))),
        LineTarget::box(child.absid, rect(child)));
  }
  std::shared_ptr<Setsuzoku> parent_child(const Vemmo& p, const Vemmo& c) {
    return connect("oyako", LineTarget::box(p.absid, rect(p)), LineTarget::box(c.absid, rect(c)));
  }
  // The box sits in grid cell (col, row) with the relationship "長男", a birth date, an empty death
  // date, and the given name and address.
  std::shared_ptr<Vemmo> box_at(int col, int row, const std::string& addr = "千代田区",
                                const std::string& name = "相続太郎") {
    auto b = place_box(cell_of(col, row),
                       std::array<std::string, 5>{"長男", name, "昭和10年1月1日", "", addr});
    ed().clear_modified();
    return b;
  }
  // Creates a vertical (by default) memo whose columns come from memotatenaka. It gives the memo a
  // fresh absid, adds the memo to its box's memoids when boxid is set, and draws and binds it
  // before registering it with canvas id 0.
  std::shared_ptr<MemoText> memo_at(double x, double y, const std::string& text,
                                    std::optional<Absid> boxid = {}, bool tate = true) {
    auto m = std::make_shared<MemoText>();
    m->coords = {x, y};
    m->is_tate = tate;
    m->memo = text;
    m->tatememo = Columns{true, memotatenaka(text)};
    m->empty = false;
    m->set_font_size_style(ed().doc.tatefont);
    m->absid = reg().getabsid();
    m->boxid = boxid;
    // find is dereferenced unchecked, so boxid must name a box already in the registry.
    if (boxid) ed().feature<Boxes>()->find(*boxid)->memoids.push_back(m->absid);
    ed().feature<Memos>()->memo_show(*m);
    ed().feature<Memos>()->set_tag_bind(*m);
    reg().append(m, 0, m->absid);
    update();
    return m;
  }

  // The objects by absid, as the registry holds them now.
  template <typename T>
  T& obj(Absid aid) {
    return reg().insta<T>(aid);
  }
  // The route as drawn on the canvas now, which may differ from the stored linecoords.
  Polyline route(Absid aid) { return sheet().coords(obj<Setsuzoku>(aid).lineid); }
  tk::Coords box_rect(Absid aid) { return sheet().coords(obj<Vemmo>(aid).kuid); }

  // Everything a user could see or the file would store, in a comparable text: per object its
  // stored fields, its canvas items (coordinates and texts, sorted) and its links.
  std::string picture() {
    // Absids and every list are sorted, so two pictures of the same document match whatever the
    // creation order. Each canvas item becomes "[x y ... text]"; an item at 10 20 showing "x"
    // gives "[10 20 x]". Items are found by the tags "<absid>atrb", "<absid>diag" and
    // "<absid>memo".
    std::ostringstream out;
    auto items = [&](const std::string& tag) {
      std::vector<std::string> all;
      for (long id : sheet().find_withtag(tag)) {
        std::ostringstream s;
        for (double v : sheet().coords(id)) s << v << ' ';
        if (sheet().type(id) == "text") s << sheet().itemcget(id, "-text");
        all.push_back(s.str());
      }
      std::sort(all.begin(), all.end());
      std::string joined;
      for (auto& s : all) joined += "[" + s + "]";
      return joined;
    };
    auto nums = [](const auto& v) {
      std::ostringstream s;
      for (auto x : v) s << x << ' ';
      return s.str();
    };
    std::vector<Absid> ids;
    for (auto& e : reg().entries()) ids.push_back(e.absid);
    std::sort(ids.begin(), ids.end());
    for (Absid aid : ids) {
      DocObject& o = reg().vemmo_insta(aid);
      const std::string a = std::to_string(aid);
      out << a << ' ' << o.type << ": ";
      if (auto* b = dynamic_cast<Vemmo*>(&o)) {
        auto lines = b->lineids, memos = b->memoids;
        std::sort(lines.begin(), lines.end());
        std::sort(memos.begin(), memos.end());
        out << "kukei " << nums(b->kukei) << "rect " << nums(sheet().coords(b->kuid)) << "lines "
            << nums(lines) << "memos " << nums(memos) << items(a + "atrb") << items(a + "diag");
      } else if (auto* l = dynamic_cast<Setsuzoku*>(&o)) {
        auto hung = l->lineids;
        std::sort(hung.begin(), hung.end());
        out << "route " << nums(l->linecoords) << "item " << nums(sheet().coords(l->lineid))
            << "ends " << nums(l->frtoids) << "hung " << nums(hung);
      } else if (auto* m = dynamic_cast<MemoText*>(&o)) {
        // A memo without a box writes 0 for its box.
        out << "coords " << nums(m->coords) << "box " << (m->boxid ? *m->boxid : 0) << ' '
            << items(a + "memo");
      }
      out << '\n';
    }
    return out.str();
  }

  // Lines whose ends are not on their objects, described; empty when all are attached.
  std::string detached() {
    // A box-to-box line is attached when its first point lies on one box's border and its last on
    // the other's, in either direction. A child line needs one end on the couple's route and the
    // other on the child's top edge.
    std::string out;
    // Exact comparisons. For r = 0 0 100 50, the point (30, 0) lies on the top edge, but (30, 10)
    // lies inside and fails.
    auto on_edge = [](double x, double y, const tk::Coords& r) {
      const bool in_x = r[0] <= x && x <= r[2], in_y = r[1] <= y && y <= r[3];
      return (in_x && (y == r[1] || y == r[3])) || (in_y && (x == r[0] || x == r[2]));
    };
    for (auto& e : reg().entries()) {
      auto* l = dynamic_cast<Setsuzoku*>(e.obj.get());
      if (!l) continue;
      const Polyline r = sheet().coords(l->lineid);
      // A flat x y list, so the last point is the final two values.
      const double fx = r[0], fy = r[1], lx = r[r.size() - 2], ly = r.back();
      DocObject& a = reg().vemmo_insta(l->frtoids.at(0));
      DocObject& b = reg().vemmo_insta(l->frtoids.at(1));
      bool ok = false;
      if (a.type == "box" && b.type == "box") {
        auto ra = box_rect(a.absid), rb = box_rect(b.absid);
        ok = (on_edge(fx, fy, ra) && on_edge(lx, ly, rb)) ||
             (on_edge(fx, fy, rb) && on_edge(lx, ly, ra));
      } else {
        // Whichever end is not of type "line" is taken as the child box.
        const Absid couple = a.type == "line" ? a.absid : b.absid;
        const Absid child = a.type == "line" ? b.absid : a.absid;
        auto c = box_rect(child);
        const Polyline m = route(couple);
        ok = (is_on_line({fx, fy}, m) && ly == c[1] && c[0] <= lx && lx <= c[2]) ||
             (is_on_line({lx, ly}, m) && fy == c[1] && c[0] <= fx && fx <= c[2]);
      }
      if (!ok) out += "line " + std::to_string(l->absid) + " ";
    }
    return out;
  }

  // Runs a grid-line command as a press on the line in the row/column modes does.
  void rc(const std::string& mode, const std::string& kind, double g) {
    // The op name is "onercins_" plus kind for mode "RcIns", and "onercrmv_" plus kind for any
    // other mode. ops.at throws when no op has that name.
    ed().rc_coord = g;
    ed().ops.at((mode == "RcIns" ? "onercins_" : "onercrmv_") + kind)();
    update();
  }
  // Where a box's texts stand relative to its rectangle's top-left corner.
  std::vector<double> offsets(const std::string& digits, Absid aid) {
    // Two values per text item: x and then y, each minus the rectangle's left or top, in
    // find_withtag's order.
    auto r = box_rect(aid);
    std::vector<double> out;
    for (long id : sheet().find_withtag(digits + "atrb")) {
      auto c = sheet().coords(id);
      out.push_back(c[0] - r[0]);
      out.push_back(c[1] - r[1]);
    }
    return out;
  }
  void undo() {
    ed().feature<Undo>()->undo();
    update();
  }
  // Lets events from other programs (xdotool) arrive and be handled.
  void settle() {
    // Ten updates with 20 ms sleeps between them, about 200 ms in all, then one last update.
    for (int i = 0; i < 10; ++i) {
      update();
      usleep(20000);
    }
    update();
  }
  // Fails, instead of waiting, when f opens a modal dialog.
  void expect_no_dialog(const std::function<void()>& f) {
    // A Tk after callback runs every 20 ms. While nothing holds a grab it reschedules itself,
    // storing the new after id in the shared id so the cancel below hits the pending one. A grab
    // means a modal dialog: the test fails and the grabbing window is destroyed so f can return,
    // and watching stops there.
    auto id = std::make_shared<std::string>();
    std::string watch = tk().command(
        [this, id](const tk::CallArgs& a) {
          std::string g = tk().str({"grab", "current"});
          if (g.empty()) {
            *id = tk().str({"after", 20, a.str(-1)});
            return;
          }
          ADD_FAILURE() << "a dialog opened: " << tk().str({"wm", "title", g});
          tk().call({"destroy", g});
        },
        "nodialog");
    *id = tk().str({"after", 20, watch});
    f();
    // Cancelling and deleting the command keeps the watcher from firing after f.
    tk().call({"after", "cancel", *id});
    tk().delete_command(watch);
  }
};

}  // namespace vemmo::testing

namespace vemmo::testing {

// Real pointer input through the X server, as a user's hand gives it.
inline void xdotool(const std::vector<std::string>& args) {
  // posix_spawnp needs mutable char*, so the arguments are copied. Any failure to start, a signal,
  // or a nonzero exit fails the test, and the ASSERTs return from this function at once.
  std::vector<char*> argv;
  std::string prog = "xdotool";
  argv.push_back(prog.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace vemmo::testing
