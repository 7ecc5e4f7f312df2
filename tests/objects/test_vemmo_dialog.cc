// The person box dialog on a real Tk: fields, keys, trimming, vertical forms and the xte switch.
#include "objects/vemmo_dialog.h"
#include "tests/objects/dialog_testing.h"
#include "text/tategaki.h"

namespace vemmo::testing {
namespace {

using Texts = std::array<std::string, 5>;

class VemmoDialogTest : public DialogTest {
 protected:
  const Texts human_{"長男", "山田　太郎", "昭和10年1月2日", "平成30年12月31日",
                     "東京都千代田区\n一番町1"};

  // Opens the dialog, runs `drive` on its toplevel path and returns the dialog's outcome.
  struct Outcome {
    bool ok = false;
    std::optional<VemmoDialogResult> result;
    std::set<std::string> imesetted;
  };
  // drive_dialog is set up before run(), the point where the dialog waits for its user, so drive
  // acts on the open dialog. Every drive in this file ends the dialog with OK, Cancel, Escape or
  // destroy.
  Outcome open(const std::function<void(const std::string&)>& drive, bool use_xte = false) {
    Vemmo_dialog dlg(tk(), canvas, "相続人属性の編集", human_, "IPA明朝", use_xte);
    drive_dialog("相続人属性の編集", drive);
    Outcome o;
    o.ok = dlg.run();
    o.result = dlg.result;
    o.imesetted = dlg.imesetted;
    return o;
  }
  // Builds a widget path from the toplevel path and one of Vemmo_dialog's suffix constants, such
  // as zoku_field.
  static std::string f(const std::string& top, const char* suffix) { return top + suffix; }
};

TEST_F(VemmoDialogTest, ShowsTheTextsInLabelledFields) {
  start();
  open([&](const std::string& top) {
    EXPECT_EQ(content(f(top, Vemmo_dialog::zoku_field)), human_[0]);
    EXPECT_EQ(content(f(top, Vemmo_dialog::name_field)), human_[1]);
    EXPECT_EQ(content(f(top, Vemmo_dialog::birth_field)), human_[2]);
    EXPECT_EQ(content(f(top, Vemmo_dialog::die_field)), human_[3]);
    EXPECT_EQ(content(f(top, Vemmo_dialog::addr_field)), human_[4]);
    // Each label widget under .body and the text it must show, one per field.
    const std::pair<const char*, const char*> labels[] = {
        {".body.lzoku", "続　　柄"},  {".body.lname", "氏　　名"}, {".body.lbirth", "生年月日"},
        {".body.ldie", "死亡年月日"}, {".body.laddr", "住　　所"},
    };
    for (const auto& [w, text] : labels) EXPECT_EQ(tk().str({top + w, "cget", "-text"}), text);
    // The name field has a -height and the relationship field has a -width of 30. Later the
    // relationship field also answers -values like a combobox.
    EXPECT_EQ(tk().str({f(top, Vemmo_dialog::name_field), "cget", "-height"}), "3");
    EXPECT_EQ(tk().str({f(top, Vemmo_dialog::zoku_field), "cget", "-width"}), "30");
    // The family passed to the constructor comes back with size 12.
    EXPECT_EQ(tk().call({f(top, Vemmo_dialog::addr_field), "cget", "-font"}).str(), "IPA明朝 12");
    EXPECT_EQ(tk().str({f(top, Vemmo_dialog::ok_button), "cget", "-text"}), "OK");
    EXPECT_EQ(tk().str({f(top, Vemmo_dialog::cancel_button), "cget", "-text"}), "Cancel");
    // Cancel ends run(), so open() can return.
    tk().call({f(top, Vemmo_dialog::cancel_button), "invoke"});
  });
}

// OK with nothing edited gives back human_ unchanged, along with vertical forms built by the
// text/tategaki functions. zentategaki puts each relationship character on its own line ("長男"
// becomes "長\n男"), memotatenaka handles the name and the address, and tatedatestr handles both
// dates.
TEST_F(VemmoDialogTest, OkWithoutChangesGivesTheTextsAndTheirVerticalForms) {
  start();
  Outcome o = open([&](const std::string& top) {
    tk().call({f(top, Vemmo_dialog::ok_button), "invoke"});
  });
  ASSERT_TRUE(o.ok);
  ASSERT_TRUE(o.result);
  EXPECT_EQ(o.result->texts, human_);
  EXPECT_EQ(o.result->tate_zoku, "長\n男");
  EXPECT_EQ(o.result->tate_zoku, zentategaki(human_[0]));
  EXPECT_EQ(o.result->tate_name, memotatenaka(human_[1]));
  EXPECT_EQ(o.result->tate_birth, tatedatestr(human_[2]));
  EXPECT_EQ(o.result->tate_die, tatedatestr(human_[3]));
  EXPECT_EQ(o.result->tate_addr, memotatenaka(human_[4]));
  EXPECT_EQ(o.result->tate_addr.size(), 2u);  // one column per line
}

TEST_F(VemmoDialogTest, TrimsNameAndAddressButNotTheOneLineFields) {
  start();
  struct Case {
    int field;
    std::string typed;
    std::string stored;
  };
  const char* suffix[] = {Vemmo_dialog::zoku_field, Vemmo_dialog::name_field,
                          Vemmo_dialog::birth_field, Vemmo_dialog::die_field,
                          Vemmo_dialog::addr_field};
  const Case cases[] = {
      {1, "山田　太郎 \n\n", "山田　太郎"},
      {1, "\n　山田\n花子　\t\n", "山田\n花子"},
      {4, "東京都千代田区\n一番町1\n\n", "東京都千代田区\n一番町1"},
      {4, "  \n", ""},
      {0, "長男 ", "長男 "},
      {0, " 妻", " 妻"},
      {2, "昭和10年1月2日 ", "昭和10年1月2日 "},
      {3, "　平成30年", "　平成30年"},
  };
  // Each case opens a fresh dialog holding human_, so the result differs from human_ only in the
  // field the case types into.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Outcome o = open([&](const std::string& top) {
      fill(top + suffix[c.field], c.typed);
      tk().call({f(top, Vemmo_dialog::ok_button), "invoke"});
    });
    ASSERT_TRUE(o.result);
    Texts expected = human_;
    expected[c.field] = c.stored;
    EXPECT_EQ(o.result->texts, expected);
  }
}

