// "スタイル一括変更" and "既定値を変更する" with their undo, on the running editor.
#include "objects/box_ui.h"
#include "objects/vemmo_dialog.h"
#include "styles/looks_dialog.h"
#include "tests/objects/dialog_testing.h"
#include "tests/support/message_boxes.h"

namespace vemmo::testing {
namespace {

using D = VemmoLooks_dialog;

class StyleCommandsTest : public DialogTest {
 protected:
  void run_op(const char* name) { ed().ops.at(name)(); }
  void invoke(const std::string& w) { tk().call({w, "invoke"}); }
  // The fill of the box's rectangle, which shows its background.
  std::string fill_of(const Vemmo& b) { return ed().canvas->itemcget(b.kuid, "-fill"); }
};

// The dialog opens on the initial style, and the single record brings back each box's own looks.
TEST_F(StyleCommandsTest, StyleAllStartsFromTheInitialStyleAndOneUndoTakesItBack) {
  start();
  BoxStyleRecord odd = box_init_style();
  odd.texts[1].size = 24;
  odd.colors[6] = "yellow";
  odd.diagline = both_diag;
  // Box a is made with an odd style, yellow and with both diagonals, and box b with the initial
  // one, so undo must bring back two different looks.
  ed().doc.default_box_styles = odd;
  auto a = place_box(cell_of(0, 0), std::array<std::string, 5>{"妻", "花子", "", "", ""});
  ed().doc.default_box_styles = box_init_style();
  auto b = place_box(cell_of(2, 0), std::array<std::string, 5>{"夫", "太郎", "", "", ""});
  const BoxLooksResult looks_a = a->looks(), looks_b = b->looks();
  // Counted so that undo can be seen to redraw without leaving extra items.
  const size_t box_items = ed().canvas->find_withtag("box").size();

  drive_dialog("ボックス表示一括変更", [&](const std::string& top) {
    // The initial style, not the default record nor a box.
    EXPECT_EQ(content(top + D::size_field(1)), "12");
    EXPECT_TRUE(exists(top + D::setdef_button));
    fill(top + D::size_field(1), "16");
    invoke(top + D::diag_radio(l_diag));
    invoke(top + D::ok_button);
  });
  // Runs with the driver already set, so it drives the dialog the op opens.
  run_op("box_style_all");

  for (const auto& box : {a, b}) {
    EXPECT_EQ(box->size_name, 16);
    EXPECT_EQ(box->diagline, l_diag);
    // Box a loses its yellow as well, since every field comes from the dialog.
    EXPECT_EQ(box->bg_color, "#E4E4E4");
    EXPECT_EQ(fill_of(*box), "#E4E4E4");
    // A left diagonal alone draws one line.
    EXPECT_EQ(ed().canvas->find_withtag(std::to_string(box->absid) + "diag").size(), 1u);
  }
  EXPECT_EQ(ed().doc.default_box_styles, box_init_style()) << "the default stays";
  ASSERT_EQ(ed().undolist.size(), 1u);
  EXPECT_EQ(ed().undolist.top().op, "CHGSTYLEALL");
  // One record for the whole change, holding one entry per box.
  EXPECT_EQ(ed().undolist.top().data.items().size(), 2u);
  EXPECT_TRUE(ed().is_modified());

  // A box made afterwards still takes the default style.
  auto c = place_box(cell_of(4, 0));
  EXPECT_EQ(c->size_name, 12);
  EXPECT_EQ(c->diagline, no_diag);
  // Removed so the registry again holds only a and b when the style change is undone.
  ed().feature<Boxes>()->deleteme(*c);  // as undoing its creation would, before the style change

  ed().ops.at("undo")();
  auto ra = ed().feature<Boxes>()->find(a->absid), rb = ed().feature<Boxes>()->find(b->absid);
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->looks(), looks_a);
  EXPECT_EQ(rb->looks(), looks_b);
  EXPECT_EQ(fill_of(*ra), "yellow");
  EXPECT_EQ(ed().canvas->find_withtag(std::to_string(a->absid) + "diag").size(), 2u);
  // Undo redraws both boxes without leaving extra items, and the registry still holds two.
  EXPECT_EQ(ed().canvas->find_withtag("box").size(), box_items);
  EXPECT_EQ(ed().doc.registry.size(), 2u);
}

TEST_F(StyleCommandsTest, StyleAllWithoutBoxesOrCancelledChangesNothing) {
  start();
  BoxAnswers boxes(tk(), {"ok"});
  // With no boxes the op only shows this message.
  run_op("box_style_all");
  update();
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0], (BoxAnswers::Seen{"Boxスタイル設定", "Boxが登録されていません。"}));

  auto a = place_box(cell_of(0, 0));
  const Value before = ed().feature<Boxes>()->snapshot(*a);
  drive_dialog("ボックス表示一括変更", [&](const std::string& top) {
    fill(top + D::size_field(0), "40");
    invoke(top + D::cancel_button);
  });
  run_op("box_style_all");
  EXPECT_EQ(ed().feature<Boxes>()->snapshot(*a), before);
  EXPECT_TRUE(ed().undolist.empty());
  EXPECT_FALSE(ed().is_modified());
  // The cancelled run showed no message of its own.
  EXPECT_EQ(boxes.seen.size(), 1u);
}

