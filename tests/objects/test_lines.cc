// Connection lines driven through the running editor: picks, re-routing, deletion, style, undo.
#include <set>

#include "edit/undo.h"
#include "objects/box_ui.h"
#include "edit/move_dlg.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "objects/line_dialogs.h"
#include "model/line_marks.h"
#include "objects/line_ui.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/test_files.h"

namespace vemmo::testing {
namespace {

using Coords = tk::Coords;

Value rv(const Coords& c) {
  List l;
  for (double v : c) l.items.emplace_back(v);
  return l;
}

class LineTest : public EditorTest {
 protected:
  // A registered box without texts on cell column col, row row.
  std::shared_ptr<Vemmo> place(int col, int row) { return place_box(cell_of(col, row)); }

  // A click in the sheet's corner, where nothing answers: the next press is never taken for the
  // second half of a double click, which would open a box's text dialog.
  void settle() { click(5, 5); }

  // A press and release on the box's empty upper-left area.
  void pick(const Vemmo& b) {
    settle();
    click(b.kukei[0] + 10, b.kukei[1] + 10);
  }

  // Answers the line kind question.
  void answer_kind(const std::string& kind, bool ok = true) {
    answer_next_dialog([this, kind, ok](const std::string& top) {
      if (kind == "oyako") tk().call({top + KonOyaDlg::oyako_button, "invoke"});
      tk().call({top + (ok ? KonOyaDlg::ok_button : KonOyaDlg::cancel_button), "invoke"});
    });
  }

  std::shared_ptr<Setsuzoku> last_line() {
    auto& e = ed().doc.registry.entries();
    for (auto it = e.rbegin(); it != e.rend(); ++it)
      if (auto l = std::dynamic_pointer_cast<Setsuzoku>(it->obj)) return l;
    return nullptr;
  }

  // Joins two boxes in line mode, answering the kind question.
  std::shared_ptr<Setsuzoku> join(const Vemmo& a, const Vemmo& b, const std::string& kind) {
    ed().set_mode("Lin");
    pick(a);
    answer_kind(kind);
    pick(b);
    return last_line();
  }

  // Hangs a child from the marriage line clicked at (x, y).
  std::shared_ptr<Setsuzoku> hang(double x, double y, const Vemmo& child) {
    ed().set_mode("Lin");
    click(x, y);
    pick(child);
    return last_line();
  }

  Coords route(const Setsuzoku& l) { return canvas().coords(l.lineid); }
  std::string fill(long item) { return canvas().itemcget(item, "-fill"); }

  void drag(const std::vector<std::pair<double, double>>& path) {
    settle();
    press(path.front().first, path.front().second);
    for (size_t i = 1; i < path.size(); ++i) motion(path[i].first, path[i].second);
    release(path.back().first, path.back().second);
    update();
  }

  void key(const std::string& widget, const std::string& keysym) {
    force_focus(widget);
    event(widget, "<Key-" + keysym + ">");
    update();
  }

  // Right-click on a sheet position; whether a context menu came up.
  bool context_click(double x, double y, const char* menu) {
    const long wx = static_cast<long>(x), wy = static_cast<long>(y);  // the view is unscrolled
    event(Editor::canvas_path, "<ButtonPress-3>", {"-x", wx, "-y", wy});
    event(Editor::canvas_path, "<ButtonRelease-3>", {"-x", wx, "-y", wy});
    update();
    bool shown = tk().integer({"winfo", "ismapped", menu}) == 1;
    // Dismissed as the toolkit does on a click elsewhere, so no later event reaches the menu.
    if (shown) tk().call({"::tk::MenuUnpost", menu});
    update();
    return shown;
  }

  // Opens the style dialog of the line at (x, y) through its context menu, answering it.
  void style_through_menu(double x, double y, std::function<void(const std::string&)> action) {
    ed().set_mode("Nor");
    ASSERT_TRUE(context_click(x, y, Editor::line_pop_menu));
    answer_next_dialog(std::move(action));
    tk().call({Editor::line_pop_menu, "invoke", "スタイル"});
    update();
  }
  void set_entry(const std::string& w, const std::string& text) {
    tk().call({w, "delete", 0, "end"});
    tk().call({w, "insert", 0, text});
  }

  // Husband and wife side by side in row 1, their children below them, the marriage line drawn
  // and the children hung from its middle.
  struct Family {
    std::shared_ptr<Vemmo> h, w, c1, c2;
    std::shared_ptr<Setsuzoku> m, l1, l2;
  };
  Family family(bool second_child = true) {
    Family f;
    f.h = place(1, 1);
    f.w = place(2, 1);
    f.c1 = place(1, 2);
    if (second_child) f.c2 = place(2, 2);
    f.m = join(*f.h, *f.w, "fuhu");
    f.l1 = hang(285, 340, *f.c1);
    if (second_child) f.l2 = hang(285, 340, *f.c2);
    ed().set_mode("Nor");
    return f;
  }

