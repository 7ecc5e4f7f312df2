// The two-number move dialog on a real Tk, driven through its widgets.
#include "edit/move_dlg.h"
#include "tests/objects/dialog_testing.h"

namespace vemmo::testing {
namespace {

// open() builds the dialog on the root window, registers the driver, runs it, and returns its
// result. That result is empty on cancel, and each empty field counts as 0.
class MoveDlgTest : public DialogTest {
 protected:
  static constexpr const char* kError = "(+/-)1〜99までの半角数字";

  std::vector<int> open(const std::function<void(const std::string&)>& drive) {
    MoveDlg dlg(tk(), ".", "全体移動量");
    drive_dialog("全体移動量", drive);
    dlg.run();
    return dlg.result;
  }
};

TEST_F(MoveDlgTest, StartsEmptyWithItsLabelsAndTheFocusInTheFirstField) {
  start();
  auto r = open([&](const std::string& top) {
    EXPECT_EQ(tk().str({top + ".body.l1", "cget", "-text"}), "左(-)右(+)移動量（列数）:");
    EXPECT_EQ(tk().str({top + ".body.l2", "cget", "-text"}), "上(-)下(+)移動量（行数）:");
    EXPECT_EQ(tk().str({"font", "actual", tk().str({top + ".body.l1", "cget", "-font"}), "-size"}),
              "10");
    for (const char* f : {MoveDlg::e1_field, MoveDlg::e2_field}) {
      EXPECT_EQ(content(top + f), "");
      EXPECT_EQ(tk().integer({top + f, "cget", "-width"}), 5);
    }
    EXPECT_EQ(focus_within(top), top + MoveDlg::e1_field);
    tk().call({top + MoveDlg::ok_button, "invoke"});
  });
  // Pressing OK with both fields empty yields {0, 0}, not a cancel.
  EXPECT_EQ(r, (std::vector<int>{0, 0}));
}

TEST_F(MoveDlgTest, AcceptsSignedCountsFromOneToNinetyNine) {
  start();
  struct Case {
    std::string e1, e2;
    std::vector<int> result;
  };
  // A sign is optional, surrounding spaces are allowed, and an empty field gives 0.
  const Case cases[] = {
      {"+5", "-12", {5, -12}}, {"7", "", {7, 0}},      {" 99 ", "-1", {99, -1}},
      {"", "+10", {0, 10}},    {"-99", "1", {-99, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.e1 + "/" + c.e2);
    auto r = open([&](const std::string& top) {
      fill(top + MoveDlg::e1_field, c.e1);
      fill(top + MoveDlg::e2_field, c.e2);
      tk().call({top + MoveDlg::ok_button, "invoke"});
    });
    EXPECT_EQ(r, c.result);
  }
  EXPECT_TRUE(message_boxes.empty());
}

TEST_F(MoveDlgTest, RefusesOtherTextsOnOkAndStaysOpen) {
  start();
  // Refused: 0, 100 and -0 are out of range; 05 has a leading zero; there is a lone or doubled
  // sign, full-width digits, an inner space, and trailing or leading junk.
  const std::string refused[] = {"|5", "0", "100", "5a", "05", "+", "-0", "１", "1 2", "++1"};
  auto r = open([&](const std::string& top) {
    for (const char* field : {MoveDlg::e1_field, MoveDlg::e2_field}) {
      for (const auto& typed : refused) {
        SCOPED_TRACE(std::string(field) + " " + typed);
        message_boxes.clear();
        // Clearing both fields first means only the field under test can fail the check.
        fill(top + MoveDlg::e1_field, "");
        fill(top + MoveDlg::e2_field, "");
        fill(top + field, typed);
        answer_error_boxes();
        tk().call({top + MoveDlg::ok_button, "invoke"});
        update();
        ASSERT_EQ(message_boxes.size(), 1u);
        EXPECT_EQ(message_boxes[0].title, "入力エラー");
        EXPECT_EQ(message_boxes[0].message, kError);
        ASSERT_TRUE(exists(top));
      }
    }
    // The first field ends empty after the loop, so the accepted result is {0, 3}.
    fill(top + MoveDlg::e2_field, "3");
    tk().call({top + MoveDlg::ok_button, "invoke"});
  });
  EXPECT_EQ(r, (std::vector<int>{0, 3}));
}

TEST_F(MoveDlgTest, ChecksAFieldWhenItLosesTheFocus) {
  start();
  auto r = open([&](const std::string& top) {
    std::string e1 = top + MoveDlg::e1_field, e2 = top + MoveDlg::e2_field;
    focus_on(e2);
    fill(e2, "0");
    answer_error_boxes();
    key("Tab");
    update();
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].title, "入力エラー");
    EXPECT_EQ(message_boxes[0].message, kError);
    // After a failed check on leaving a field, the focus is sent to the first field rather than to
    // the next one in Tab order.
    EXPECT_EQ(focus(), e1);  // the focus goes to the first field

    message_boxes.clear();
    fill(e2, "-2");
    focus_on(e2);
    key("Tab");
    EXPECT_TRUE(message_boxes.empty());
    focus_on(e1);
    fill(e1, "4");
    key("Return");  // the standard buttons: Return is OK
  });
  EXPECT_EQ(r, (std::vector<int>{4, -2}));
}

TEST_F(MoveDlgTest, EscapeCancels) {
  start();
  auto r = open([&](const std::string& top) {
    fill(top + MoveDlg::e1_field, "3");
    focus_on(top + MoveDlg::e1_field);
    key("Escape");
  });
  // Cancel gives an empty result, which differs from the {0, 0} of an OK with empty fields.
  EXPECT_TRUE(r.empty());
}

// A derived dialog presets the settings and keeps them.
class TwoCounts : public MoveDlg {
 public:
  TwoCounts(tk::Interp& tk) : MoveDlg(tk, ".", "二つの数") {
    e1text = "縦:";
    e2text = "横:";
    // This pattern has no sign, so "+2" is refused below with this class's own message.
    re_str = "[1-9][0-9]?$";
    errmsg = "1〜99までの半角数字";
  }
};

TEST_F(MoveDlgTest, ADerivedDialogKeepsItsOwnSettings) {
  start();
  TwoCounts dlg(tk());
  drive_dialog("二つの数", [&](const std::string& top) {
    EXPECT_EQ(tk().str({top + ".body.l1", "cget", "-text"}), "縦:");
    EXPECT_EQ(tk().str({top + ".body.l2", "cget", "-text"}), "横:");
    fill(top + MoveDlg::e1_field, "+2");
    answer_error_boxes();
    tk().call({top + MoveDlg::ok_button, "invoke"});
    update();
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].message, "1〜99までの半角数字");
    fill(top + MoveDlg::e1_field, "2");
    fill(top + MoveDlg::e2_field, "3");
    tk().call({top + MoveDlg::ok_button, "invoke"});
  });
  // run() returns true once OK is accepted, and result then holds both counts.
  EXPECT_TRUE(dlg.run());
  EXPECT_EQ(dlg.result, (std::vector<int>{2, 3}));
}

}  // namespace
}  // namespace vemmo::testing
