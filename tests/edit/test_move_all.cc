// Moving everything and the sheet size through their dialogs on the running editor.
#include "edit/move_all.h"
#include "sheet/grid.h"
#include "tests/sheet/rowcol_testing.h"

namespace vemmo::testing {
namespace {

// Each helper registers its dialog answer with drive_dialog first, then runs the operation that
// opens the dialog with that title, then calls update() so pending Tk events run before the
// checks.
class MoveAllTest : public SheetTest {
 protected:
  // Runs "全体移動" and answers its dialog with these two texts.
  void move_all(const std::string& columns, const std::string& rows) {
    drive_dialog("全体移動量", [this, columns, rows](const std::string& top) {
      fill(top + MoveDlg::e1_field, columns);
      fill(top + MoveDlg::e2_field, rows);
      tk().call({top + MoveDlg::ok_button, "invoke"});
    });
    ed().ops.at("mov_all")();
    update();
  }
  void sheet_size(const std::string& width, const std::string& height) {
    drive_dialog("作業シートサイズの変更", [this, width, height](const std::string& top) {
      fill(top + ScrlRgnDlg::e1_field, width);
      fill(top + ScrlRgnDlg::e2_field, height);
      tk().call({top + ScrlRgnDlg::ok_button, "invoke"});
    });
    ed().ops.at("scroll_region")();
    update();
  }
  // Whether every grid item lies below every object item.
  bool grid_below_objects() {
    auto all = sheet().find_all();
    auto first_object = std::find_if(all.begin(), all.end(), [&](long id) {
      auto t = sheet().gettags(id);
      return std::find(t.begin(), t.end(), "vemmo") != t.end();
    });
    return std::none_of(first_object, all.end(), [&](long id) {
      auto t = sheet().gettags(id);
      return std::find(t.begin(), t.end(), "gridline") != t.end();
    });
  }
  // Counts rows plus columns: 9 + 14 on a 2000 x 2000 sheet.
  size_t row_lines() { return ed().feature<Grid>()->interactive().size(); }
};

// Cells are 140 wide and 230 high. Box (1,1) starts at x 190, y 280; moving +1 column and -1 row
// gives 190 + 140 = 330 and 280 - 230 = 50. The memo goes from (500, 700) to (640, 470). The undo
// record holds the opposite offset, {-140, 230}, which moves everything back.
TEST_F(MoveAllTest, MovesEverythingByWholeCellsAndUndoMovesItBack) {
  start();
  auto a = box_at(1, 1), b = box_at(2, 1), c = box_at(1, 2);
  auto couple = marry(*a, *b);
  hang(*couple, *c);
  auto m = memo_at(500, 700, "メモ");
  const std::string before = picture();
  move_all("+1", "-1");
  EXPECT_EQ(box_rect(a->absid), (tk::Coords{330, 50, 410, 200}));
  EXPECT_EQ(obj<Vemmo>(a->absid).kukei, (std::vector<double>{330, 50, 410, 200}));
  EXPECT_EQ(obj<MemoText>(m->absid).coords, (std::vector<double>{640, 470}));
  EXPECT_EQ(detached(), "");
  ASSERT_EQ(undo_stack().size(), 1u);
  EXPECT_EQ(undo_stack().top(), (UndoRecord{"MOVALL", "ALL", List{{Value(-140.0), Value(230.0)}}}));
  EXPECT_TRUE(ed().is_modified());
  undo();
  EXPECT_EQ(picture(), before);

  // Both fields empty: nothing moves, but the step is recorded.
  move_all("", "");
  EXPECT_EQ(picture(), before);
  EXPECT_EQ(undo_stack().top().op, "MOVALL");
}

TEST_F(MoveAllTest, RefusesMovesOutOfTheSheetWithTheLastFailingCheck) {
  start();
  // With one box in the first column and row and one at the far side, every single-direction move
  // below takes one of them off the sheet.
  box_at(0, 0);
  box_at(13, 7);  // the last column of the 2000 x 2000 sheet, one row above its last
  const std::string before = picture();
  struct Case {
    const char* columns;
    const char* rows;
    const char* message;
  };
  const Case cases[] = {
      {"-1", "", "左右移動が範囲外です"},  {"", "-1", "上下移動が範囲外です"},
      {"1", "", "左右移動が範囲外です"},   {"", "+1", "上下移動が範囲外です"},
      {"-1", "1", "上下移動が範囲外です"},  // left and bottom at once: the bottom speaks last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.columns) + "/" + c.rows);
    // The error box is modal, so it is answered before the move runs. Each refusal must show
    // exactly one box and leave no undo record.
    message_boxes.clear();
    answer_error_boxes();
    move_all(c.columns, c.rows);
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].title, "入力エラー");
    EXPECT_EQ(message_boxes[0].message, c.message);
    EXPECT_EQ(picture(), before);
    EXPECT_TRUE(undo_stack().empty());
  }
}