  const UndoStack& stack() { return ed().undolist; }
};

// ---- making lines ----

TEST_F(LineTest, TwoBoxesMakeTheLineOfTheChosenKind) {
  start();
  struct Case {
    const char* kind;
    int c0, r0, c1, r1;  // first and second pick
    Coords route;
    int width;
  };
  const Case cases[] = {
      {"fuhu", 1, 1, 2, 1, {330, 340, 270, 340}, 2},
      {"fuhu", 1, 1, 3, 1, {470, 310, 450, 310, 450, 250, 290, 250, 290, 310, 270, 310}, 2},
      // One column: the route ends at the second box's right edge.
      {"fuhu", 1, 1, 1, 0, {190, 310, 170, 310, 170, 20, 290, 20, 290, 80, 270, 80}, 2},
      {"oyako", 1, 0, 1, 1, {250, 200, 250, 220, 210, 220, 210, 280}, 1},
  };
  for (const auto& c : cases) {
    auto a = place(c.c0, c.r0);
    auto b = place(c.c1, c.r1);
    ed().set_mode("Lin");
    pick(*a);
    EXPECT_EQ(fill(a->kuid), "orange");
    answer_kind(c.kind);
    pick(*b);
    auto l = last_line();
    ASSERT_TRUE(l) << c.kind;
    EXPECT_EQ(l->twoof, c.kind);
    EXPECT_EQ(route(*l), c.route) << c.kind;
    EXPECT_EQ(l->linecoords, c.route);
    EXPECT_EQ(l->frtoids, (std::vector<Absid>{a->absid, b->absid}));
    EXPECT_EQ(a->lineids, std::vector<Absid>{l->absid});
    EXPECT_EQ(b->lineids, std::vector<Absid>{l->absid});
    EXPECT_EQ(ed().doc.registry.find(l->absid)->cid, l->lineid);
    // A new line is black and solid; it thickens by one under the pointer.
    EXPECT_EQ(canvas().itemcget(l->lineid, "-width"), std::to_string(c.width) + ".0");
    EXPECT_EQ(canvas().itemcget(l->lineid, "-activewidth"), std::to_string(c.width + 1) + ".0");
    EXPECT_EQ(fill(l->lineid), "black");
    EXPECT_EQ(canvas().itemcget(l->lineid, "-dash"), "");
    EXPECT_EQ(canvas().gettags(l->lineid), (std::vector<std::string>{"vemmo", "line"}));
    EXPECT_EQ(fill(a->kuid), a->bg_color);
    EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
    EXPECT_EQ(stack().top(), (UndoRecord{"ADD", "LINE", l->to_value()}));
    // A line never pressed has no drag fields in its stored form.
    EXPECT_EQ(l->to_value().as_instance().state.find("keep"), nullptr);

    // Undoing the drawing removes the line and its links.
    ed().feature<Undo>()->undo();
    EXPECT_FALSE(ed().doc.registry.find(l->absid));
    EXPECT_TRUE(canvas().find_withtag("line").empty());
    EXPECT_TRUE(a->lineids.empty());
    EXPECT_TRUE(b->lineids.empty());
    ed().feature<Boxes>()->deleteme(*a);
    ed().feature<Boxes>()->deleteme(*b);
  }
  EXPECT_TRUE(ed().is_modified());
}

TEST_F(LineTest, PicksFollowTheAllowedPairs) {
  start();
  auto h = place(1, 1), w = place(2, 1), c = place(2, 2);
  ed().set_mode("Lin");

  // The same box twice keeps one pick; the other box completes the pair.
  pick(*h);
  pick(*h);
  EXPECT_EQ(ed().feature<Lines>()->line_target.size(), 1u);
  EXPECT_EQ(fill(h->kuid), "orange");
  answer_kind("fuhu");
  pick(*w);
  auto m = last_line();
  ASSERT_TRUE(m);

  // Box then marriage line, and marriage line then box: one route, ends in pick order.
  pick(*c);
  click(285, 340);
  auto first = last_line();
  ASSERT_NE(first, m);
  EXPECT_EQ(first->frtoids, (std::vector<Absid>{c->absid, m->absid}));
  const Coords hung{300, 340, 300, 470, 370, 470, 370, 510};
  EXPECT_EQ(route(*first), hung);
  EXPECT_EQ(fill(c->kuid), c->bg_color);
  ed().feature<Undo>()->undo();
  click(285, 341);  // rounds down to 340
  EXPECT_EQ(fill(m->lineid), "orange");
  pick(*c);
  auto second = last_line();
  EXPECT_EQ(second->frtoids, (std::vector<Absid>{m->absid, c->absid}));
  EXPECT_EQ(route(*second), hung);
  EXPECT_EQ(m->lineids, std::vector<Absid>{second->absid});
  EXPECT_EQ(c->lineids, std::vector<Absid>{second->absid});
  EXPECT_EQ(fill(m->lineid), "black");

  // A parent-child line cannot be picked.
  click(300, 400);
  EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
  EXPECT_EQ(fill(second->lineid), "black");

  // A marriage line after a marriage line is ignored; no menu opens while one end is picked.
  click(285, 340);
  click(315, 340);
  EXPECT_EQ(ed().feature<Lines>()->line_target.size(), 1u);
  EXPECT_FALSE(context_click(285, 340, Editor::line_pop_menu));
  EXPECT_FALSE(context_click(h->kukei[0] + 10, h->kukei[1] + 10, Editor::popup_menu));
  // Escape cancels the pick and gives the line its colour back.
  key(Editor::canvas_path, "Escape");
  EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
  EXPECT_EQ(fill(m->lineid), "black");
  EXPECT_TRUE(context_click(285, 340, Editor::line_pop_menu));

  // Escape and a press on the menu bar cancel a box pick.
  pick(*h);
  key(Editor::canvas_path, "Escape");
  EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
  EXPECT_EQ(fill(h->kuid), h->bg_color);
  pick(*h);
  ed().pre_menu_bar();
  EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
  EXPECT_EQ(fill(h->kuid), h->bg_color);
  EXPECT_EQ(ed().doc.registry.size(), 5u);
}

TEST_F(LineTest, CancellingTheKindQuestionCancelsThePick) {
  start();
  auto h = place(1, 1), w = place(2, 1);
  ed().set_mode("Lin");
  pick(*h);
  answer_next_dialog([this](const std::string& top) { key(top, "Escape"); });
  pick(*w);
  EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
  EXPECT_EQ(fill(h->kuid), h->bg_color);
  EXPECT_FALSE(last_line());
  EXPECT_TRUE(stack().empty());
  // The Cancel button does the same.
  pick(*h);
  answer_kind("fuhu", false);
  pick(*w);
  EXPECT_FALSE(last_line());
  EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
}

// ---- re-routing ----

TEST_F(LineTest, MovingTheRightSpouseGathersHungLinesAtTheConnectionPoint) {
  start();
  auto f = family();
  const Coords m0 = route(*f.m), l10 = route(*f.l1), l20 = route(*f.l2);
  EXPECT_EQ(l10, (Coords{300, 340, 300, 470, 230, 470, 230, 510}));
  drag({{340, 290}, {480, 290}});
  EXPECT_EQ(route(*f.m), (Coords{470, 310, 450, 310, 450, 250, 290, 250, 290, 310, 270, 310}));
  EXPECT_EQ(route(*f.l1), (Coords{440, 250, 440, 470, 230, 470, 230, 510}));
  EXPECT_EQ(route(*f.l2), (Coords{440, 250, 440, 470, 370, 470, 370, 510}));
  EXPECT_EQ(f.l2->linecoords, route(*f.l2));
  ASSERT_EQ(stack().size(), 4u);
  EXPECT_EQ(
      stack().top(),
      (UndoRecord{
          "MOV", "BOX",
          List{{List{{"BOX", f.w->absid, List{{-140.0, 0.0}}}}, List{{"LINE", f.m->absid, rv(m0)}},
                List{{"LINE", f.l1->absid, rv(l10)}}, List{{"LINE", f.l2->absid, rv(l20)}}}}}));
  ed().feature<Undo>()->undo();
  EXPECT_EQ(canvas().coords(f.w->kuid), (Coords{330, 280, 410, 430}));
  EXPECT_EQ(route(*f.m), m0);
  EXPECT_EQ(route(*f.l1), l10);
  EXPECT_EQ(route(*f.l2), l20);
  EXPECT_EQ(f.m->linecoords, m0);
}

TEST_F(LineTest, MovingAChildKeepsItsHungLinesStart) {
  start();
  auto f = family();
  const Coords l20 = route(*f.l2);
  drag({{340, 520}, {480, 520}});
  EXPECT_EQ(route(*f.l2), (Coords{300, 340, 300, 470, 510, 470, 510, 510}));
  EXPECT_EQ(stack().top(), (UndoRecord{"MOV", "BOX",
                                       List{{List{{"BOX", f.c2->absid, List{{-140.0, 0.0}}}},
                                             List{{"LINE", f.l2->absid, rv(l20)}}}}}));
  ed().feature<Undo>()->undo();
  EXPECT_EQ(route(*f.l2), l20);
}

TEST_F(LineTest, DraggingAMarriageLineCarriesItsHungStarts) {
  start();
  auto f = family();
  const Coords m0 = route(*f.m), l10 = route(*f.l1), l20 = route(*f.l2);
  drag({{285, 340}, {285, 352}, {285, 361}});
  EXPECT_EQ(route(*f.m), (Coords{330, 360, 270, 360}));
  EXPECT_EQ(route(*f.l1), (Coords{300, 360, 300, 470, 230, 470, 230, 510}));
  EXPECT_EQ(route(*f.l2), (Coords{300, 360, 300, 470, 370, 470, 370, 510}));
  EXPECT_EQ(stack().top(),
            (UndoRecord{"MOV", "LINE",
                        List{{List{{f.m->absid, rv(m0)}}, List{{f.l1->absid, rv(l10)}},
                              List{{f.l2->absid, rv(l20)}}}}}));
  EXPECT_EQ(f.m->keep, std::optional<std::vector<double>>(m0));
  EXPECT_EQ(*f.m->evy, 360);
  EXPECT_FALSE(f.m->drag_flg);
  ed().feature<Undo>()->undo();
  EXPECT_EQ(route(*f.m), m0);
  EXPECT_EQ(route(*f.l1), l10);
  EXPECT_EQ(route(*f.l2), l20);
}

TEST_F(LineTest, AHungStartOffTheLineJumpsToTheConnectionPoint) {
  start();
  // A couple in one column, and a child hung from the left side of their route: the start,
  // in the middle of the gap left of the column, lies beside the route.
  auto h = place(1, 1), w = place(1, 0), c = place(0, 2);
  auto m = join(*h, *w, "fuhu");
  auto l = hang(170, 200, *c);
  EXPECT_EQ(route(*l), (Coords{160, 200, 160, 470, 90, 470, 90, 510}));
  ed().set_mode("Nor");
  const Coords m0 = route(*m), l0 = route(*l);
  drag({{230, 20}, {230, 31}});
  const Coords m1{190, 310, 170, 310, 170, 30, 290, 30, 290, 80, 270, 80};
  EXPECT_EQ(route(*m), m1);
  // The route has no height at the gap's middle right of the column: the corner above the
  // upper box's right side serves.
  EXPECT_EQ(route(*l), (Coords{290, 30, 290, 470, 90, 470, 90, 510}));
  EXPECT_EQ(
      stack().top(),
      (UndoRecord{"MOV", "LINE", List{{List{{m->absid, rv(m0)}}, List{{l->absid, rv(l0)}}}}}));
  // A drag that leaves the hung start at its height records only the marriage line.
  drag({{170, 150}, {158, 150}});
  EXPECT_EQ(route(*m), (Coords{190, 310, 155, 310, 155, 30, 290, 30, 290, 80, 270, 80}));
  EXPECT_EQ(stack().top(), (UndoRecord{"MOV", "LINE", List{{List{{m->absid, rv(m1)}}}}}));
  ed().feature<Undo>()->undo();
  ed().feature<Undo>()->undo();
  EXPECT_EQ(route(*m), m0);
  EXPECT_EQ(route(*l), l0);
}

TEST_F(LineTest, SegmentDragSnapsToFivePixels) {
  start();
  auto f = family(false);
  const Coords l0 = route(*f.l1);  // 300,340 300,470 230,470 230,510
  struct Case {
    std::pair<double, double> from, to;
    Coords expected;
  };
  const Case cases[] = {
      {{300, 400}, {323, 400}, {320, 340, 320, 470, 230, 470, 230, 510}},
      {{300, 400}, {327, 390}, {325, 340, 325, 470, 230, 470, 230, 510}},
      {{260, 470}, {260, 484}, {300, 340, 300, 480, 230, 480, 230, 510}},
  };
  for (const auto& c : cases) {
    const size_t before = stack().size();
    drag({c.from, c.to});
    EXPECT_EQ(route(*f.l1), c.expected);
    ASSERT_EQ(stack().size(), before + 1);
    EXPECT_EQ(stack().top(), (UndoRecord{"MOV", "LINE", List{{List{{f.l1->absid, rv(l0)}}}}}));
    ed().feature<Undo>()->undo();
    EXPECT_EQ(route(*f.l1), l0);
  }
  // A press without motion changes nothing.
  const size_t records = stack().size();
  drag({{300, 400}});
  EXPECT_EQ(stack().size(), records);
}

TEST_F(LineTest, APressBesideEverySegmentStartsNoDrag) {
  start();
  auto f = family(false);
  const Coords l0 = route(*f.l1);
  // A wide line takes presses farther than 3 pixels from its segments.
  f.l1->line_width = 20;
  ed().feature<Lines>()->line_iconfig(*f.l1);
  drag({{300, 400}, {323, 400}});  // arms a drag on this line
  ed().feature<Undo>()->undo();
  const size_t records = stack().size();
  drag({{308, 400}, {340, 400}, {345, 420}});
  EXPECT_EQ(route(*f.l1), l0);
  EXPECT_EQ(stack().size(), records);
  EXPECT_TRUE(background_errors.empty());
  // The line still answers to a press on a segment.
  drag({{300, 400}, {323, 400}});
  EXPECT_EQ(route(*f.l1), (Coords{320, 340, 320, 470, 230, 470, 230, 510}));
}

// ---- deletion ----

TEST_F(LineTest, DeletingAMarriageLineTakesItsHungLinesInOneRecord) {
  start();
  auto f = family();
  const Coords m0 = route(*f.m), l10 = route(*f.l1), l20 = route(*f.l2);
  for (const char* how : {"delete mode", "menu"}) {
    const std::vector<Absid> hung = f.m->lineids;
    if (std::string(how) == "menu") {
      ed().set_mode("Nor");
      ASSERT_TRUE(context_click(285, 340, Editor::line_pop_menu));
      EXPECT_EQ(ed().cur_insta, ed().doc.registry.find(f.m->absid)->obj);
      tk().call({Editor::line_pop_menu, "invoke", "削除"});
    } else {
      ed().set_mode("Del");
      click(285, 340);
    }
    EXPECT_TRUE(canvas().find_withtag("line").empty()) << how;
    EXPECT_EQ(ed().doc.registry.size(), 4u);
    for (const auto& b : {f.h, f.w, f.c1, f.c2}) EXPECT_TRUE(b->lineids.empty());
    ASSERT_EQ(stack().top().op, "DEL");
    ASSERT_EQ(stack().top().target, "LINE");
    const auto& snaps = stack().top().data.items();
    ASSERT_EQ(snaps.size(), 3u);
    std::vector<Absid> order;
    for (const auto& s : snaps) order.push_back(Setsuzoku::from_value(s)->absid);
    // The hung lines in the marriage line's order, the marriage line last.
    EXPECT_EQ(order, (std::vector<Absid>{hung[0], hung[1], f.m->absid}));
    EXPECT_TRUE(Setsuzoku::from_value(snaps[2])->lineids.empty());

    ed().feature<Undo>()->undo();
    auto m = ed().feature<Lines>()->find(f.m->absid);
    auto l1 = ed().feature<Lines>()->find(f.l1->absid);
    auto l2 = ed().feature<Lines>()->find(f.l2->absid);
    ASSERT_TRUE(m && l1 && l2);
    EXPECT_EQ(route(*m), m0);
    EXPECT_EQ(route(*l1), l10);
    EXPECT_EQ(route(*l2), l20);
    // Undo restores the last deleted first, so the hung lines come back in reverse order.
    EXPECT_EQ(m->lineids, (std::vector<Absid>{hung[1], hung[0]}));
    EXPECT_EQ(f.h->lineids, std::vector<Absid>{m->absid});
    EXPECT_EQ(f.w->lineids, std::vector<Absid>{m->absid});
    EXPECT_EQ(f.c1->lineids, std::vector<Absid>{l1->absid});
    EXPECT_EQ(f.c2->lineids, std::vector<Absid>{l2->absid});
    EXPECT_EQ(ed().doc.registry.find(m->absid)->cid, m->lineid);
    EXPECT_EQ(canvas().itemcget(m->lineid, "-width"), "2.0");
    f.m = m;
    f.l1 = l1;
    f.l2 = l2;
  }
  // The restored lines answer to the mouse again.
  ed().set_mode("Nor");
  drag({{285, 340}, {285, 360}});
  EXPECT_EQ(route(*f.l1), (Coords{300, 360, 300, 470, 230, 470, 230, 510}));
}

TEST_F(LineTest, ABoxWithItsOwnHungLineDeletesEachLineOnce) {
  start();
  auto h = place(1, 1), w = place(2, 1);
  auto m = join(*h, *w, "fuhu");
  auto l = hang(285, 340, *w);  // the wife hangs from her own marriage line
  EXPECT_EQ(w->lineids, (std::vector<Absid>{m->absid, l->absid}));
  ed().set_mode("Del");
  pick(*w);
  EXPECT_EQ(ed().doc.registry.size(), 1u);
  EXPECT_TRUE(h->lineids.empty());
  const auto& snaps = stack().top().data.items();
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(Setsuzoku::from_value(snaps[0])->absid, l->absid);
  EXPECT_EQ(Setsuzoku::from_value(snaps[1])->absid, m->absid);

  ed().feature<Undo>()->undo();
  auto w2 = ed().feature<Boxes>()->find(w->absid);
  ASSERT_TRUE(w2);
  EXPECT_EQ(w2->lineids, (std::vector<Absid>{m->absid, l->absid}));
  EXPECT_EQ(h->lineids, std::vector<Absid>{m->absid});
  EXPECT_EQ(ed().feature<Lines>()->find(m->absid)->lineids, std::vector<Absid>{l->absid});
  EXPECT_EQ(canvas().find_withtag("line").size(), 2u);
}

// ---- style ----

TEST_F(LineTest, StyleDialogRefusesBadValuesAndKeepsOpen) {
  start();
  auto f = family(false);
  struct Case {
    const char* width;
    const char* dash;
    const char* message;
  };
  const Case cases[] = {
      {"0", "", Setsuzoku_Style_dialog::width_error},
      {"100", "", Setsuzoku_Style_dialog::width_error},
      {"05", "", Setsuzoku_Style_dialog::width_error},
      {"５", "", Setsuzoku_Style_dialog::width_error},
      {"2", "4", Setsuzoku_Style_dialog::dash_error},
      {"2", "10,5", Setsuzoku_Style_dialog::dash_error},
      {"2", "3, 5", Setsuzoku_Style_dialog::dash_error},
  };
  EXPECT_EQ(std::string(Setsuzoku_Style_dialog::width_error),
            "1〜99までの値を半角で入力してください");
  EXPECT_EQ(std::string(Setsuzoku_Style_dialog::dash_error),
            "描画ドット数と空白ドット数を半角カンマ区切りで");
  const size_t records = stack().size();
  for (const auto& c : cases) {
    message_boxes.clear();
    bool stayed_open = false;
    style_through_menu(285, 340, [&](const std::string& top) {
      set_entry(top + Setsuzoku_Style_dialog::width_field, c.width);
      set_entry(top + Setsuzoku_Style_dialog::dash_field, c.dash);
      answer_message_box("ok");
      tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
      stayed_open = tk().integer({"winfo", "exists", top}) == 1;
      tk().call({top + Setsuzoku_Style_dialog::cancel_button, "invoke"});
    });
    EXPECT_TRUE(stayed_open) << c.width << "|" << c.dash;
    ASSERT_EQ(message_boxes.size(), 1u) << c.width << "|" << c.dash;
    EXPECT_EQ(message_boxes[0].title, "入力エラー");
    EXPECT_EQ(message_boxes[0].message, c.message);
  }
  EXPECT_EQ(stack().size(), records);
  EXPECT_EQ(fill(f.m->lineid), "black");
}

TEST_F(LineTest, StyleDialogAppliesItsValues) {
  start();
  auto f = family(false);
  struct Case {
    const char* width;
    const char* dash;
    std::vector<int> dash_ptrn;
    int line_width;
  };
  const Case cases[] = {
      {"5", "3,5", {3, 5}, 5},
      {" 12 ", "", {}, 12},
      {"1", "1,2,3", {1, 2, 3}, 1},
  };
  for (const auto& c : cases) {
    const Value before = f.m->to_value();
    ed().clear_modified();
    style_through_menu(285, 340, [&](const std::string& top) {
      EXPECT_EQ(fill(f.m->lineid), "lightblue");
      set_entry(top + Setsuzoku_Style_dialog::width_field, c.width);
      set_entry(top + Setsuzoku_Style_dialog::dash_field, c.dash);
      tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
    });
    EXPECT_EQ(stack().top(), (UndoRecord{"CHG", "LINE", before}));
    EXPECT_EQ(f.m->dash_ptrn, c.dash_ptrn);
    EXPECT_EQ(f.m->line_width, c.line_width);
    EXPECT_EQ(canvas().itemcget(f.m->lineid, "-width"), std::to_string(c.line_width) + ".0");
    EXPECT_EQ(canvas().itemcget(f.m->lineid, "-activewidth"),
              std::to_string(c.line_width + 1) + ".0");
    std::string dash;
    for (int d : c.dash_ptrn) dash += (dash.empty() ? "" : " ") + std::to_string(d);
    EXPECT_EQ(canvas().itemcget(f.m->lineid, "-dash"), dash);
    EXPECT_EQ(fill(f.m->lineid), "black");
    EXPECT_TRUE(ed().is_modified());
  }
}

TEST_F(LineTest, StyleDialogColourReturnAndEscape) {
  start();
  auto f = family(false);
  // The colour chooser's pick becomes the line's colour.
  style_through_menu(285, 340, [&](const std::string& top) {
    answer_next_dialog([this](const std::string& chooser) {
      EXPECT_EQ(tk().str({"wm", "title", chooser}), "接続線：カラー選択");
      pick_color(chooser, "#ff0000");
    });
    tk().call({top + Setsuzoku_Style_dialog::color_button, "invoke"});
    tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
  });
  EXPECT_EQ(f.m->line_color, "#ff0000");
  EXPECT_EQ(fill(f.m->lineid), "#ff0000");

  // Return does not confirm; Escape cancels and the line gets its own colour back.
  const size_t records = stack().size();
  bool open_after_return = false;
  style_through_menu(285, 340, [&](const std::string& top) {
    set_entry(top + Setsuzoku_Style_dialog::width_field, "7");
    key(top + Setsuzoku_Style_dialog::dash_field, "Return");
    open_after_return = tk().integer({"winfo", "exists", top}) == 1;
    key(top + Setsuzoku_Style_dialog::dash_field, "Escape");
  });
  EXPECT_TRUE(open_after_return);
  EXPECT_EQ(stack().size(), records);
  EXPECT_EQ(f.m->line_width, 2);
  EXPECT_EQ(fill(f.m->lineid), "#ff0000");

  // OK without a change still counts as a style change.
  ed().clear_modified();
  style_through_menu(285, 340, [&](const std::string& top) {
    tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
  });
  EXPECT_EQ(stack().size(), records + 1);
  EXPECT_EQ(stack().top().op, "CHG");
  EXPECT_EQ(f.m->line_color, "#ff0000");
  EXPECT_TRUE(ed().is_modified());
}

TEST_F(LineTest, AMarriageLineKeepsItsWidthThroughRedraws) {
  start();
  auto f = family(false);
  style_through_menu(285, 340, [&](const std::string& top) {
    set_entry(top + Setsuzoku_Style_dialog::width_field, "5");
    tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
  });
  style_through_menu(285, 340, [&](const std::string& top) {
    set_entry(top + Setsuzoku_Style_dialog::dash_field, "2,2");
    tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
  });
  // Undoing the dash change redraws the line from its snapshot.
  ed().feature<Undo>()->undo();
  auto m = ed().feature<Lines>()->find(f.m->absid);
  EXPECT_EQ(canvas().itemcget(m->lineid, "-width"), "5.0");
  EXPECT_EQ(canvas().itemcget(m->lineid, "-dash"), "");
  EXPECT_EQ(ed().doc.registry.find(m->absid)->cid, m->lineid);
  // So does the undo of a deletion.
  ed().set_mode("Del");
  click(285, 340);
  ed().feature<Undo>()->undo();
  m = ed().feature<Lines>()->find(f.m->absid);
  EXPECT_EQ(m->line_width, 5);
  EXPECT_EQ(canvas().itemcget(m->lineid, "-width"), "5.0");
}

TEST_F(LineTest, UndoingStyleThenDrawingLeavesNoLine) {
  start();
  auto h = place(1, 1), w = place(2, 1);
  auto m = join(*h, *w, "fuhu");
  style_through_menu(300, 340, [&](const std::string& top) {
    set_entry(top + Setsuzoku_Style_dialog::width_field, "3");
    tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
  });
  EXPECT_EQ(ed().feature<Lines>()->find(m->absid)->line_width, 3);
  ed().feature<Undo>()->undo();
  EXPECT_EQ(ed().feature<Lines>()->find(m->absid)->line_width, 2);
  ed().feature<Undo>()->undo();
  EXPECT_TRUE(canvas().find_withtag("line").empty());
  EXPECT_EQ(ed().doc.registry.size(), 2u);
  EXPECT_TRUE(h->lineids.empty());
  EXPECT_TRUE(w->lineids.empty());
  EXPECT_TRUE(stack().empty());
}

}  // namespace
}  // namespace vemmo::testing

