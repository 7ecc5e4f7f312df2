// The 表示 menu's zoom on the running editor: only the view changes, and the mouse hits the
// same objects at any zoom.
#include <cmath>
#include <string>
#include <vector>

#include "app/tk/canvas.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "objects/box_ui.h"
#include "objects/line_dialogs.h"
#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "sheet/zoom_steps.h"
#include "tests/files/sample_document.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

TEST(ZoomSteps, StepsFitAndPercent) {
  struct Case {
    double from, up, down;
  };
  for (const Case& c : {Case{1.0, 1.25, 0.9}, Case{0.25, 0.33, 0.25}, Case{4.0, 4.0, 3.0},
                        Case{0.8, 0.9, 0.75}, Case{0.33, 0.5, 0.25}})
    EXPECT_EQ(std::pair(zoom::larger(c.from), zoom::smaller(c.from)), std::pair(c.up, c.down))
        << c.from;
  EXPECT_EQ(zoom::fitting(1000, 500, 1000, 1000), 1.0);
  EXPECT_EQ(zoom::fitting(1000, 500, 999, 1000), 0.9);
  EXPECT_EQ(zoom::fitting(100, 100, 1000, 1000), 4.0);
  EXPECT_EQ(zoom::fitting(100000, 100, 1000, 1000), 0.25);
  EXPECT_EQ(zoom::percent(0.33), "33%");
  EXPECT_EQ(zoom::percent(1.25), "125%");
}

class ZoomTest : public testing::EditorTest {
 protected:
  void open_sample() {
    write_document(dir_ / "a.sav", testing::sample_entries(), testing::sample_settings());
    ed().feature<DocFiles>()->open_file(dir_ / "a.sav");
    update();
  }
  std::vector<double> raw_coords(long id) {
    return tk().to_doubles(tk().call({Editor::canvas_path, "coords", id}));
  }
  std::string bar_label() {
    for (long i = 0; i <= tk().integer({Editor::menu_bar, "index", "end"}); ++i)
      if (tk().str({Editor::menu_bar, "entrycget", i, "-menu"}) == Editor::view_menu)
        return tk().str({Editor::menu_bar, "entrycget", i, "-label"});
    return "";
  }
  long font_size(const std::string& font) { return std::abs(tk().to_long(tk().to_list(font)[1])); }
  const Vemmo& first_box() {
    for (const auto& e : ed().doc.registry.entries())
      if (e.obj->type == "box") return dynamic_cast<const Vemmo&>(*e.obj);
    throw std::runtime_error("no box");
  }
  testing::TempDir dir_{"vemmo_zoom"};
};

TEST_F(ZoomTest, EveryStepChangesOnlyTheView) {
  start();
  open_sample();
  const auto before = canvas_state();
  const Value doc = document_without_canvas_ids();
  SvgOutput svg(ed());
  const auto print_form = svg.print_form_text(true, 30);
  ASSERT_TRUE(print_form);
  EXPECT_EQ(bar_label(), "V)表示 100%");

  auto check_step = [&](double z) {
    SCOPED_TRACE(z);
    EXPECT_EQ(canvas().zoom(), z);
    EXPECT_EQ(bar_label(), "V)表示 " + zoom::percent(z));
    const Vemmo& b = first_box();
    // The box is drawn z times as large, and the editor still reads its place unscaled.
    auto raw = raw_coords(b.kuid);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(raw[i], b.kukei[i] * z, 1e-6);
    EXPECT_EQ(canvas().coords(b.kuid), b.kukei);
    // Texts at the zoomed size, in whole sizes as Tk takes them.
    for (long id : canvas().find_withtag("vemmo")) {
      if (canvas().type(id) != "text") continue;
      const long size = font_size(canvas().itemcget(id, "-font"));
      EXPECT_EQ(font_size(tk().str({Editor::canvas_path, "itemcget", id, "-font"})),
                std::max(1L, std::lround(size * z)));
    }
    EXPECT_EQ(document_without_canvas_ids(), doc);
  };
  while (canvas().zoom() < zoom::kMax) {
    ed().ops.at("zoom_in")();
    check_step(canvas().zoom());
  }
  EXPECT_FALSE(ed().ops.at("zoom_in").is_enabled());
  // The files written are those of 100%, and the view comes back as it was.
  EXPECT_EQ(svg.print_form_text(true, 30), print_form);
  EXPECT_EQ(canvas().zoom(), zoom::kMax);
  check_step(zoom::kMax);
  while (canvas().zoom() > zoom::kMin) {
    ed().ops.at("zoom_out")();
    check_step(canvas().zoom());
  }
  EXPECT_FALSE(ed().ops.at("zoom_out").is_enabled());
  ed().ops.at("zoom_actual")();
  EXPECT_EQ(canvas_state(), before);
  EXPECT_EQ(bar_label(), "V)表示 100%");
  EXPECT_FALSE(ed().is_modified());
}