// A memo may stand in the sheet's margin: it stops only a move that takes something out of the
// sheet, and only in the direction that moves.
TEST_F(MoveAllTest, OnlyTheDirectionsThatMoveAreChecked) {
  start();
  auto b = box_at(1, 1);  // x 190..270, y 280..430
  struct Case {
    double memo_x, memo_y;
    const char* columns;
    const char* rows;
    const char* message;  // empty: the move is made
  };
  const Case cases[] = {
      {400, 20, "1", "", ""},
      {400, 20, "-1", "", ""},
      {400, 20, "", "1", ""},
      {400, 20, "", "-1", "上下移動が範囲外です"},
      {400, 250, "", "-1", ""},  // the memo's top comes to y = 20: on the sheet
      {400, 250, "-2", "", "左右移動が範囲外です"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.memo_y) + " " + c.columns + "/" + c.rows);
    auto m = memo_at(c.memo_x, c.memo_y, "備考");
    const std::string before = picture();
    message_boxes.clear();
    answer_error_boxes();
    move_all(c.columns, c.rows);
    if (*c.message) {
      ASSERT_EQ(message_boxes.size(), 1u);
      EXPECT_EQ(message_boxes[0].title, "入力エラー");
      EXPECT_EQ(message_boxes[0].message, c.message);
      EXPECT_EQ(picture(), before);
      EXPECT_TRUE(undo_stack().empty());
    } else {
      EXPECT_TRUE(message_boxes.empty());
      // atof of an empty field is 0, so an empty direction adds nothing. For columns "1", dx =
      // 140.
      const double dx = 140 * std::atof(c.columns), dy = 230 * std::atof(c.rows);
      EXPECT_EQ(box_rect(b->absid), (tk::Coords{190 + dx, 280 + dy, 270 + dx, 430 + dy}));
      EXPECT_EQ(obj<MemoText>(m->absid).coords,
                (std::vector<double>{c.memo_x + dx, c.memo_y + dy}));
      ASSERT_EQ(undo_stack().size(), 1u);
      undo();
      EXPECT_EQ(picture(), before);
    }
    // Deleting the memo and clearing the undo list lets each case start with only the box and an
    // empty stack.
    ed().feature<Memos>()->deleteme(obj<MemoText>(m->absid));
    ed().undolist.clear();
  }
}

TEST_F(MoveAllTest, EditMenuThroughRealClicks) {
  start();
  auto b = box_at(1, 1);
  settle();
  // The window shows a clone of the menu bar; its entries are found on the clone.
  const std::string bar = ".#menubar";
  ASSERT_TRUE(tk().integer({"winfo", "exists", bar}));
  const long bx = tk().integer({"winfo", "rootx", bar}) + tk().integer({bar, "xposition", 1}) + 10;
  const long by = tk().integer({"winfo", "rooty", bar}) + 8;
  xdotool({"mousemove", std::to_string(bx), std::to_string(by), "click", "1"});
  settle();
  std::string edit;
  // The menu that the click posted is found as the mapped child of the clone.
  for (const auto& w : tk().to_strings(tk().call({"winfo", "children", bar})))
    if (tk().integer({"winfo", "ismapped", w})) edit = w;
  ASSERT_FALSE(edit.empty()) << "the Edit menu did not open";
  long index = -1;
  // Index "end" is the last entry, so the loop is inclusive. If the label appears more than once,
  // the last match is kept.
  for (long i = 0; i <= tk().integer({edit, "index", "end"}); ++i)
    if (tk().str({edit, "type", i}) == "command" &&
        tk().str({edit, "entrycget", i, "-label"}) == "全体移動")
      index = i;
  ASSERT_GE(index, 0);
  const long ex = tk().integer({"winfo", "rootx", edit}) + 20;
  const long ey =
      tk().integer({"winfo", "rooty", edit}) + tk().integer({edit, "yposition", index}) + 5;
  drive_dialog("全体移動量", [this](const std::string& top) {
    fill(top + MoveDlg::e1_field, "1");
    tk().call({top + MoveDlg::ok_button, "invoke"});
  });
  xdotool({"mousemove", std::to_string(ex), std::to_string(ey), "click", "1"});
  // Real clicks arrive asynchronously, so this waits up to 50 settles for the move's undo record.
  // The box then stands at 190 + 140 = 330.
  for (int i = 0; i < 50 && undo_stack().empty(); ++i) settle();
  EXPECT_EQ(box_rect(b->absid), (tk::Coords{330, 280, 410, 430}));
  EXPECT_EQ(undo_stack().size(), 1u);
}

TEST_F(MoveAllTest, NothingToMoveOpensNoDialog) {
  start();
  // With no objects, mov_all returns without opening its dialog or pushing a record.
  expect_no_dialog([&] { ed().ops.at("mov_all")(); });
  EXPECT_TRUE(undo_stack().empty());
}

