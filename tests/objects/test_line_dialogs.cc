// The line kind question and the line style dialog on a real Tk.
#include "objects/line_dialogs.h"
#include "tests/objects/dialog_testing.h"

namespace vemmo::testing {
namespace {

// Each test builds a dialog and hands drive_dialog its checks before run() is called, so the
// callback acts on the open dialog; run() then returns with what the user chose.
class KonOyaDlgTest : public DialogTest {
 protected:
  // okbtn is 1 when the question was confirmed and 0 when it was cancelled; res holds the chosen
  // kind, "fuhu" or "oyako".
  struct Outcome {
    int okbtn;
    std::string res;
  };
  // Every call first checks both choice labels, then lets the test act on the toplevel path, then
  // reads okbtn and res.
  Outcome ask(const std::function<void(const std::string&)>& drive) {
    KonOyaDlg dlg(tk(), canvas);
    drive_dialog("", [&](const std::string& top) {
      EXPECT_EQ(tk().str({top + KonOyaDlg::fuhu_button, "cget", "-text"}), "婚姻ライン");
      EXPECT_EQ(tk().str({top + KonOyaDlg::oyako_button, "cget", "-text"}), "親子ライン");
      drive(top);
    });
    dlg.run();
    return {dlg.okbtn, dlg.res};
  }
};

// With no choice made, OK confirms the marriage kind, so "fuhu" is the preselected value.
TEST_F(KonOyaDlgTest, MarriageIsPreselected) {
  start();
  Outcome o = ask([&](const std::string& top) {
    tk().call({top + KonOyaDlg::ok_button, "invoke"});
  });
  EXPECT_EQ(o.okbtn, 1);
  EXPECT_EQ(o.res, "fuhu");
}

// Invoking the parent-child button selects it; Return pressed with the focus on that button
// confirms the selection.
TEST_F(KonOyaDlgTest, ParentChildChosenAndReturnConfirms) {
  start();
  Outcome o = ask([&](const std::string& top) {
    tk().call({top + KonOyaDlg::oyako_button, "invoke"});
    focus_on(top + KonOyaDlg::oyako_button);
    key("Return");
  });
  EXPECT_EQ(o.okbtn, 1);
  EXPECT_EQ(o.res, "oyako");
}

// A click does not take the focus from the first choice; Return still confirms the one clicked.
TEST_F(KonOyaDlgTest, RealClickOnParentChildThenReturn) {
  start();
  Outcome o = ask([&](const std::string& top) {
    // The real click goes through the X server, so the pointer is placed on the sheet before it.
    pointer_to_sheet();
    real_click_on(top + KonOyaDlg::oyako_button);
    EXPECT_EQ(focus_within(top), top + KonOyaDlg::fuhu_button);
    // The key also goes through the X server, so the dialog's own bindings receive a real Return
    // press.
    xdo({"key", "Return"});
  });
  EXPECT_EQ(o.okbtn, 1);
  EXPECT_EQ(o.res, "oyako");
}

// Escape gives okbtn 0 even after the parent-child choice was made; res is not checked here.
TEST_F(KonOyaDlgTest, EscapeCancels) {
  start();
  Outcome o = ask([&](const std::string& top) {
    tk().call({top + KonOyaDlg::oyako_button, "invoke"});
    focus_on(top + KonOyaDlg::fuhu_button);
    key("Escape");
  });
  EXPECT_EQ(o.okbtn, 0);
}

// current_ is the style the dialog opens with: dash {3,5}, width 2, colour "blue". opened_ and
// cancelled_ count calls of the two hooks.
class LineStyleDialogTest : public DialogTest {
 protected:
  const LineStyle current_{{3, 5}, 2, "blue"};
  int opened_ = 0;
  int cancelled_ = 0;