TEST_F(ZoomTest, EditsAtAZoomAreTheEditsOf100Percent) {
  // The same steps at 100% and at 200% give the same document.
  std::vector<Value> results;
  for (double z : {1.0, 2.0}) {
    SCOPED_TRACE(z);
    if (z != 1.0) restart_interpreter();
    start();
    tk().call({"wm", "geometry", Editor::root, "900x700+0+0"});
    update();
    while (canvas().zoom() < z) ed().ops.at("zoom_in")();
    ed().set_mode("Box");
    const Cell a = cell_of(1, 1), b = cell_of(3, 1);
    for (const Cell& c : {a, b}) {
      answer_next_dialog([this](const std::string& top) {
        fill(top + ".body.name", "相続　太郎");
        tk().call({top + ".box.ok", "invoke"});
      });
      click(c[0] + 20, c[1] + 20);
    }
    ASSERT_EQ(ed().doc.registry.size(), 2u);
    // A drag moves a box by whole cells, as at 100%.
    ed().set_mode("Nor");
    press(b[0] + 30, b[1] + 30);
    motion(b[0] + 30 + xttl, b[1] + 30 + yttl);
    release(b[0] + 30 + xttl, b[1] + 30 + yttl);
    // A marriage line between them.
    ed().set_mode("Lin");
    click(a[0] + 10, a[1] + 10);
    answer_next_dialog([this](const std::string& top) {
      tk().call({top + KonOyaDlg::ok_button, "invoke"});
    });
    click(b[0] + xttl + 10, b[1] + yttl + 10);
    ASSERT_EQ(ed().doc.registry.size(), 3u);
    ed().set_mode("Nor");
    results.push_back(document_without_canvas_ids());
    ed().ops.at("zoom_actual")();
    EXPECT_EQ(document_without_canvas_ids(), results.back());
  }
  EXPECT_EQ(results[0], results[1]);
}

// After edits at a zoom, Tk shows every item at its stored place times the zoom; compared before
// going back to 100%, which gives every item its exact place again and would hide a slip.
TEST_F(ZoomTest, AfterADragARowAndAnUndoTheSheetShowsTheStoredPlacesZoomed) {
  start();
  tk().call({"wm", "geometry", Editor::root, "1000x800+0+0"});
  open_sample();
  while (canvas().zoom() < 1.5) ed().ops.at("zoom_in")();
  const double z = canvas().zoom();
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    for (const auto& e : ed().doc.registry.entries()) {
      if (const auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) {
        auto raw = raw_coords(b->kuid);
        ASSERT_EQ(raw.size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(raw[i], b->kukei[i] * z, 1e-6) << "box " << b->absid;
      } else if (const auto* l = dynamic_cast<const Setsuzoku*>(e.obj.get())) {
        auto raw = raw_coords(l->lineid);
        ASSERT_EQ(raw.size(), l->linecoords.size());
        for (size_t i = 0; i < raw.size(); ++i)
          EXPECT_NEAR(raw[i], l->linecoords[i] * z, 1e-6) << "line " << l->absid;
      } else if (const auto* m = dynamic_cast<const MemoText*>(e.obj.get())) {
        if (m->text_items.empty()) continue;
        auto raw = raw_coords(m->text_items.front());
        EXPECT_NEAR(raw[0], m->coords[0] * z, 1e-6) << "memo " << m->absid;
        EXPECT_NEAR(raw[1], m->coords[1] * z, 1e-6) << "memo " << m->absid;
      }
    }
    // Every other item of the drawing (texts, diagonals, marks) where the editor holds it.
    for (long id : canvas().find_withtag("vemmo")) {
      auto raw = raw_coords(id);
      auto at = canvas().coords(id);
      ASSERT_EQ(raw.size(), at.size());
      for (size_t i = 0; i < raw.size(); ++i) EXPECT_NEAR(raw[i], at[i] * z, 1e-6) << "item " << id;
    }
  };
  check("opened");
  // A drag of the first box by its empty corner one cell down, its line following.
  const Vemmo& b = first_box();
  const double x = b.kukei[0] + 10, y = b.kukei[1] + 10;
  press(x, y);
  motion(x, y + yttl);
  release(x, y + yttl);
  ASSERT_FALSE(ed().undolist.empty());
  ASSERT_EQ(ed().undolist.top().op, "MOV");
  check("after the drag");
  ed().rc_coord = ymargin + yttl * 0 - yspace / 2.0;
  ed().ops.at("onercins_row")();
  update();
  check("after a row inserted");
  ed().rc_coord = xmargin - xspace / 2.0;
  ed().ops.at("onercins_column")();
  update();
  check("after a column inserted");
  for (int i = 0; i < 3; ++i) {
    ed().ops.at("undo")();
    update();
    check("after an undo");
  }
}

