// The memo text and memo size dialogs on a real Tk.
#include "objects/memo_dialog.h"
#include "tests/objects/dialog_testing.h"
#include "text/tategaki.h"

namespace vemmo::testing {
namespace {

// Fixture that opens one dialog on the running Tk per call. The callback is handed to drive_dialog
// before run(), because the typing and button presses happen while run() waits for the dialog to
// close. Each callback receives the dialog's toplevel path to prefix the widget names.
class MemoDialogTest : public DialogTest {
 protected:
  // Keeps run()'s return apart from the result, so a cancel (ok false, no result) can be told from
  // an accepted but empty text (a result whose text is "").
  struct TextOutcome {
    bool ok = false;
    std::optional<MemoDialogResult> result;
  };
  // text is shown in the field at opening, tate picks the writing button that starts selected, and
  // use_xte is passed straight to the dialog.
  TextOutcome open_text(const std::string& text, bool tate,
                        const std::function<void(const std::string&)>& drive,
                        bool use_xte = false) {
    Memo_dialog dlg(tk(), canvas, text, tate, "IPA明朝", use_xte);
    drive_dialog("メモ入力", drive);
    TextOutcome o;
    o.ok = dlg.run();
    o.result = dlg.result;
    return o;
  }

  // The values the size dialog starts from. Invoking bold and italic turns the second and third
  // fields from 0, 1 into 1, 0, and the last is the colour shown on the colour button.
  const MemoFontSize current_{8, 0, 1, "#ff0000"};
  // run()'s return is dropped: an empty optional alone marks a cancelled size dialog.
  std::optional<MemoFontSize> open_size(const std::function<void(const std::string&)>& drive) {
    MemoFontSize_dialog dlg(tk(), ".", current_, "IPA明朝");
    drive_dialog("フォントサイズ・スタイル設定", drive);
    dlg.run();
    return dlg.result;
  }
};

// Surrounding spaces, full-width spaces and trailing newlines are dropped on OK. A text of nothing
// but those still gives a result, with "" as its text.
TEST_F(MemoDialogTest, TextIsTrimmedAndLaidOutVertically) {
  start();
  struct Case {
    std::string typed;
    std::string text;
  };
  const Case cases[] = {
      {"メモ\n二行目\n", "メモ\n二行目"},
      {"　 前後の空白 \n\n", "前後の空白"},
      {" \n\n　", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TextOutcome o = open_text("", true, [&](const std::string& top) {
      fill(top + Memo_dialog::text_field, c.typed);
      tk().call({top + Memo_dialog::ok_button, "invoke"});
    });
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->text, c.text);
    // The columns are computed from the trimmed text, so the trailing newlines typed in the first
    // two cases add no empty column.
    EXPECT_EQ(o.result->columns, memotatenaka(c.text));
    EXPECT_TRUE(o.result->tate);
  }
}

// A memo that a document file could not hold is refused on OK with the bound in the message;
// the dialog stays open with the text as it was pasted.
TEST_F(MemoDialogTest, PastedTextsBeyondWhatADocumentHoldsKeepTheDialogOpen) {
  start();
  answer_error_boxes();
  // Exactly at the row bound, so this text itself is taken (last case) and one more row is refused
  // (first case).
  std::string rows = "メモ";  // 1,000 rows
  for (int i = 1; i < 1000; ++i) rows += "\nメモ";
  std::string line;  // one row of 1,001 characters: a vertical column of 1,001 rows
  for (int i = 0; i < 1001; ++i) line += "字";
  struct Case {
    std::string pasted;
    std::string message;  // "": taken
  };
  // The byte case is one over the bound of 100000 named in its message. The last case sits right
  // at the row bound and must come back unchanged.
  const Case cases[] = {
      {rows + "\n行", "メモテキストの行が多すぎます。1つの欄は1000行までです。"},
      {line, "メモテキストの1行が長すぎます。縦書きの1列は1000文字までです。"},
      {std::string(100'001, 'a'),
       "メモテキストが長すぎます。1つの欄は100000バイト（全角でおよそ33333文字）までです。"},
      {rows, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Cleared for each case, because the checks below count only this case's boxes.
    message_boxes.clear();
    TextOutcome o = open_text("", false, [&](const std::string& top) {
      paste_into(top + Memo_dialog::text_field, c.pasted);
      tk().call({top + Memo_dialog::ok_button, "invoke"});
      // Lets the error box appear and be answered before the dialog is looked at.
      update();
      // An accepted text has closed the dialog, so nothing remains to check or close inside it.
      if (c.message.empty()) return;
      EXPECT_TRUE(exists(top));
      EXPECT_EQ(content(top + Memo_dialog::text_field), c.pasted);
      // Cancel closes the dialog that the refusal left open, so run() can return.
      tk().call({top + Memo_dialog::cancel_button, "invoke"});
    });
    if (c.message.empty()) {
      EXPECT_TRUE(message_boxes.empty());
      ASSERT_TRUE(o.result);
      EXPECT_EQ(o.result->text, c.pasted);
    } else {
      ASSERT_EQ(message_boxes.size(), 1u);
      EXPECT_EQ(message_boxes[0].title, "入力エラー");
      EXPECT_EQ(message_boxes[0].message, c.message);
      // Cancelling after a refusal leaves no result, so the refused text never reaches the caller.
      EXPECT_FALSE(o.result);
    }
  }
}

TEST_F(MemoDialogTest, KeepsTheCurrentStateAndTheWritingChoice) {
  start();
  // Opened horizontal: OK with nothing changed keeps both the text and the horizontal writing.
  TextOutcome same = open_text("既存のメモ", false, [&](const std::string& top) {
    EXPECT_EQ(content(top + Memo_dialog::text_field), "既存のメモ");
    EXPECT_EQ(tk().str({top + Memo_dialog::tate_button, "cget", "-text"}), "縦 書");
    EXPECT_EQ(tk().str({top + Memo_dialog::yoko_button, "cget", "-text"}), "横 書");
    tk().call({top + Memo_dialog::ok_button, "invoke"});
  });
  ASSERT_TRUE(same.result);
  EXPECT_EQ(same.result->text, "既存のメモ");
  EXPECT_FALSE(same.result->tate);

  // Only the writing button changes here, and that alone turns the result vertical.
  TextOutcome to_tate = open_text("既存のメモ", false, [&](const std::string& top) {
    tk().call({top + Memo_dialog::tate_button, "invoke"});
    tk().call({top + Memo_dialog::ok_button, "invoke"});
  });
  ASSERT_TRUE(to_tate.result);
  EXPECT_TRUE(to_tate.result->tate);
}

TEST_F(MemoDialogTest, ReturnStartsALineTabMovesOnEscapeCancels) {
  start();
  TextOutcome o = open_text("一行", true, [&](const std::string& top) {
    std::string field = top + Memo_dialog::text_field;
    focus_on(field);
    // end-1c puts the cursor after the last character, before the newline that a Tk text keeps at
    // its end, so Return appends the new line there.
    tk().call({field, "mark", "set", "insert", "end-1c"});
    key("Return");
    EXPECT_TRUE(exists(top)) << "Return closed the dialog";
    EXPECT_EQ(content(field), "一行\n");
    // Tab inserts nothing and moves the focus on to the vertical writing button.
    key("Tab");
    EXPECT_EQ(content(field), "一行\n");
    EXPECT_EQ(focus(), top + Memo_dialog::tate_button);
    // Escape cancels: run() returns false and no result is set.
    key("Escape");
  });
  EXPECT_FALSE(o.ok);
  EXPECT_FALSE(o.result);
}

TEST_F(MemoDialogTest, XteRunsOncePerOpening) {
  start();
  ToolDir tools("memo_xte");
  // The script appends one line to the log per run, then passes its arguments on to /usr/bin/xte
  // if that is executable, and otherwise exits 0.
  tools.add("xte", "echo start >> '" + tools.file("log") +
                       "'\nif [ -x /usr/bin/xte ]; then exec /usr/bin/xte \"$@\"; fi\nexit 0\n");
  // After opening n the log holds n lines. Focus enters the text field twice in each opening, so a
  // second entry must not start another run.
  for (int opening = 1; opening <= 2; ++opening) {
    open_text(
        "", true,
        [&](const std::string& top) {
          std::string field = top + Memo_dialog::text_field;
          focus_on(field);
          key("Tab");  // out to the radio button and back in
          focus_on(field);
          tk().call({top + Memo_dialog::cancel_button, "invoke"});
        },
        true);
    EXPECT_EQ(tools.lines("log"), opening);
  }
}

TEST_F(MemoDialogTest, SizeDialogReturnsTheValuesUnchanged) {
  start();
  auto r = open_size([&](const std::string& top) {
    // The field and the colour button show current_: size 8, and the button's text and background
    // both show the colour, written in black.
    EXPECT_EQ(content(top + MemoFontSize_dialog::size_field), "8");
    EXPECT_EQ(tk().str({top + MemoFontSize_dialog::color_button, "cget", "-text"}), "#ff0000");
    EXPECT_EQ(tk().str({top + MemoFontSize_dialog::color_button, "cget", "-background"}),
              "#ff0000");
    EXPECT_EQ(tk().str({top + MemoFontSize_dialog::color_button, "cget", "-foreground"}), "black");
    // Each pair is a widget path below the toplevel and the label text it must show.
    const std::pair<const char*, const char*> labels[] = {
        {".body.hitem", "項　目"},  {".body.hsize", "サイズ"},    {".body.hstyle", "スタイル"},
        {".body.hcolor", "カラー"}, {".body.item", "メモ文字列"}, {".body.bold", "太字"},
        {".body.italic", "斜体"}};
    for (const auto& [w, text] : labels) EXPECT_EQ(tk().str({top + w, "cget", "-text"}), text);
    tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
  });
  ASSERT_TRUE(r);
  // OK without changes returns the starting values, colour included.
  EXPECT_EQ(*r, current_);
}

TEST_F(MemoDialogTest, SizeDialogAcceptsOneToNinetyNine) {
  start();
  // 1 and 99 are the bounds, and " 12 " shows that spaces around the digits are ignored.
  const std::pair<std::string, int> accepted[] = {
      {"1", 1}, {"9", 9}, {"10", 10}, {"99", 99}, {" 12 ", 12}};
  for (const auto& [typed, size] : accepted) {
    SCOPED_TRACE(typed);
    auto r = open_size([&](const std::string& top) {
      fill(top + MemoFontSize_dialog::size_field, typed);
      // Bold and italic are toggled from current_'s 0 and 1, giving 1 and 0 in the expected value.
      tk().call({top + MemoFontSize_dialog::bold_button, "invoke"});
      tk().call({top + MemoFontSize_dialog::italic_button, "invoke"});
      tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (MemoFontSize{size, 1, 0, "#ff0000"}));
  }
  EXPECT_TRUE(message_boxes.empty());
}

TEST_F(MemoDialogTest, SizeDialogRefusesOtherSizesOnOk) {
  start();
  // Refused: a leading zero ("05"), the values past either bound, a fraction, empty input,
  // full-width digits and a trailing letter. All are tried in one opening, since each refusal
  // keeps the dialog open.
  const std::string refused[] = {"0", "05", "100", "-1", "1.5", "", "１", "１２", "7a"};
  auto r = open_size([&](const std::string& top) {
    std::string size = top + MemoFontSize_dialog::size_field;
    for (const auto& typed : refused) {
      SCOPED_TRACE(typed);
      message_boxes.clear();
      fill(size, typed);
      answer_error_boxes();
      tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
      update();
      ASSERT_EQ(message_boxes.size(), 1u);
      EXPECT_EQ(message_boxes[0].title, "入力エラー");
      EXPECT_EQ(message_boxes[0].message, "1〜99までの値を半角で入力してください");
      EXPECT_TRUE(exists(top));
    }
    // A valid size after the refusals still closes the dialog with that size.
    fill(size, "20");
    tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size, 20);
}

TEST_F(MemoDialogTest, SizeIsCheckedWhenItLosesTheFocus) {
  start();
  auto r = open_size([&](const std::string& top) {
    std::string size = top + MemoFontSize_dialog::size_field;
    focus_on(size);
    fill(size, "100");
    answer_error_boxes();
    // Leaving the field with an invalid size shows the same message as OK and puts the focus back
    // into the field.
    key("Tab");
    update();
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].title, "入力エラー");
    EXPECT_EQ(message_boxes[0].message, "1〜99までの値を半角で入力してください");
    EXPECT_EQ(focus(), size);

    // OK with the focus in the invalid entry: one message, from the OK check.
    message_boxes.clear();
    answer_error_boxes();
    tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
    update();
    // Exactly one box: OK's own check, with no second one from the focus leaving the field.
    EXPECT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(focus(), size);
    message_boxes.clear();

    // A valid size passes the focus on silently.
    fill(size, "11");
    // A valid size lets Tab reach the bold button with no message.
    key("Tab");
    EXPECT_EQ(focus(), top + MemoFontSize_dialog::bold_button);
    EXPECT_TRUE(message_boxes.empty());
    tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size, 11);
}

TEST_F(MemoDialogTest, SizeDialogColourChooser) {
  start();
  ChooserSeen seen;
  std::string dialog;
  auto r = open_size([&](const std::string& top) {
    dialog = top;
    std::string button = top + MemoFontSize_dialog::color_button;
    // A cancelled chooser leaves the button's colour as it was.
    cancel_color();
    tk().call({button, "invoke"});
    EXPECT_EQ(tk().str({button, "cget", "-text"}), "#ff0000");

    // The chooser's title and the window it is transient for are noted in seen, and checked once
    // the dialog is gone.
    choose_color("#00ff00", &seen);
    tk().call({button, "invoke"});
    EXPECT_EQ(tk().str({button, "cget", "-text"}), "#00ff00");
    EXPECT_EQ(tk().str({button, "cget", "-background"}), "#00ff00");
    EXPECT_EQ(tk().str({button, "cget", "-foreground"}), "black");
    tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
  });
  EXPECT_EQ(seen.title, "メモ：カラー選択");
  // The chooser is transient for the size dialog's toplevel, captured into dialog while it was
  // open.
  EXPECT_EQ(seen.transient_for, dialog);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->color, "#00ff00");
}

TEST_F(MemoDialogTest, SizeDialogEscapeCancels) {
  start();
  auto r = open_size([&](const std::string& top) {
    fill(top + MemoFontSize_dialog::size_field, "30");
    focus_on(top + MemoFontSize_dialog::size_field);
    // Escape discards the typed size: no result, and no validation message either.
    key("Escape");
  });
  EXPECT_FALSE(r);
  EXPECT_TRUE(message_boxes.empty());
}

}  // namespace
}  // namespace vemmo::testing