// The vertical forms come from the stored, trimmed text. "佐藤\n花子\n" is stored as "佐藤\n花子", whose
// memotatenaka form has two columns. An emptied address still gets memotatenaka("").
TEST_F(VemmoDialogTest, NewTextsGetTheirVerticalForms) {
  start();
  Outcome o = open([&](const std::string& top) {
    fill(f(top, Vemmo_dialog::zoku_field), "二女");
    fill(f(top, Vemmo_dialog::name_field), "佐藤\n花子\n");
    fill(f(top, Vemmo_dialog::birth_field), "2017年");
    fill(f(top, Vemmo_dialog::addr_field), "");
    tk().call({f(top, Vemmo_dialog::ok_button), "invoke"});
  });
  ASSERT_TRUE(o.result);
  EXPECT_EQ(o.result->texts[1], "佐藤\n花子");
  EXPECT_EQ(o.result->tate_zoku, "二\n女");
  EXPECT_EQ(o.result->tate_name, memotatenaka("佐藤\n花子"));
  EXPECT_EQ(o.result->tate_name.size(), 2u);
  EXPECT_EQ(o.result->tate_birth, tatedatestr("2017年"));
  EXPECT_EQ(o.result->tate_addr, memotatenaka(""));
}

// Each date field has a hint label showing how the typed date reads in the other calendar, or why
// it cannot be read. The hint follows both filled text and single key presses, and the field
// itself keeps exactly what was typed.
TEST_F(VemmoDialogTest, DatesShowHowTheyReadInTheOtherCalendarAndStayAsTyped) {
  start();
  Outcome o = open([&](const std::string& top) {
    const std::string birth = f(top, Vemmo_dialog::birth_field);
    const std::string hint = f(top, Vemmo_dialog::birth_hint);
    auto shown = [&](const std::string& w) { return tk().str({w, "cget", "-text"}); };
    EXPECT_EQ(shown(hint), "昭和10年1月2日 = 1935年1月2日");
    EXPECT_EQ(shown(f(top, Vemmo_dialog::die_hint)), "平成30年12月31日 = 2018年12月31日");
    const std::pair<const char*, const char*> cases[] = {
        {"1950/3/4", "1950年3月4日 = 昭和25年3月4日"},
        {"平成元年", "平成元年 = 1989年"},
        {"昭和64年1月8日", "存在しない日付です"},
        {"そのうち", "日付として読めません"},
        {"", ""},
        {"S25.3.4 生", "昭和25年3月4日 = 1950年3月4日"},
    };
    for (const auto& [typed, expected] : cases) {
      fill(birth, typed);
      EXPECT_EQ(shown(hint), expected) << typed;
    }
    // A key typed into the field is followed too.
    focus_on(birth);
    // With the cursor at the end, BackSpace removes the final "生" and leaves "S25.3.4 " with its
    // trailing blank, which still reads as 昭和25年3月4日.
    tk().call({birth, "icursor", "end"});
    key("BackSpace");
    EXPECT_EQ(content(birth), "S25.3.4 ");
    EXPECT_EQ(shown(hint), "昭和25年3月4日 = 1950年3月4日");
    fill(f(top, Vemmo_dialog::die_field), "1989年1月7日");
    EXPECT_EQ(shown(f(top, Vemmo_dialog::die_hint)), "1989年1月7日 = 昭和64年1月7日");
    tk().call({f(top, Vemmo_dialog::ok_button), "invoke"});
  });
  ASSERT_TRUE(o.result);
  // Dates are not trimmed, so the trailing blank is stored and also goes into tatedatestr.
  EXPECT_EQ(o.result->texts[2], "S25.3.4 ");
  EXPECT_EQ(o.result->texts[3], "1989年1月7日");
  EXPECT_EQ(o.result->tate_birth, tatedatestr("S25.3.4 "));
}