  struct Outcome {
    bool ok = false;
    std::optional<LineStyle> result;
  };
  // The first hook counts openings and the second counts cancellations; result stays empty unless
  // OK accepted the values.
  Outcome open(const std::function<void(const std::string&)>& drive, const LineStyle& current) {
    Setsuzoku_Style_dialog dlg(tk(), canvas, current, "IPA明朝",
                               LineStyleHooks{[this] { ++opened_; }, [this] { ++cancelled_; }});
    drive_dialog("接続ラインスタイル編集", drive);
    Outcome o;
    o.ok = dlg.run();
    o.result = dlg.result;
    return o;
  }
  // Most tests open on current_; the solid-line case passes its own style.
  Outcome open(const std::function<void(const std::string&)>& drive) {
    return open(drive, current_);
  }
  void ok(const std::string& top) {
    tk().call({top + Setsuzoku_Style_dialog::ok_button, "invoke"});
  }
};

TEST_F(LineStyleDialogTest, OkWithoutChangesReturnsTheCurrentValues) {
  start();
  Outcome o = open([&](const std::string& top) {
    // The stored pattern {3,5} shows as comma-separated text, and the width shows as a plain
    // number.
    EXPECT_EQ(content(top + Setsuzoku_Style_dialog::dash_field), "3,5");
    EXPECT_EQ(content(top + Setsuzoku_Style_dialog::width_field), "2");
    EXPECT_EQ(tk().str({top + Setsuzoku_Style_dialog::color_button, "cget", "-text"}), "blue");
    EXPECT_EQ(tk().str({top + ".body.ldash", "cget", "-text"}), "破線パターン");
    EXPECT_EQ(tk().str({top + ".body.lwidth", "cget", "-text"}), "線幅");
    EXPECT_EQ(tk().str({top + ".body.note", "cget", "-text"}), "※draw_dot数,stip_dot数,・・");
    EXPECT_EQ(opened_, 1);
    ok(top);
  });
  ASSERT_TRUE(o.result);
  EXPECT_EQ(*o.result, current_);
  EXPECT_EQ(cancelled_, 0);

  // An empty dash pattern shows as an empty field and comes back as an empty vector, so a solid
  // line stays solid.
  Outcome solid = open(
      [&](const std::string& top) {
        EXPECT_EQ(content(top + Setsuzoku_Style_dialog::dash_field), "");
        ok(top);
      },
      LineStyle{{}, 1, "black"});
  ASSERT_TRUE(solid.result);
  EXPECT_EQ(*solid.result, (LineStyle{{}, 1, "black"}));
}

TEST_F(LineStyleDialogTest, AcceptedValuesOnOk) {
  start();
  struct Case {
    std::string dash, width;
    std::vector<int> dash_out;
    int width_out;
  };
  // " 9,9 " and " 7 " show that blanks around the whole text are trimmed; 99 is the largest width
  // accepted. The colour stays "blue" because it is never touched.
  const Case cases[] = {
      {"", "1", {}, 1},
      {"4,2", "99", {4, 2}, 99},
      {"1,2,3", "10", {1, 2, 3}, 10},
      {" 9,9 ", " 7 ", {9, 9}, 7},
      {"3,5", "9", {3, 5}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dash + " / " + c.width);
    Outcome o = open([&](const std::string& top) {
      fill(top + Setsuzoku_Style_dialog::dash_field, c.dash);
      fill(top + Setsuzoku_Style_dialog::width_field, c.width);
      ok(top);
    });
    ASSERT_TRUE(o.result);
    EXPECT_EQ(*o.result, (LineStyle{c.dash_out, c.width_out, "blue"}));
  }
  EXPECT_TRUE(message_boxes.empty());
  EXPECT_EQ(cancelled_, 0);
}

// All the refusals run in one open dialog: each OK shows one error box and leaves the toplevel in
// place.
TEST_F(LineStyleDialogTest, RefusedValuesOnOkKeepTheDialogOpen) {
  start();
  const std::string width_msg = "1〜99までの値を半角で入力してください";
  const std::string dash_msg = "描画ドット数と空白ドット数を半角カンマ区切りで";
  struct Case {
    std::string dash, width, message;
  };
  // "1" plus 64 times ",1" makes 65 values, one past the limit of 64 named in the message.
  std::string dash65 = "1";  // more values than a document file holds
  for (int i = 1; i < 65; ++i) dash65 += ",1";
  const Case cases[] = {
      {"3,5", "0", width_msg},  {"3,5", "100", width_msg}, {"3,5", "05", width_msg},
      {"3,5", "２", width_msg}, {"3,5", "", width_msg},    {"4", "2", dash_msg},
      {"10,5", "2", dash_msg},  {"3, 5", "2", dash_msg},   {"3,5,", "2", dash_msg},
      {"0,5", "2", dash_msg},   {"4", "0", width_msg},  // the width is checked first
      {dash65, "2", "破線パターンの数字は64個までです"},
  };
  Outcome o = open([&](const std::string& top) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.dash + " / " + c.width);
      // The list is cleared for each case, so the size check counts only the box raised by that
      // OK.
      message_boxes.clear();
      fill(top + Setsuzoku_Style_dialog::dash_field, c.dash);
      fill(top + Setsuzoku_Style_dialog::width_field, c.width);
      answer_error_boxes();
      ok(top);
      update();
      ASSERT_EQ(message_boxes.size(), 1u);
      EXPECT_EQ(message_boxes[0].title, "入力エラー");
      EXPECT_EQ(message_boxes[0].message, c.message);
      EXPECT_TRUE(exists(top));
    }
    // Valid values at the end close the dialog: an empty dash and width 3 give {{}, 3, "blue"}.
    fill(top + Setsuzoku_Style_dialog::dash_field, "");
    fill(top + Setsuzoku_Style_dialog::width_field, "3");
    ok(top);
  });
  ASSERT_TRUE(o.result);
  EXPECT_EQ(*o.result, (LineStyle{{}, 3, "blue"}));
}