TEST_F(StyleCommandsTest, DefaultStyleReachesNewBoxesAndUndoRestoresIt) {
  start();
  auto old_box = place_box(cell_of(0, 0));
  BoxAnswers boxes(tk(), {"ok", "ok"});

  // Cancelled: nothing changes.
  drive_dialog("Boxスタイル既定値の編集",
               [&](const std::string& top) { invoke(top + D::cancel_button); });
  // A cancelled default editor adds no record and leaves the document unmodified.
  run_op("edit_box_default_style");
  EXPECT_TRUE(ed().undolist.empty());
  EXPECT_FALSE(ed().is_modified());

  drive_dialog("Boxスタイル既定値の編集", [&](const std::string& top) {
    // The default editor has no "set as default" button, but can load the default.
    EXPECT_FALSE(exists(top + D::setdef_button));
    EXPECT_TRUE(exists(top + D::default_button));
    fill(top + D::size_field(1), "18");
    fill(top + D::outwidth_field, "2");
    invoke(top + D::ok_button);
  });
  run_op("edit_box_default_style");
  update();
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0],
            (BoxAnswers::Seen{"スタイルの既定値", "Boxスタイルの既定値を変更しました。"}));
  EXPECT_EQ(ed().doc.default_box_styles.texts[1].size, 18);
  EXPECT_EQ(ed().doc.default_box_styles.outlinewidth, 2);
  ASSERT_EQ(ed().undolist.size(), 1u);
  // The record holds the default as it was before the change.
  EXPECT_EQ(ed().undolist.top(), (UndoRecord{"CHGBOXDEF", "ALL", to_value(box_init_style())}));
  EXPECT_TRUE(ed().is_modified());
  EXPECT_EQ(old_box->size_name, 12) << "existing boxes keep their style";

  // A box made in box mode now takes the new default.
  ed().set_mode("Box");
  drive_dialog("相続人属性の編集", [&](const std::string& top) {
    fill(top + Vemmo_dialog::name_field, "新");
    invoke(top + Vemmo_dialog::ok_button);
  });
  const Cell cell = cell_of(2, 1);
  click(cell[0] + 20, cell[1] + 20);
  ASSERT_EQ(ed().doc.registry.size(), 2u);
  // The new box is the last one in the registry.
  auto made = std::dynamic_pointer_cast<Vemmo>(ed().doc.registry.entries().back().obj);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->size_name, 18);
  EXPECT_EQ(made->outlinewidth, 2);
  EXPECT_EQ(std::stod(ed().canvas->itemcget(made->kuid, "-width")), 2);

  // The box's own record is popped so the undo that follows takes back the default change.
  ed().undolist.pop();  // the box's own "ADD"
  ed().ops.at("undo")();
  update();
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1],
            (BoxAnswers::Seen{"Undo情報", "Boxスタイル既定値の変更を\n取り消しました。"}));
  EXPECT_EQ(ed().doc.default_box_styles, box_init_style());
}

}  // namespace
}  // namespace vemmo::testing