TEST_F(MoveAllTest, SheetSizeRoundsAroundTheDrawingAndUndoRestoresIt) {
  start();
  // Box (8,0) spans x 1170..1250. With its outline it needs more than 1250, so the asked width of
  // 1000 is raised to 1300. The asked height of 1000 is kept, since the box ends at y 430.
  box_at(8, 0);  // reaches x = 1250 and a pixel of outline
  ASSERT_EQ(row_lines(), 9u + 14u);
  std::string shown_w, shown_h;
  drive_dialog("作業シートサイズの変更", [&](const std::string& top) {
    // The fields open holding the current sheet size.
    shown_w = content(top + ScrlRgnDlg::e1_field);
    shown_h = content(top + ScrlRgnDlg::e2_field);
    EXPECT_EQ(tk().str({top + ".body.l1", "cget", "-text"}), "水平方向の最大ドット数:");
    EXPECT_EQ(tk().str({top + ".body.l2", "cget", "-text"}), "垂直方向の最大ドット数:");
    EXPECT_EQ(focus_within(top), top + ScrlRgnDlg::e1_field);
    fill(top + ScrlRgnDlg::e1_field, "1000");
    fill(top + ScrlRgnDlg::e2_field, "1000");
    tk().call({top + ScrlRgnDlg::ok_button, "invoke"});
  });
  ed().ops.at("scroll_region")();
  update();
  EXPECT_EQ(shown_w, "2000");
  EXPECT_EQ(shown_h, "2000");
  EXPECT_EQ(ed().doc.xmax, 1300);
  EXPECT_EQ(ed().doc.ymax, 1000);
  EXPECT_EQ(tk().to_doubles(tk().call({Editor::canvas_path, "cget", "-scrollregion"})),
            (std::vector<double>{0, 0, 1300, 1000}));
  EXPECT_EQ(row_lines(), 5u + 9u);  // rows at 50 ... 970, columns at 50 ... 1170
  EXPECT_TRUE(grid_below_objects());
  // The canvas is 1180 wide, within the new 1300, so its width is left alone.
  EXPECT_EQ(tk().integer({Editor::canvas_path, "cget", "-width"}), 1180);  // not wider: kept
  ASSERT_EQ(undo_stack().size(), 1u);
  // The record keeps the old size, which undo restores.
  EXPECT_EQ(undo_stack().top(),
            (UndoRecord{"CHGSHEETSIZE", "ALL", List{{Value(2000.0), Value(2000.0)}}}));
  EXPECT_TRUE(ed().is_modified());

  // Undoing a sheet size change reports itself in a message box, so the answer is set up before
  // undo().
  answer_message_box("ok");
  undo();
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "Undo情報");
  EXPECT_EQ(message_boxes[0].message, "シートサイズ変更を取り消しました。");
  EXPECT_EQ(ed().doc.xmax, 2000);
  EXPECT_EQ(ed().doc.ymax, 2000);
  EXPECT_EQ(row_lines(), 9u + 14u);
  EXPECT_TRUE(grid_below_objects());
}

TEST_F(MoveAllTest, SheetSizeKeepsWhatIsLeftEmptyAndIgnoresTheSameSize) {
  start();
  // Asking for the current size records nothing and leaves the document unmodified.
  sheet_size("2000", "2000");
  EXPECT_TRUE(undo_stack().empty());
  EXPECT_FALSE(ed().is_modified());
  // An empty field keeps that dimension: only the width becomes 3000.
  sheet_size("3000", "");
  EXPECT_EQ(ed().doc.xmax, 3000);
  EXPECT_EQ(ed().doc.ymax, 2000);
  // Both fields empty: no change and no new record, so the stack still holds one.
  sheet_size("", "");
  EXPECT_EQ(undo_stack().size(), 1u);
  // A canvas wider than the new sheet is narrowed to it.
  sheet_size("1000", "1000");
  EXPECT_EQ(tk().integer({Editor::canvas_path, "cget", "-width"}), 1000);
}

TEST_F(MoveAllTest, SheetSizeRefusesOtherTextsAndReturnDoesNotPressOk) {
  start();
  drive_dialog("作業シートサイズの変更", [&](const std::string& top) {
    std::string w = top + ScrlRgnDlg::e1_field, h = top + ScrlRgnDlg::e2_field;
    // These are refused for being below 1000, above 9999, having a leading zero, an exponent,
    // full-width digits, or a sign. Each is typed into the height field only.
    for (const char* typed : {"999", "10000", "0999", "1e3", "２０００", "-1000"}) {
      SCOPED_TRACE(typed);
      message_boxes.clear();
      fill(h, typed);
      answer_error_boxes();
      tk().call({top + ScrlRgnDlg::ok_button, "invoke"});
      update();
      ASSERT_EQ(message_boxes.size(), 1u);
      EXPECT_EQ(message_boxes[0].title, "入力エラー");
      EXPECT_EQ(message_boxes[0].message, "1000〜9999までの半角数字");
      ASSERT_TRUE(exists(top));
    }
    // Leaving a bad field shows the message and sends the focus to the first field.
    message_boxes.clear();
    focus_on(h);
    key("Tab");
    update();
    EXPECT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(focus(), w);
    fill(h, "1500");
    focus_on(h);
    key("Return");
    EXPECT_TRUE(exists(top)) << "Return closed the dialog";
    // Escape cancels, so ymax stays 2000 and nothing is recorded.
    key("Escape");
  });
  ed().ops.at("scroll_region")();
  EXPECT_EQ(ed().doc.ymax, 2000);
  EXPECT_TRUE(undo_stack().empty());
}

}  // namespace
}  // namespace vemmo::testing