// The relationship field is a combobox offering these words in this order. Picking index 4 yields
// words[4], "二男", and a word outside the list, "叔父", is kept as typed.
TEST_F(VemmoDialogTest, TheRelationshipOffersTheKosekiWordsAndTypingStaysFree) {
  start();
  const std::vector<std::string> words = {
      "被相続人", "夫",   "妻",   "長男", "二男", "三男", "四男", "五男", "長女", "二女", "三女",
      "四女",     "五女", "養子", "養女", "孫",   "兄",   "姉",   "弟",   "妹",   "父",   "母",
      "養父",     "養母", "祖父", "祖母", "甥",   "姪",   "子",   "申出人", "代襲者"};
  // Each pair is a list index to pick and a text to type; an index of -1 means type the text
  // instead of picking.
  for (const auto& [choose, typed] : {std::pair{4, ""}, std::pair{-1, "叔父"}}) {
    Outcome o = open([&](const std::string& top) {
      const std::string zoku = f(top, Vemmo_dialog::zoku_field);
      EXPECT_EQ(tk().to_strings(tk().call({zoku, "cget", "-values"})), words);
      EXPECT_EQ(tk().call({zoku, "cget", "-font"}).str(), "IPA明朝 12");
      if (choose >= 0) {
        tk().call({zoku, "current", choose});
        // Setting current changes the value without the <<ComboboxSelected>> event that a user's
        // pick sends, so the event is generated here.
        event(zoku, "<<ComboboxSelected>>");
      } else {
        fill(zoku, typed);
      }
      // The wheel over the field does not step through the words.
      event(zoku, "<MouseWheel>", {"-delta", -120});
      tk().call({f(top, Vemmo_dialog::ok_button), "invoke"});
    });
    ASSERT_TRUE(o.result);
    // The value after the wheel event is still the picked or typed one.
    EXPECT_EQ(o.result->texts[0], choose >= 0 ? "二男" : typed);
    EXPECT_EQ(o.result->tate_zoku, zentategaki(o.result->texts[0]));
  }
}