namespace vemmo::testing {
namespace {

// ---- marks of divorce and adoption ----

class LineMarkTest : public LineTest {
 protected:
  // Right-clicks the sheet position through the X server and, in the line menu that comes up,
  // clicks its check entry. Returns the entry's label and whether it showed checked.
  std::pair<std::string, bool> real_toggle(double x, double y) {
    ed().set_mode("Nor");
    LineTest::settle();
    real_click(screen_point(x, y), 3);
    const std::string menu = Editor::line_pop_menu;
    for (int i = 0; i < 200 && !posted(menu); ++i) EditorTest::settle(20);
    if (!posted(menu)) {
      ADD_FAILURE() << "the line menu did not open at " << x << ", " << y;
      return {};
    }
    long entry = -1;
    for (long i = 0; i <= tk().integer({menu, "index", "end"}); ++i)
      if (tk().str({menu, "type", i}) == "checkbutton") entry = i;
    EXPECT_EQ(entry, 1);
    const std::string label = tk().str({menu, "entrycget", entry, "-label"});
    const bool checked = tk().str({"set", Editor::line_mark_var}) == "1";
    const long top = tk().integer({menu, "yposition", entry});
    const long bottom = tk().integer({menu, "yposition", entry + 1});
    real_click({tk().integer({"winfo", "rootx", menu}) + tk().integer({"winfo", "width", menu}) / 2,
                tk().integer({"winfo", "rooty", menu}) + (top + bottom) / 2});
    for (int i = 0; i < 200 && posted(menu); ++i) EditorTest::settle(20);
    EditorTest::settle(50);
    return {label, checked};
  }