TEST_F(ZoomTest, RealKeysWheelAndClicks) {
  start();
  tk().call({"wm", "geometry", Editor::root, "900x700+0+0"});
  open_sample();
  settle();
  real_key("ctrl+plus");
  EXPECT_EQ(canvas().zoom(), 1.25);
  real_key("ctrl+equal");
  EXPECT_EQ(canvas().zoom(), 1.5);
  real_key("ctrl+minus");
  EXPECT_EQ(canvas().zoom(), 1.25);
  real_key("ctrl+0");
  EXPECT_EQ(canvas().zoom(), 1.0);

  // The 表示 menu of the bar, after 編集, and its 拡大 entry.
  real_click(menubar_point(2));
  ASSERT_TRUE(posted(Editor::view_menu));
  const std::string view = shown_menu(Editor::view_menu);
  EXPECT_EQ(tk().str({view, "entrycget", 0, "-label"}), "拡大");
  real_click({tk().integer({"winfo", "rootx", view}) + 20,
              tk().integer({"winfo", "rooty", view}) + tk().integer({view, "yposition", 0}) + 5});
  EXPECT_EQ(canvas().zoom(), 1.25);
  while (canvas().zoom() < 2.0) ed().ops.at("zoom_in")();

  // At 200% the box is twice as wide on the screen, and a right-click on it opens its menu.
  const Vemmo& b = first_box();
  auto bbox = tk().to_doubles(tk().call({Editor::canvas_path, "bbox", b.kuid}));
  EXPECT_NEAR(bbox[2] - bbox[0], 2 * (b.kukei[2] - b.kukei[0]), 4);
  const double cx = (b.kukei[0] + b.kukei[2]) / 2, cy = b.kukei[1] + 8;
  // Zooming kept the window's middle in place; the box is brought into view.
  canvas().scroll_to(cx, cy, 300, 250);
  update();
  real_click(screen_point(cx, cy), 3);
  EXPECT_TRUE(posted(Editor::popup_menu));
  EXPECT_EQ(ed().cur_insta.get(), &b);
  close_menus();

  // Ctrl and the wheel zoom around the pointer: the sheet point under it stays (away from the
  // sheet's edges, where the view cannot follow).
  auto far = place_box(cell_of(8, 4));
  const double fx = far->kukei[0] + 20, fy = far->kukei[1] + 20;
  canvas().scroll_to(fx, fy, 200, 150);
  update();
  auto p = screen_point(fx, fy);
  xdo({"mousemove", std::to_string(p.first), std::to_string(p.second)});
  xdo({"keydown", "ctrl"});
  xdo({"click", "5"});
  xdo({"keyup", "ctrl"});
  EXPECT_EQ(canvas().zoom(), 1.5);
  auto q = screen_point(fx, fy);
  EXPECT_NEAR(q.first, p.first, 1);
  EXPECT_NEAR(q.second, p.second, 1);
}

TEST_F(ZoomTest, TheWholeDrawingInTheWindow) {
  start();
  tk().call({"wm", "geometry", Editor::root, "600x400+0+0"});
  update();
  EXPECT_FALSE(ed().ops.at("zoom_fit").is_enabled());
  auto far = place_box(cell_of(12, 6));
  auto near = place_box(cell_of(0, 0));
  ed().ops.at("zoom_fit")();
  const double w = tk().integer({"winfo", "width", Editor::canvas_path});
  const double h = tk().integer({"winfo", "height", Editor::canvas_path});
  EXPECT_LT(canvas().zoom(), 1.0);
  for (const auto& b : {far, near}) {
    auto [x0, y0] = canvas().window_point(b->kukei[0], b->kukei[1]);
    auto [x1, y1] = canvas().window_point(b->kukei[2], b->kukei[3]);
    EXPECT_GE(x0, 0);
    EXPECT_GE(y0, 0);
    EXPECT_LE(x1, w);
    EXPECT_LE(y1, h);
  }
  // The next step up would not hold it.
  const double z = canvas().zoom();
  const double dw = far->kukei[2] - near->kukei[0], dh = far->kukei[3] - near->kukei[1];
  EXPECT_TRUE(dw * zoom::larger(z) > w || dh * zoom::larger(z) > h);
}

}  // namespace
}  // namespace vemmo