TEST_F(VemmoDialogTest, ReturnDoesNotConfirmAndTabMovesOnWithoutATab) {
  start();
  std::vector<std::string> order;
  Outcome o = open([&](const std::string& top) {
    focus_on(f(top, Vemmo_dialog::zoku_field));
    key("Return");
    EXPECT_TRUE(exists(top)) << "Return closed the dialog";
    EXPECT_EQ(content(f(top, Vemmo_dialog::zoku_field)), human_[0]);

    // Return in the name field starts a new line; the dialog stays.
    focus_on(f(top, Vemmo_dialog::name_field));
    // end-1c is the spot before the text widget's final implicit newline, so the Return below
    // appends "\n" to the visible content.
    tk().call({f(top, Vemmo_dialog::name_field), "mark", "set", "insert", "end-1c"});
    key("Return");
    EXPECT_TRUE(exists(top));
    EXPECT_EQ(content(f(top, Vemmo_dialog::name_field)), human_[1] + "\n");

    focus_on(f(top, Vemmo_dialog::zoku_field));
    // Seven Tab presses cover the seven stops: zoku, name, birth, die, addr, ok, cancel. The
    // eighth recorded focus shows the cycle wrapping back to zoku.
    for (int i = 0; i < 7; ++i) {
      // focus() gives a full path; cutting off the toplevel leaves the suffix to compare with the
      // constants.
      order.push_back(focus().substr(top.size()));
      key("Tab");
    }
    order.push_back(focus().substr(top.size()));
    // Tab moved focus out of the multi-line fields instead of inserting a tab character into them.
    EXPECT_EQ(content(f(top, Vemmo_dialog::name_field)), human_[1] + "\n");  // no tab inserted
    EXPECT_EQ(content(f(top, Vemmo_dialog::addr_field)), human_[4]);
    tk().call({f(top, Vemmo_dialog::cancel_button), "invoke"});
  });
  EXPECT_FALSE(o.ok);
  const std::vector<std::string> expected = {Vemmo_dialog::zoku_field,    Vemmo_dialog::name_field,
                                             Vemmo_dialog::birth_field,   Vemmo_dialog::die_field,
                                             Vemmo_dialog::addr_field,    Vemmo_dialog::ok_button,
                                             Vemmo_dialog::cancel_button, Vemmo_dialog::zoku_field};
  EXPECT_EQ(order, expected);
}

// Escape after an edit, Cancel, and destroying the toplevel all leave result empty. The edit to
// the name field is not kept.
TEST_F(VemmoDialogTest, EscapeAndCancelLeaveTheResultEmpty) {
  start();
  Outcome esc = open([&](const std::string& top) {
    fill(f(top, Vemmo_dialog::name_field), "別人");
    focus_on(f(top, Vemmo_dialog::name_field));
    key("Escape");
  });
  EXPECT_FALSE(esc.ok);
  EXPECT_FALSE(esc.result);
  Outcome cancel = open([&](const std::string& top) {
    tk().call({f(top, Vemmo_dialog::cancel_button), "invoke"});
  });
  EXPECT_FALSE(cancel.ok);
  EXPECT_FALSE(cancel.result);
  Outcome closed = open([&](const std::string& top) { tk().call({"destroy", top}); });
  EXPECT_FALSE(closed.result);
}