  // Toggles the mark of a line through the menu's operation.
  void toggle(const std::shared_ptr<Setsuzoku>& l) {
    ed().cur_insta = l;
    ed().ops.at("linemark")();
  }

  std::vector<Coords> marks(Absid aid) {
    std::vector<Coords> out;
    for (long id : canvas().find_withtag(std::to_string(aid) + "mark"))
      out.push_back(canvas().coords(id));
    return out;
  }
  std::shared_ptr<Setsuzoku> line(Absid aid) { return ed().feature<Lines>()->find(aid); }

  // Where the pure geometry puts a line's marks on the routes as the canvas holds them: a cross
  // clear of the lines hung from it, a double line beside its siblings' lines.
  std::vector<Coords> geometry_marks(Absid aid) {
    auto l = line(aid);
    if (l->has_rikon()) {
      std::vector<Polyline> hung;
      for (Absid h : l->lineids) hung.push_back(route(*line(h)));
      const auto r = rikon_strokes(route(*l), hung);
      return r ? std::vector<Coords>{(*r)[0], (*r)[1]} : std::vector<Coords>{};
    }
    if (l->has_yoshi()) {
      std::vector<Polyline> siblings;
      for (const Setsuzoku* s : ed().feature<Lines>()->siblings_of(*l))
        siblings.push_back(route(*s));
      return yoshi_shapes(route(*l), siblings);
    }
    return {};
  }