TEST_F(LineStyleDialogTest, EntriesAreCheckedWhenTheyLoseTheFocus) {
  start();
  Outcome o = open([&](const std::string& top) {
    std::string dash = top + Setsuzoku_Style_dialog::dash_field;
    std::string width = top + Setsuzoku_Style_dialog::width_field;

    // Leaving the width entry uses a shorter message than OK does, and moves the focus to the dash
    // entry, not on to the colour button.
    focus_on(width);
    fill(width, "0");
    answer_error_boxes();
    key("Tab");
    update();
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].message, "1〜99までの値を半角入力");
    EXPECT_EQ(focus(), dash);
    // Filling the width while the focus is in the dash entry raises no check, because only leaving
    // an entry triggers one.
    fill(width, "5");

    focus_on(dash);
    // "3, 5" is refused for the space after the comma, and the focus stays in the dash entry.
    fill(dash, "3, 5");
    answer_error_boxes();
    key("Tab");
    update();
    ASSERT_EQ(message_boxes.size(), 2u);
    EXPECT_EQ(message_boxes[1].title, "入力エラー");
    EXPECT_EQ(message_boxes[1].message, "描画ドット数と空白ドット数を半角カンマ区切りで");
    EXPECT_EQ(focus(), dash);

    // Valid values pass the focus on silently.
    fill(dash, "2,2");
    key("Tab");
    EXPECT_EQ(focus(), width);
    key("Tab");
    // The Tab order is dash entry, width entry, colour button.
    EXPECT_EQ(focus(), top + Setsuzoku_Style_dialog::color_button);
    EXPECT_EQ(message_boxes.size(), 2u);
    ok(top);
  });
  ASSERT_TRUE(o.result);
  EXPECT_EQ(*o.result, (LineStyle{{2, 2}, 5, "blue"}));
}

TEST_F(LineStyleDialogTest, OkWithTheFocusInAnInvalidEntryShowsOneMessage) {
  start();
  Outcome o = open([&](const std::string& top) {
    std::string width = top + Setsuzoku_Style_dialog::width_field;
    focus_on(width);
    fill(width, "0");
    answer_error_boxes();
    // This OK shows the long width message, and it is the only box shown.
    ok(top);
    update();
    // The error box and the move back to the dash entry are not the user leaving the field.
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].message, "1〜99までの値を半角で入力してください");
    EXPECT_EQ(focus(), top + Setsuzoku_Style_dialog::dash_field);
    // Leaving the width entry later is checked again.
    focus_on(width);
    answer_error_boxes();
    key("Tab");
    update();
    ASSERT_EQ(message_boxes.size(), 2u);
    EXPECT_EQ(message_boxes[1].message, "1〜99までの値を半角入力");
    fill(width, "4");
    ok(top);
  });
  ASSERT_TRUE(o.result);
  EXPECT_EQ(o.result->width, 4);
}