// A text that a document file could not hold is refused on OK with the bound in the message;
// the dialog stays open with the text as it was pasted. A text at the bounds is taken.
TEST_F(VemmoDialogTest, PastedTextsBeyondWhatADocumentHoldsKeepTheDialogOpen) {
  start();
  answer_error_boxes();
  // Together, these cases show three bounds: 1000 lines per field, 1000 characters per line (one
  // vertical column), and 100000 bytes per field. A text exactly at a bound is taken.
  std::string rows = "行";  // 1,000 rows
  for (int i = 1; i < 1000; ++i) rows += "\n行";
  std::string chars;  // 1,000 characters: one vertical column of 1,000 rows
  for (int i = 0; i < 1000; ++i) chars += "長";
  // "字" is three bytes in UTF-8, so 33,333 of them make 99,999 bytes and one more makes 100,002.
  // That case is also a single line of 33,334 characters, yet its expected message is the byte
  // one, so the address's byte bound is reported before its column bound.
  std::string bytes;  // 99,999 bytes, and 100,002 with one more character
  for (int i = 0; i < 33'333; ++i) bytes += "字";
  struct Case {
    const char* field;
    std::string pasted;
    std::string message;  // "": taken
  };
  const Case cases[] = {
      {Vemmo_dialog::name_field, rows + "\n行", "氏名の行が多すぎます。1つの欄は1000行までです。"},
      {Vemmo_dialog::name_field, rows, ""},
      {Vemmo_dialog::zoku_field, chars + "男",
       "続柄の1行が長すぎます。縦書きの1列は1000文字までです。"},
      {Vemmo_dialog::die_field, chars + "日",
       "死亡年月日の1行が長すぎます。縦書きの1列は1000文字までです。"},
      {Vemmo_dialog::addr_field, bytes + "字",
       "住所が長すぎます。1つの欄は100000バイト（全角でおよそ33333文字）までです。"},
      {Vemmo_dialog::addr_field, chars + "町",
       "住所の1行が長すぎます。縦書きの1列は1000文字までです。"},
      {Vemmo_dialog::zoku_field, chars, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.message);
    // Cleared per case, so the count below belongs to this opening only.
    message_boxes.clear();
    Outcome o = open([&](const std::string& top) {
      paste_into(f(top, c.field), c.pasted);
      tk().call({f(top, Vemmo_dialog::ok_button), "invoke"});
      // Processes pending events so an error box raised by OK is shown and recorded before the
      // checks.
      update();
      // A taken text closes the dialog on OK, so there is nothing left to drive.
      if (c.message.empty()) return;
      EXPECT_TRUE(exists(top));
      EXPECT_EQ(content(f(top, c.field)), c.pasted);
      tk().call({f(top, Vemmo_dialog::cancel_button), "invoke"});
    });
    if (c.message.empty()) {
      EXPECT_TRUE(message_boxes.empty());
      ASSERT_TRUE(o.result);
      // The only taken cases paste into the name field (index 1) or the relationship field (index
      // 0).
      EXPECT_TRUE(o.result->texts[1] == c.pasted || o.result->texts[0] == c.pasted);
    } else {
      ASSERT_EQ(message_boxes.size(), 1u);
      EXPECT_EQ(message_boxes[0].title, "入力エラー");
      EXPECT_EQ(message_boxes[0].message, c.message);
      EXPECT_FALSE(o.result);
    }
  }
}

class VemmoDialogXteTest : public VemmoDialogTest {};

// The fake xte appends "start" to a log on each run, then hands over to /usr/bin/xte when one
// exists. The log's line count is therefore the number of switches sent.
TEST_F(VemmoDialogXteTest, SwitchesTheInputMethodOncePerField) {
  start();
  ToolDir tools("xte");
  tools.add("xte", "echo start >> '" + tools.file("log") +
                       "'\nif [ -x /usr/bin/xte ]; then exec /usr/bin/xte \"$@\"; fi\nexit 0\n");
  int after_first_round = -1;
  Outcome o = open(
      [&](const std::string& top) {
        focus_on(f(top, Vemmo_dialog::zoku_field));
        // After the seventh press (i == 6) focus has visited every stop once. The second round
        // adds no log lines, so each of the five text fields switches once per opening and the
        // buttons never switch.
        for (int i = 0; i < 14; ++i) {  // five fields and two buttons, twice round
          key("Tab");
          if (i == 6) after_first_round = tools.lines("log");
        }
        EXPECT_EQ(focus(), f(top, Vemmo_dialog::zoku_field));
        tk().call({f(top, Vemmo_dialog::ok_button), "invoke"});
      },
      true);
  EXPECT_EQ(after_first_round, 5);
  EXPECT_EQ(tools.lines("log"), 5);
  EXPECT_EQ(o.imesetted.size(), 5u);
  ASSERT_TRUE(o.result);
  EXPECT_EQ(o.result->texts, human_);  // the typed Ctrl+Space changed no text

  // A new opening switches again, for each field once.
  o = open(
      [&](const std::string& top) {
        focus_on(f(top, Vemmo_dialog::zoku_field));
        focus_on(f(top, Vemmo_dialog::addr_field));
        focus_on(f(top, Vemmo_dialog::zoku_field));
        tk().call({f(top, Vemmo_dialog::cancel_button), "invoke"});
      },
      true);
  // imesetted belongs to the dialog, so a new opening starts empty. Focusing zoku, then addr, then
  // zoku again adds two starts, making 7 in total.
  EXPECT_EQ(tools.lines("log"), 7);
  EXPECT_EQ(o.imesetted.size(), 2u);
}

// With use_xte false, moving through the fields starts no xte and notes no field.
TEST_F(VemmoDialogXteTest, WithoutTheSwitchNoXteStarts) {
  start();
  ToolDir tools("xte_off");
  tools.add("xte", "echo start >> '" + tools.file("log") + "'\n");
  Outcome o = open(
      [&](const std::string& top) {
        focus_on(f(top, Vemmo_dialog::zoku_field));
        for (int i = 0; i < 5; ++i) key("Tab");
        tk().call({f(top, Vemmo_dialog::ok_button), "invoke"});
      },
      false);
  EXPECT_TRUE(o.ok);
  EXPECT_TRUE(o.imesetted.empty());
  EXPECT_EQ(tools.lines("log"), 0);
}

TEST_F(VemmoDialogXteTest, AMissingXteIsIgnored) {
  start();
  // The tool folder gets no xte here. Switching still does not disturb input, and each of the five
  // fields is noted.
  ToolDir tools("no_xte", /*only_these=*/true);
  Outcome o = open(
      [&](const std::string& top) {
        focus_on(f(top, Vemmo_dialog::zoku_field));
        for (int i = 0; i < 5; ++i) key("Tab");
        fill(f(top, Vemmo_dialog::die_field), "令和6年");
        tk().call({f(top, Vemmo_dialog::ok_button), "invoke"});
      },
      true);
  ASSERT_TRUE(o.result);
  EXPECT_EQ(o.result->texts[3], "令和6年");
  EXPECT_EQ(o.imesetted.size(), 5u);  // noted as sent all the same
}

// No Tk is needed: send_ime_switch alone runs xte, and the fake copies its standard input to a
// file so the three commands can be compared.
TEST_F(VemmoDialogXteTest, TheSwitchTypesCtrlSpace) {
  ToolDir tools("xte_input");
  tools.add("xte", "cat > '" + tools.file("input") + "'\n");
  detail::send_ime_switch();
  EXPECT_EQ(tools.read("input"), "keydown Control_L\nkey Space\nkeyup Control_L\n");
}

}  // namespace
}  // namespace vemmo::testing
