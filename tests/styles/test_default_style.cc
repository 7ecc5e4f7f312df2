// Setting the default box style through the editor: message, flag, returned record.
#include "objects/box_ui.h"
#include "styles/default_style.h"
#include "tests/support/editor_fixture.h"

namespace vemmo::testing {
namespace {

class DefaultStyleTest : public EditorTest {};

TEST_F(DefaultStyleTest, EachCallReplacesTellsAndReturnsThePrevious) {
  start();
  BoxLooksResult looks;
  for (auto& t : looks.texts) t = LooksText{14, 1, 0, "navy"};
  looks.outline_color = "red";
  looks.bg_color = "white";
  looks.diagline = both_diag;
  looks.diagcolor = "red";

  answer_message_box("ok");
  BoxStyleRecord first = set_default_box_styles(ed(), looks);
  EXPECT_EQ(first, box_init_style());
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "スタイルの既定値");
  EXPECT_EQ(message_boxes[0].message, "Boxスタイルの既定値を変更しました。");
  EXPECT_TRUE(ed().is_modified());

  // The same values again still tell the user, and the previous record is independent.
  ed().clear_modified();
  answer_message_box("ok");
  BoxStyleRecord second = set_default_box_styles(ed(), looks);
  EXPECT_EQ(message_boxes.size(), 2u);
  EXPECT_TRUE(ed().is_modified());
  EXPECT_EQ(second, style_record_from_looks(looks));
  EXPECT_EQ(first, box_init_style());

  // A box made now takes the new style; one made before keeps its own.
  Vemmo made(std::vector<double>{50, 50, 130, 200}, ed().doc.default_box_styles);
  EXPECT_EQ(made.size_name, 14);
  EXPECT_EQ(made.bg_color, "white");
  EXPECT_EQ(made.diagline, both_diag);
}

}  // namespace
}  // namespace vemmo::testing