TEST_F(LineStyleDialogTest, LeavingTheDialogIsNotChecked) {
  start();
  // Error boxes are answered from the start, so any check that fired would leave an entry in
  // message_boxes.
  answer_error_boxes();
  Outcome o = open([&](const std::string& top) {
    std::string width = top + Setsuzoku_Style_dialog::width_field;
    focus_on(width);
    fill(width, "0");
    // Giving the focus to the root window takes it out of the dialog entirely.
    focus_on(".");  // another window takes the focus
    EXPECT_TRUE(message_boxes.empty());
    focus_on(width);
    // Escape cancels without checking the invalid width: no result, no box, and one cancel hook
    // call.
    key("Escape");  // cancelling with an invalid value
  });
  EXPECT_FALSE(o.result);
  EXPECT_TRUE(message_boxes.empty());
  EXPECT_EQ(cancelled_, 1);
}

TEST_F(LineStyleDialogTest, ReturnDoesNotConfirmEscapeCancels) {
  start();
  Outcome o = open([&](const std::string& top) {
    focus_on(top + Setsuzoku_Style_dialog::dash_field);
    // Return in an entry neither confirms nor cancels the dialog.
    key("Return");
    EXPECT_TRUE(exists(top)) << "Return closed the dialog";
    EXPECT_EQ(cancelled_, 0);
    key("Escape");
  });
  EXPECT_FALSE(o.ok);
  EXPECT_FALSE(o.result);
  EXPECT_EQ(cancelled_, 1);
  EXPECT_TRUE(message_boxes.empty());

  // Escape, the Cancel button and destroying the toplevel each call the cancel hook once, so the
  // count reaches 3.
  open([&](const std::string& top) {
    tk().call({top + Setsuzoku_Style_dialog::cancel_button, "invoke"});
  });
  open([&](const std::string& top) { tk().call({"destroy", top}); });
  EXPECT_EQ(cancelled_, 3);
}

TEST_F(LineStyleDialogTest, ColourChooser) {
  start();
  ChooserSeen seen;
  std::string dialog;
  Outcome o = open([&](const std::string& top) {
    dialog = top;
    std::string button = top + Setsuzoku_Style_dialog::color_button;
    // choose_color sets the answer of the next colour chooser and records its title and parent
    // window in seen.
    choose_color("#123456", &seen);
    tk().call({button, "invoke"});
    EXPECT_EQ(tk().str({button, "cget", "-text"}), "#123456");
    // The colour shows on the button, its name in the text colour that reads there.
    EXPECT_EQ(tk().str({button, "cget", "-background"}), "#123456");
    EXPECT_EQ(tk().str({button, "cget", "-foreground"}), "white");
    choose_color("#ffffff", &seen);
    tk().call({button, "invoke"});
    EXPECT_EQ(tk().str({button, "cget", "-background"}), "#ffffff");
    EXPECT_EQ(tk().str({button, "cget", "-foreground"}), "black");
    choose_color("#123456", &seen);
    tk().call({button, "invoke"});
    // A cancelled chooser leaves the button at the last chosen colour, so OK returns "#123456".
    cancel_color();
    tk().call({button, "invoke"});
    EXPECT_EQ(tk().str({button, "cget", "-text"}), "#123456");
    ok(top);
  });
  EXPECT_EQ(seen.title, "接続線：カラー選択");
  // The chooser is made transient for the style dialog's toplevel.
  EXPECT_EQ(seen.transient_for, dialog);
  ASSERT_TRUE(o.result);
  EXPECT_EQ(o.result->color, "#123456");
}

}  // namespace
}  // namespace vemmo::testing