  // The marks stand where the pure geometry puts them on the line's current route.
  void expect_marks_follow(Absid rikon_line, Absid yoshi_line) {
    EXPECT_EQ(marks(rikon_line), geometry_marks(rikon_line));
    EXPECT_EQ(marks(yoshi_line), geometry_marks(yoshi_line));
    EXPECT_EQ(line(rikon_line)->markids.size(), 2u);
    EXPECT_EQ(line(yoshi_line)->markids.size(), 2u);
  }

  // Saves the document and opens it again: the lines' drawing as Open makes it.
  std::vector<std::string> drawing_after_open() {
    TempDir dir{"vemmo_marks"};
    EXPECT_TRUE(ed().feature<DocFiles>()->saveto(dir / "open.sav"));
    ed().feature<DocFiles>()->open_file(dir / "open.sav");
    return drawing();
  }

  // Every item of the lines as drawn: kind, points, tags and looks, in a stable order.
  std::vector<std::string> drawing() {
    std::vector<std::string> out;
    for (long id : canvas().find_withtag("line")) {
      const std::string k = std::to_string(id);
      std::string d = canvas().type(k) + " " + tk().str({Editor::canvas_path, "coords", id});
      auto tags = canvas().gettags(id);
      std::erase(tags, "current");
      std::sort(tags.begin(), tags.end());
      for (const auto& t : tags) d += " " + t;
      const bool text = canvas().type(k) == "text";
      for (const char* o : text ? std::vector<const char*>{"-fill", "-text", "-font"}
                                : std::vector<const char*>{"-fill", "-width", "-dash"})
        d += " " + canvas().itemcget(k, o);
      out.push_back(d);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(LineMarkTest, ARealRightClickTogglesEachMarkAndUndoTakesItBack) {
  start();
  auto f = family(false);
  const std::string mtag = std::to_string(f.m->absid) + "mark";
  const std::string ltag = std::to_string(f.l1->absid) + "mark";
  const Value m_before = f.m->to_value();

  // The marriage line (330, 340) -> (270, 340), beside its middle.
  EXPECT_EQ(real_toggle(285, 340), (std::pair<std::string, bool>{"離婚の印", false}));
  EXPECT_EQ(f.m->rikon, std::optional<int>(1));
  // The right half: the child's line leaves the middle.
  EXPECT_EQ(marks(f.m->absid),
            (std::vector<Coords>{{307.5, 332.5, 322.5, 347.5}, {307.5, 347.5, 322.5, 332.5}}));
  for (long id : canvas().find_withtag(mtag)) {
    EXPECT_EQ(canvas().gettags(id), (std::vector<std::string>{"vemmo", "line", mtag}));
    EXPECT_EQ(fill(id), "black");
    EXPECT_EQ(canvas().itemcget(id, "-width"), "2.0");
  }
  EXPECT_EQ(stack().top(), (UndoRecord{"CHG", "LINE", m_before}));
  EXPECT_TRUE(ed().is_modified());

  // The hung child's line (300, 340), (300, 470), (230, 470), (230, 510).
  EXPECT_EQ(real_toggle(300, 420), (std::pair<std::string, bool>{"養子縁組（二重線）", false}));
  auto l1 = line(f.l1->absid);
  EXPECT_EQ(l1->yoshi, std::optional<int>(1));
  EXPECT_EQ(marks(l1->absid),
            (std::vector<Coords>{{301.5, 340, 301.5, 471.5, 231.5, 471.5, 231.5, 510},
                                 {298.5, 340, 298.5, 468.5, 228.5, 468.5, 228.5, 510}}));
  EXPECT_EQ(fill(l1->lineid), "");  // only the two lines show
  EXPECT_EQ(fill(canvas().find_withtag(ltag).front()), "black");

  // On one of the two lines, away from the line's own route: the mark answers for the line.
  EXPECT_EQ(real_toggle(302, 420), (std::pair<std::string, bool>{"養子縁組（二重線）", true}));
  EXPECT_FALSE(l1->yoshi);
  EXPECT_TRUE(canvas().find_withtag(ltag).empty());
  EXPECT_EQ(fill(l1->lineid), "black");
  EXPECT_EQ(real_toggle(285, 340), (std::pair<std::string, bool>{"離婚の印", true}));
  EXPECT_FALSE(f.m->rikon);
  EXPECT_FALSE(f.m->to_value().as_instance().state.find("rikon"));
  EXPECT_TRUE(canvas().find_withtag(mtag).empty());

  ed().feature<Undo>()->undo();  // the cross comes back
  EXPECT_EQ(line(f.m->absid)->rikon, std::optional<int>(1));
  EXPECT_EQ(marks(f.m->absid).size(), 2u);
  ed().feature<Undo>()->undo();  // the double line comes back
  EXPECT_EQ(line(f.l1->absid)->yoshi, std::optional<int>(1));
  EXPECT_EQ(marks(f.l1->absid).size(), 2u);
  EXPECT_EQ(fill(line(f.l1->absid)->lineid), "");
  ed().feature<Undo>()->undo();
  EXPECT_FALSE(line(f.l1->absid)->yoshi);
  EXPECT_TRUE(canvas().find_withtag(ltag).empty());
  EXPECT_EQ(fill(line(f.l1->absid)->lineid), "black");
  ed().feature<Undo>()->undo();
  Value restored = line(f.m->absid)->to_value();
  restored.as_instance().state.set("lineid", m_before.as_instance().state.find("lineid")->as_int());
  EXPECT_EQ(restored, m_before);
  EXPECT_TRUE(canvas().find_withtag(mtag).empty());
}

// Where two lines meet, a right-click picks one: while its menu is up, that one is marked.
TEST_F(LineMarkTest, TheObjectOfAPostedMenuIsMarkedUntilTheMenuCloses) {
  start();
  auto f = family(false);
  auto mark_coords = [this] {
    std::vector<Coords> out;
    for (long id : canvas().find_withtag(Editor::popup_mark_tag)) {
      out.push_back(canvas().coords(id));
      EXPECT_EQ(canvas().gettags(id), std::vector<std::string>{Editor::popup_mark_tag});
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  auto open_at = [this](double x, double y, const char* menu) {
    ed().set_mode("Nor");
    LineTest::settle();
    real_click(screen_point(x, y), 3);
    for (int i = 0; i < 200 && !posted(menu); ++i) EditorTest::settle(20);
    return posted(menu);
  };
  // Where the child's line leaves the marriage line.
  ASSERT_TRUE(open_at(300, 340, Editor::line_pop_menu));
  auto picked = std::dynamic_pointer_cast<Setsuzoku>(ed().cur_insta);
  ASSERT_TRUE(picked);
  EXPECT_EQ(mark_coords(), std::vector<Coords>{route(*picked)});
  // Beneath the line it marks, so the line itself still shows.
  const auto halo = canvas().find_withtag(Editor::popup_mark_tag);
  ASSERT_FALSE(halo.empty());
  EXPECT_EQ(canvas().find_below(picked->lineid), halo.front());
  close_menus();
  update();
  EXPECT_TRUE(mark_coords().empty());

  // A box by a frame around its rectangle.
  ASSERT_TRUE(open_at(f.c1->kukei[0] + 40, f.c1->kukei[1] + 75, Editor::popup_menu));
  const auto& k = f.c1->kukei;
  EXPECT_EQ(mark_coords(), (std::vector<Coords>{{k[0] - 3, k[1] - 3, k[2] + 3, k[3] + 3}}));
  close_menus();
  update();
  EXPECT_TRUE(mark_coords().empty());
}

TEST_F(LineMarkTest, MarksFollowTheirLinesAndComeBackFromTheFile) {
  start();
  auto f = family(false);
  const Absid m = f.m->absid, l1 = f.l1->absid;
  toggle(f.m);
  toggle(f.l1);
  expect_marks_follow(m, l1);

  struct Step {
    const char* what;
    std::function<void()> act;
    int undos;  // taken back right after the check
  };
  const Step steps[] = {
      // Between the couple and the child: the child's line is routed anew.
      {"row inserted below the couple",
       [&] {
         ed().rc_coord = 510;
         ed().ops.at("onercins_row")();
         EXPECT_EQ(route(*line(l1)), (Coords{300, 340, 300, 700, 230, 700, 230, 740}));
       },
       1},
      // Above everything: all lines move whole.
      {"row inserted above the family",
       [&] {
         ed().rc_coord = 280;
         ed().ops.at("onercins_row")();
       },
       1},
      {"column deleted left of the family",
       [&] {
         ed().rc_coord = 50;
         ed().ops.at("onercrmv_column")();
       },
       1},
      // The wife one column further: the marriage line goes over the empty cell and the cross
      // stands on its upper run, left of the child's line, which leaves it at 440.
      {"wife dragged",
       [&] {
         drag({{340, 290}, {480, 290}});
         EXPECT_EQ(marks(m), (std::vector<Coords>{{353, 238, 377, 262}, {353, 262, 377, 238}}));
       },
       1},
      // The double line follows a segment of its own line as it is dragged.
      {"segment dragged",
       [&] {
         settle();
         press(265, 470);
         motion(265, 480);
         EXPECT_EQ(marks(l1).front(), double_line(canvas().coords(line(l1)->lineid))[0]);
         motion(265, 491);
         release(265, 491);
         update();
         EXPECT_EQ(route(*line(l1)), (Coords{300, 340, 300, 490, 230, 490, 230, 510}));
       },
       1},
      {"moved all",
       [&] {
         answer_next_dialog([this](const std::string& top) {
           EditorTest::fill(top + MoveDlg::e1_field, "1");
           tk().call({top + MoveDlg::ok_button, "invoke"});
         });
         ed().ops.at("mov_all")();
         EXPECT_EQ(route(*line(m)), (Coords{470, 340, 410, 340}));
       },
       1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    expect_marks_follow(m, l1);
    for (int i = 0; i < s.undos; ++i) ed().feature<Undo>()->undo();
    expect_marks_follow(m, l1);
  }

  TempDir dir{"vemmo_marks"};
  const std::vector<std::string> before = drawing();
  ASSERT_TRUE(ed().feature<DocFiles>()->saveto(dir / "marks.sav"));
  ed().feature<DocFiles>()->open_file(dir / "marks.sav");
  EXPECT_EQ(drawing(), before);
  EXPECT_TRUE(line(m)->has_rikon());
  EXPECT_TRUE(line(l1)->has_yoshi());
  expect_marks_follow(m, l1);
}

TEST_F(LineMarkTest, MarksTakeTheLinesLooksAndAppearInTheSvg) {
  start();
  auto f = family(false);
  toggle(f.m);
  toggle(f.l1);
  style_through_menu(300, 420, [&](const std::string& top) {
    EXPECT_EQ(fill(line(f.l1->absid)->markids.front()), "lightblue");
    set_entry(top + Setsuzoku_Style_dialog::dash_field, "4,2");
    tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
  });
  for (long id : line(f.l1->absid)->markids) EXPECT_EQ(canvas().itemcget(id, "-dash"), "4 2");
  for (long id : line(f.l1->absid)->markids) EXPECT_EQ(fill(id), "black");

  TempDir dir{"vemmo_marks"};
  SvgOutput svg(ed());
  answer_message_box("ok");
  ASSERT_EQ(svg.svgout(dir / "marks.svg"), dir / "marks.svg");
  const std::string out = read_all(dir / "marks.svg");
  for (const char* element : {
           "<line x1=\"307.5\" y1=\"332.5\" x2=\"322.5\" y2=\"347.5\" stroke=\"#000\" "
           "fill=\"none\" stroke-width=\"2.0\"/>",
           "<line x1=\"307.5\" y1=\"347.5\" x2=\"322.5\" y2=\"332.5\" stroke=\"#000\" "
           "fill=\"none\" stroke-width=\"2.0\"/>",
           "<polyline points=\"301.5,340.0 301.5,471.5 231.5,471.5 231.5,510.0\" stroke=\"#000\" "
           "fill=\"none\" stroke-dasharray=\"4,2\" stroke-dashoffset=\"0\" "
           "stroke-linejoin=\"round\"/>",
           "<polyline points=\"298.5,340.0 298.5,468.5 228.5,468.5 228.5,510.0\" stroke=\"#000\" "
           "fill=\"none\" stroke-dasharray=\"4,2\" stroke-dashoffset=\"0\" "
           "stroke-linejoin=\"round\"/>",
       })
    EXPECT_NE(out.find(element), std::string::npos) << element << "\n" << out;
  // The double line's own item stays, stroked with nothing.
  EXPECT_NE(out.find("<polyline points=\"300.0,340.0 300.0,470.0 230.0,470.0 230.0,510.0\" "
                     "stroke=\"none\""),
            std::string::npos);
  // The sheet is drawn again with its marks.
  expect_marks_follow(f.m->absid, f.l1->absid);
}

// Two children hang from the couple in columns 2 and 3: their lines share the stem from
// (300, 340) and the bar at 470 as far as column 2. Only the adopted child's own part is double.
TEST_F(LineMarkTest, TheDoubleLineLeavesWhatASiblingSharesSingle) {
  start();
  auto h = place(1, 1), w = place(2, 1), c1 = place(2, 2), c2 = place(3, 2);
  join(*h, *w, "fuhu");
  const Absid l1 = hang(285, 340, *c1)->absid, l2 = hang(285, 340, *c2)->absid;
  EXPECT_EQ(route(*line(l2)), (Coords{300, 340, 300, 470, 510, 470, 510, 510}));
  // On the adopted child's own drop.
  EXPECT_EQ(real_toggle(510, 495), (std::pair<std::string, bool>{"養子縁組（二重線）", false}));
  const auto own = double_line({370, 470, 510, 470, 510, 510});
  EXPECT_EQ(marks(l2), (std::vector<Coords>{own[0], own[1], {300, 340, 300, 470, 370, 470}}));
  EXPECT_EQ(fill(line(l2)->lineid), "");

  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<Coords> l2_marks;  // none: as the geometry puts them
  };
  const auto whole = double_line({300, 340, 300, 470, 510, 470, 510, 510});
  const Step steps[] = {
      {"sibling deleted",
       [&] {
         ed().cur_insta = line(l1);
         ed().ops.at("linedelete")();
       },
       {whole[0], whole[1]}},
      // The sibling is adopted too: the part they share stays single on both.
      {"sibling adopted", [&] { toggle(line(l1)); }, {}},
      // The sibling moves to the other side: only the stem is shared.
      {"sibling's child moved left",
       [&] { drag({{340, 520}, {200, 520}}); },
       {double_line({300, 470, 510, 470, 510, 510})[0],
        double_line({300, 470, 510, 470, 510, 510})[1], {300, 340, 300, 470}}},
      // Its own line dragged down: the sibling's bar no longer runs along it.
      {"own bar dragged",
       [&] {
         settle();
         press(450, 470);
         motion(450, 481);
         release(450, 481);
         update();
       },
       {}},
  };
  const std::vector<Coords> start_marks = marks(l2);
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    st.act();
    EXPECT_EQ(marks(l2), geometry_marks(l2));
    if (!st.l2_marks.empty()) EXPECT_EQ(marks(l2), st.l2_marks);
    if (line(l1) && line(l1)->has_yoshi()) EXPECT_EQ(marks(l1), geometry_marks(l1));
    ed().feature<Undo>()->undo();
    EXPECT_EQ(marks(l2), start_marks);
  }
  const std::vector<std::string> before = drawing();
  EXPECT_EQ(drawing_after_open(), before);
}

// Lines drawn from one parent's box share its stub and bar the same way; the line from that
// parent's own parent into its box is no sibling of them.
TEST_F(LineMarkTest, LinesFromOneBoxShareTheirStubSingle) {
  start();
  auto g = place(1, 0), p = place(1, 1), a = place(2, 2), b = place(3, 2);
  join(*g, *p, "oyako");
  const Absid la = join(*p, *a, "oyako")->absid, lb = join(*p, *b, "oyako")->absid;
  EXPECT_EQ(route(*line(lb)), (Coords{250, 430, 250, 450, 490, 450, 490, 510}));
  toggle(line(lb));
  const auto own = double_line({350, 450, 490, 450, 490, 510});
  EXPECT_EQ(marks(lb), (std::vector<Coords>{own[0], own[1], {250, 430, 250, 450, 350, 450}}));
  ed().cur_insta = line(la);
  ed().ops.at("linedelete")();
  const auto whole = double_line({250, 430, 250, 450, 490, 450, 490, 510});
  EXPECT_EQ(marks(lb), (std::vector<Coords>{whole[0], whole[1]}));
  ed().feature<Undo>()->undo();
  EXPECT_EQ(marks(lb), (std::vector<Coords>{own[0], own[1], {250, 430, 250, 450, 350, 450}}));
}

// Wherever the couple's children hang from it, no line hung from the marriage line, nor its
// marks, meets the cross on the canvas.
TEST_F(LineMarkTest, TheDivorceCrossKeepsClearOfEveryHungLine) {
  start();
  auto f = family();
  EXPECT_EQ(real_toggle(280, 340), (std::pair<std::string, bool>{"離婚の印", false}));
  toggle(f.l2);
  auto clear = [&] {
    const Coords box = canvas().bbox_items(line(f.m->absid)->markids);
    ASSERT_EQ(box.size(), 4u);
    std::set<long> hung;
    for (Absid h : line(f.m->absid)->lineids) {
      hung.insert(line(h)->lineid);
      hung.insert(line(h)->markids.begin(), line(h)->markids.end());
    }
    for (long id : canvas().find_overlapping(box[0], box[1], box[2], box[3]))
      EXPECT_FALSE(hung.count(id)) << "item " << id << " under the cross " << box[0] << ","
                                   << box[1] << " " << box[2] << "," << box[3];
    EXPECT_EQ(marks(f.m->absid), geometry_marks(f.m->absid));
  };
  clear();
  const std::function<void()> layouts[] = {
      [&] { drag({{340, 290}, {480, 290}}); },  // the wife a column further
      [&] { drag({{340, 520}, {480, 520}}); },  // a child a column further
      [&] { drag({{210, 290}, {60, 290}}); },   // the husband a column back
      // The adopted child's stem dragged right by the real pointer: its start moves along the
      // marriage line.
      [&] {
        LineTest::settle();
        const auto p = screen_point(300, 400), q = screen_point(320, 400);
        xdo({"mousemove", std::to_string(p.first), std::to_string(p.second), "mousedown", "1",
             "mousemove", std::to_string(q.first), std::to_string(q.second), "mouseup", "1"});
        EditorTest::settle(50);
        EXPECT_EQ(route(*line(f.l2->absid)), (Coords{320, 340, 320, 470, 370, 470, 370, 510}));
      },
  };
  for (const auto& act : layouts) {
    act();
    clear();
    ed().feature<Undo>()->undo();
    clear();
  }
}

// The cross is drawn solid when its marriage line is given a dash, the same as Open draws it.
TEST_F(LineMarkTest, TheCrossStaysSolidUnderADashedLine) {
  start();
  auto f = family(false);
  toggle(f.m);
  style_through_menu(280, 340, [&](const std::string& top) {
    set_entry(top + Setsuzoku_Style_dialog::dash_field, "4,2");
    tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
  });
  EXPECT_EQ(canvas().itemcget(f.m->lineid, "-dash"), "4 2");
  for (long id : line(f.m->absid)->markids) EXPECT_EQ(canvas().itemcget(id, "-dash"), "");
  const std::vector<std::string> before = drawing();
  EXPECT_EQ(drawing_after_open(), before);
}

// A route change makes the marks anew: they are dashed as Open dashes them, also where a wide
// line's pattern is drawn longer than stored.
TEST_F(LineMarkTest, MarksAfterARouteChangeAreTheMarksOpenDraws) {
  start();
  auto f = family(false);
  toggle(f.m);
  toggle(f.l1);
  for (auto [x, y] : {std::pair{280.0, 340.0}, std::pair{300.0, 420.0}})
    style_through_menu(x, y, [&](const std::string& top) {
      set_entry(top + Setsuzoku_Style_dialog::width_field, "30");
      set_entry(top + Setsuzoku_Style_dialog::dash_field, "1,1");
      tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
    });
  const std::function<void()> changes[] = {
      [&] { drag({{210, 520}, {60, 520}}); },   // the child a column back
      [&] { drag({{340, 290}, {480, 290}}); },  // the wife a column further
  };
  for (const auto& change : changes) {
    change();
    for (long id : line(f.l1->absid)->markids) EXPECT_EQ(canvas().itemcget(id, "-dash"), "3 3");
    const std::vector<std::string> before = drawing();
    EXPECT_EQ(drawing_after_open(), before);
  }
}

}  // namespace
}  // namespace vemmo::testing
