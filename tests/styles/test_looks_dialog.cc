// The box looks dialog through its widgets, opened by the box menu's "スタイル".
#include <chrono>
#include <thread>

#include "objects/box_ui.h"
#include "styles/looks_dialog.h"
#include "tests/objects/dialog_testing.h"
#include "tests/support/message_boxes.h"

namespace vemmo::testing {
namespace {

using D = VemmoLooks_dialog;
// Relationship, name, birth, death and address, in the order the dialog numbers its fields; the
// name holds a full-width space.
const std::array<std::string, 5> kTexts = {"長男", "山田　太郎", "昭和10年1月1日", "平成20年2月2日",
                                           "東京都"};

class LooksDialogTest : public DialogTest {
 protected:
  // Runs the box menu's "スタイル" on the box, driving the dialog it opens.
  void popstyle(const std::shared_ptr<Vemmo>& b, std::function<void(const std::string&)> drive) {
    // The op styles whichever box is current, so the box is made current first, and the driver is
    // set up before the op opens the dialog.
    ed().cur_insta = b;
    drive_dialog("ボックス表示設定", drive);
    ed().ops.at("popstyle")();
  }
  void invoke(const std::string& w) { tk().call({w, "invoke"}); }
  std::string cget(long item, const char* option) { return ed().canvas->itemcget(item, option); }
  std::vector<long> items(const std::string& tag) { return ed().canvas->find_withtag(tag); }
  std::string font_of(Absid aid, const char* field) {
    // A tag expression that matches only the box's text item for that field; an empty result gives
    // "" so the check fails rather than reading past an empty list.
    auto ids = items(std::to_string(aid) + "atrb&&" + field);
    return ids.empty() ? "" : cget(ids.front(), "-font");
  }
  std::string var_of(const std::string& check) {
    // Reads the Tcl variable bound to a check or radio button, which is how its state is seen
    // without looking at the widget's look.
    return tk().str({"set", tk().str({check, "cget", "-variable"})});
  }
};

TEST_F(LooksDialogTest, ChangedLooksReachTheBoxAndUndoReturnsThemExactly) {
  start();
  auto b = place_box(cell_of(1, 1), kTexts);
  // Taken before the dialog so the undo record can be compared with it exactly.
  const Value before = ed().feature<Boxes>()->snapshot(*b);
  const BoxLooksResult old_looks = b->looks();

  // One record per colour button chosen below, in the same order.
  std::vector<ChooserSeen> choosers(3);
  popstyle(b, [&](const std::string& top) {
    // While its dialog is open the box's rectangle is filled lightblue; it shows its own
    // background again once the dialog closes.
    EXPECT_EQ(cget(b->kuid, "-fill"), "lightblue");
    // The first field takes the focus once it is mapped, which may come just after the dialog.
    for (int i = 0; i < 100 && tk().str({"focus", "-lastfor", top}) != top + D::size_field(0);
         ++i) {
      update();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(tk().str({"focus", "-lastfor", top}), top + D::size_field(0));
    EXPECT_EQ(content(top + D::size_field(1)), "12");
    // Button 6 is the background; its label shows the colour value itself.
    EXPECT_EQ(tk().str({top + D::color_button(6), "cget", "-text"}), "#E4E4E4");
    // A light colour shows with black text on itself, never as light text on the button.
    EXPECT_EQ(tk().str({top + D::color_button(6), "cget", "-background"}), "#E4E4E4");
    EXPECT_EQ(tk().str({top + D::color_button(6), "cget", "-foreground"}), "black");
    // Field 1 is the name and field 0 the relationship, so these set the name to 14 bold and the
    // relationship to italic.
    fill(top + D::size_field(1), "14");
    invoke(top + D::bold_check(1));
    invoke(top + D::italic_check(0));
    fill(top + D::outwidth_field, "3");
    fill(top + D::outdash_field, "4,2");
    invoke(top + D::diag_radio(both_diag));
    // The blanks around the width are accepted and dropped, giving 2.
    fill(top + D::diagwidth_field, " 2 ");
    fill(top + D::diagdash_field, "1,1,3,1");
    // Buttons 1, 6 and 7 are the name text, the background and the diagonal; red and green are
    // light enough for black text, blue needs white.
    const std::pair<int, const char*> colors[] = {{1, "#ff0000"}, {6, "#00ff00"}, {7, "#0000ff"}};
    const char* text_colors[] = {"black", "black", "white"};
    for (size_t i = 0; i < 3; ++i) {
      // Arranges the answer of the next colour chooser and records the title it was opened with.
      choose_color(colors[i].second, &choosers[i]);
      invoke(top + D::color_button(colors[i].first));
      EXPECT_EQ(tk().str({top + D::color_button(colors[i].first), "cget", "-text"}),
                colors[i].second);
      EXPECT_EQ(tk().str({top + D::color_button(colors[i].first), "cget", "-background"}),
                colors[i].second);
      EXPECT_EQ(tk().str({top + D::color_button(colors[i].first), "cget", "-foreground"}),
                text_colors[i]);
    }
    invoke(top + D::ok_button);
  });
  EXPECT_EQ(choosers[0].title, "氏名：カラー選択");
  EXPECT_EQ(choosers[1].title, "背景：カラー選択");
  EXPECT_EQ(choosers[2].title, "斜線：カラー選択");

  // The fields...
  EXPECT_EQ(b->size_name, 14);
  EXPECT_EQ(b->name_bold, 1);
  EXPECT_EQ(b->zoku_italic, 1);
  EXPECT_EQ(b->name_color, "#ff0000");
  EXPECT_EQ(b->outlinewidth, 3);
  EXPECT_EQ(b->dashptn, (std::vector<int>{4, 2}));
  EXPECT_EQ(b->bg_color, "#00ff00");
  EXPECT_EQ(b->diagline, both_diag);
  EXPECT_EQ(b->diagwidth, 2);
  EXPECT_EQ(b->diagptrn, (std::vector<int>{1, 1, 3, 1}));
  EXPECT_EQ(b->diagcolor, "#0000ff");
  // ...and the drawing.
  EXPECT_EQ(cget(b->kuid, "-fill"), "#00ff00");
  EXPECT_EQ(cget(b->kuid, "-dash"), "4 2");
  // The width is parsed, so a reading such as 3.0 still compares equal to 3.
  EXPECT_EQ(std::stod(cget(b->kuid, "-width")), 3);
  // The relationship keeps its size 10 and takes only italic; the name takes 14 and bold.
  EXPECT_EQ(font_of(b->absid, "name"), "IPA明朝 14 bold");
  EXPECT_EQ(font_of(b->absid, "zoku"), "IPA明朝 10 italic");
  EXPECT_EQ(cget(items(std::to_string(b->absid) + "atrb&&name").front(), "-fill"), "#ff0000");
  auto diags = items(std::to_string(b->absid) + "diag");
  // Both diagonals means two line items, each with the chosen pattern and colour.
  ASSERT_EQ(diags.size(), 2u);
  for (long d : diags) {
    EXPECT_EQ(cget(d, "-dash"), "1 1 3 1");
    EXPECT_EQ(cget(d, "-fill"), "#0000ff");
  }
  ASSERT_EQ(ed().undolist.size(), 1u);
  // One "CHG" record for the whole dialog, holding the box as it was before.
  EXPECT_EQ(ed().undolist.top(), (UndoRecord{"CHG", "BOX", before}));
  EXPECT_TRUE(ed().is_modified());

  ed().ops.at("undo")();
  // Looked up again by its id instead of trusting the old pointer, since undo restores the box
  // from the snapshot.
  auto restored = ed().feature<Boxes>()->find(b->absid);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->looks(), old_looks);
  EXPECT_EQ(cget(restored->kuid, "-fill"), "#E4E4E4");
  // An empty dash pattern reads back as "", that is, a solid line.
  EXPECT_EQ(cget(restored->kuid, "-dash"), "");
  EXPECT_EQ(font_of(b->absid, "name"), "IPA明朝 12");
  EXPECT_TRUE(items(std::to_string(b->absid) + "diag").empty());
  // Undo takes the record off, leaving nothing to undo.
  EXPECT_TRUE(ed().undolist.empty());
}

TEST_F(LooksDialogTest, OpensWithEachTextsOwnBoldAndItalic) {
  start();
  auto b = place_box(cell_of(1, 1), kTexts);
  // Relationship, name, birth, death, address: {bold, italic}.
  const std::vector<std::array<int, 2>> flags = {{1, 0}, {0, 1}, {1, 1}, {0, 0}, {0, 1}};
  BoxStyleRecord style = b->style_record();
  for (int i = 0; i < 5; ++i) {
    style.texts[i].bold = flags[i][0];
    style.texts[i].italic = flags[i][1];
  }
  auto stored = [&] {
    std::vector<std::array<int, 2>> out;
    for (const auto& t : ed().feature<Boxes>()->find(b->absid)->style_record().texts)
      out.push_back({t.bold, t.italic});
    return out;
  };
  b->style_from(style);
  // Applied and redrawn by hand so the box already carries these flags when the dialog opens.
  ed().feature<Boxes>()->show_chg_style(*b);
  update();
  ASSERT_EQ(font_of(b->absid, "zoku"), "IPA明朝 10 bold");
  ASSERT_EQ(font_of(b->absid, "name"), "IPA明朝 12 italic");

  // Cancel first, then OK: both must open showing the flags, and OK with untouched fields must
  // store the same flags again.
  for (const char* button : {D::cancel_button, D::ok_button}) {
    SCOPED_TRACE(button);
    popstyle(b, [&](const std::string& top) {
      for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(var_of(top + D::bold_check(i)), std::to_string(flags[i][0]));
        EXPECT_EQ(var_of(top + D::italic_check(i)), std::to_string(flags[i][1]));
      }
      invoke(top + button);
    });
    // Confirmed untouched, the box keeps every flag.
    EXPECT_EQ(stored(), flags);
    // The whole record must match, not only the flags.
    EXPECT_TRUE(ed().feature<Boxes>()->find(b->absid)->style_record() == style);
  }
  EXPECT_EQ(font_of(b->absid, "zoku"), "IPA明朝 10 bold");
  EXPECT_EQ(font_of(b->absid, "name"), "IPA明朝 12 italic");
}

// OK with nothing changed still records an undo step and marks the document modified.
TEST_F(LooksDialogTest, OkWithoutChangesStillCounts) {
  start();
  auto b = place_box(cell_of(0, 0), kTexts);
  const BoxLooksResult old_looks = b->looks();
  popstyle(b, [&](const std::string& top) { invoke(top + D::ok_button); });
  EXPECT_EQ(b->looks(), old_looks);
  EXPECT_EQ(ed().undolist.size(), 1u);
  EXPECT_TRUE(ed().is_modified());
  // The lightblue of the open dialog is gone again after OK.
  EXPECT_EQ(cget(b->kuid, "-fill"), "#E4E4E4");
}

TEST_F(LooksDialogTest, RefusedValuesOnOkShowTheirMessageAndKeepTheDialog) {
  start();
  auto b = place_box(cell_of(0, 0), kTexts);
  const std::string size_msg = "1〜99までの半角数字";
  const std::string dash_msg = "描画ドット数と空白ドット数を半角カンマ区切りで";
  struct Case {
    const char* field;
    std::string text, message;
  };
  // The cases keep only pointers, so these strings must outlive the table.
  const std::string s0 = D::size_field(0), s4 = D::size_field(4);
  // Sizes must be 1 to 99 written plainly in half-width digits, so a leading zero, a letter, an
  // empty field and a full-width digit are refused; dash patterns refuse a single number, an empty
  // entry, a trailing comma and the listed "10,5".
  const Case cases[] = {
      {s0.c_str(), "0", size_msg},
      {s0.c_str(), "100", size_msg},
      {s4.c_str(), "05", size_msg},
      {s4.c_str(), "1a", size_msg},
      {s4.c_str(), "", size_msg},
      {D::outwidth_field, "0", size_msg},
      {D::diagwidth_field, "１", size_msg},
      {D::outdash_field, "4", dash_msg},
      {D::outdash_field, "10,5", dash_msg},
      {D::outdash_field, "4,,2", dash_msg},
      {D::diagdash_field, "4,2,", dash_msg},
      {D::outdash_field, [] {
         std::string d = "4";
         // One number plus 64 more gives 65, one past the count the pattern may hold.
         for (int i = 0; i < 64; ++i) d += ",2";
         return d;
       }(), detail::kDashCountError},
  };
  // Answers the error boxes the checks raise and records them in message_boxes.
  answer_error_boxes();
  popstyle(b, [&](const std::string& top) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
      std::string w = top + c.field;
      // The field's valid text, put back after the case so only one field is wrong at a time.
      std::string good = content(w);
      message_boxes.clear();
      fill(w, c.text);
      invoke(top + D::ok_button);
      update();
      ASSERT_EQ(message_boxes.size(), 1u);
      EXPECT_EQ(message_boxes[0].title, "入力エラー");
      EXPECT_EQ(message_boxes[0].message, c.message);
      EXPECT_TRUE(exists(top));
      // Whatever field was wrong, the focus goes back to the first size field.
      EXPECT_EQ(focus(), top + D::size_field(0));
      fill(w, good);
    }
    // Sizes are checked before dash patterns; the limits and blanks around pass.
    message_boxes.clear();
    // A bad dash pattern and a bad size together report only the size.
    fill(top + D::outdash_field, "4");
    fill(top + D::size_field(2), "x");
    invoke(top + D::ok_button);
    update();
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].message, size_msg);
    // 99 with blanks around and 1 are the limits that pass.
    fill(top + D::size_field(2), " 99 ");
    fill(top + D::size_field(3), "1");
    fill(top + D::outdash_field, "1,1,3,1");
    invoke(top + D::ok_button);
  });
  // Field 2 is the birth size and field 3 the death size.
  EXPECT_EQ(b->size_birth, 99);
  EXPECT_EQ(b->size_die, 1);
  EXPECT_EQ(b->dashptn, (std::vector<int>{1, 1, 3, 1}));
}

// Leaving a field runs its own check, whose size message differs from the one OK shows.
TEST_F(LooksDialogTest, FieldsAreCheckedWhenTheyLoseTheFocus) {
  start();
  auto b = place_box(cell_of(0, 0), kTexts);
  struct Case {
    std::string field, text, next, message;
  };
  const Case cases[] = {
      {D::size_field(2), "0", D::size_field(3), "1〜99までの値を半角で"},
      {D::diagwidth_field, "abc", D::diagdash_field, "1〜99までの値を半角で"},
      {D::outdash_field, "3, 5", D::diagwidth_field,
       "描画ドット数と空白ドット数を半角カンマ区切りで"},
  };
  answer_error_boxes();
  popstyle(b, [&](const std::string& top) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.field);
      std::string good = content(top + c.field);
      message_boxes.clear();
      // The focus is put in the field first, so moving it away is what fires the check.
      focus_on(top + c.field);
      fill(top + c.field, c.text);
      focus_on(top + c.next);
      update();
      ASSERT_EQ(message_boxes.size(), 1u);
      EXPECT_EQ(message_boxes[0].title, "入力エラー");
      EXPECT_EQ(message_boxes[0].message, c.message);
      EXPECT_EQ(focus(), top + D::size_field(0));
      // The wrong text is left in the field for the user to correct.
      EXPECT_EQ(content(top + c.field), c.text) << "the text stays as typed";
      fill(top + c.field, good);
    }
    // Cancelled, so none of the texts typed here reach the box.
    invoke(top + D::cancel_button);
  });
}

TEST_F(LooksDialogTest, CancelEscapeAndReturnChangeNothing) {
  start();
  auto b = place_box(cell_of(0, 0), kTexts);
  const Value before = ed().feature<Boxes>()->snapshot(*b);
  popstyle(b, [&](const std::string& top) {
    fill(top + D::size_field(1), "30");
    invoke(top + D::diag_radio(l_diag));
    invoke(top + D::cancel_button);
  });
  popstyle(b, [&](const std::string& top) {
    fill(top + D::size_field(1), "30");
    focus_on(top + D::size_field(1));
    // Return in a field does not close the dialog; Escape then cancels it.
    key("Return");
    EXPECT_TRUE(exists(top)) << "Return closed the dialog";
    key("Escape");
  });
  // The whole snapshot matches, so neither the size nor the diagonal choice was stored.
  EXPECT_EQ(ed().feature<Boxes>()->snapshot(*b), before);
  EXPECT_EQ(cget(b->kuid, "-fill"), "#E4E4E4");
  EXPECT_EQ(font_of(b->absid, "name"), "IPA明朝 12");
  EXPECT_TRUE(ed().undolist.empty());
  EXPECT_FALSE(ed().is_modified());
}

TEST_F(LooksDialogTest, ResetButtonsAndSettingTheDefault) {
  start();
  BoxStyleRecord custom = box_init_style();
  custom.texts[1] = TextStyle{20, 1, 1};
  custom.dashptn = {5, 5};
  custom.colors[4] = "#000080";
  custom.diagline = r_diag;
  // The box is made with this custom style, then the default goes back to the initial one, so the
  // box's own values, the initial style and the default all differ.
  ed().doc.default_box_styles = custom;
  auto b = place_box(cell_of(0, 0), kTexts);
  ed().doc.default_box_styles = box_init_style();
  // The box's values with the first size changed to 11, which is what the default holds once it is
  // set below.
  custom.texts[0].size = 11;  // what the default becomes below

  // Answers the next two message boxes with ok and records them: one for setting the default, one
  // for its undo.
  BoxAnswers boxes(tk(), {"ok", "ok"});
  ChooserSeen chooser;
  popstyle(b, [&](const std::string& top) {
    EXPECT_EQ(content(top + D::size_field(1)), "20");
    EXPECT_EQ(content(top + D::outdash_field), "5,5");
    // The r_diag chosen above reads as 2 in the radio variable.
    EXPECT_EQ(tk().str({"set", tk().str({top + D::diag_radio(0), "cget", "-variable"})}), "2");

    // Loads the initial style into every field, not the default nor the box's own values.
    invoke(top + D::init_button);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(content(top + D::size_field(i)), std::to_string(box_init_style().texts[i].size));
    EXPECT_EQ(var_of(top + D::bold_check(1)), "0");
    EXPECT_EQ(var_of(top + D::italic_check(1)), "0");
    EXPECT_EQ(content(top + D::outwidth_field), "1");
    EXPECT_EQ(content(top + D::outdash_field), "");
    EXPECT_EQ(content(top + D::diagdash_field), "");
    EXPECT_EQ(var_of(top + D::diag_radio(0)), "0");
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(tk().str({top + D::color_button(i), "cget", "-text"}),
                i == 6 ? "#E4E4E4" : "black");
    choose_color("#123456", &chooser);
    invoke(top + D::color_button(4));
    EXPECT_EQ(chooser.title, "住所：カラー選択");
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(tk().str({top + D::color_button(i), "cget", "-text"}), i == 4   ? "#123456"
                                                                       : i == 6 ? "#E4E4E4"
                                                                                : "black");

    // "既定値に設定する" with a size that is no whole number does nothing.
    fill(top + D::size_field(0), "x");
    // A size that is no whole number is refused silently: no message and no undo record.
    invoke(top + D::setdef_button);
    update();
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_TRUE(ed().undolist.empty());

    // Back to this box's own values by hand, then they become the default.
    fill(top + D::size_field(0), "11");
    fill(top + D::size_field(1), "20");
    // The flags were cleared by the reset, so invoking them turns the name's bold and italic back
    // on.
    invoke(top + D::bold_check(1));
    invoke(top + D::italic_check(1));
    fill(top + D::outdash_field, "5,5");
    invoke(top + D::diag_radio(r_diag));
    choose_color("#000080", &chooser);
    invoke(top + D::color_button(4));
    // Takes the fields as the new default, shows one message and records one undo step, leaving
    // the dialog open.
    invoke(top + D::setdef_button);
    update();
    EXPECT_TRUE(exists(top)) << "the dialog stays open";
    EXPECT_EQ(content(top + D::size_field(0)), "11");

    fill(top + D::size_field(3), "33");
    // Loads the default just set: the typed 33 becomes 10 while the name keeps its 20.
    invoke(top + D::default_button);
    EXPECT_EQ(content(top + D::size_field(3)), "10");
    EXPECT_EQ(content(top + D::size_field(1)), "20");
    // Cancelled, so the box itself is unchanged, but the default set before stays.
    invoke(top + D::cancel_button);
  });
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0],
            (BoxAnswers::Seen{"スタイルの既定値", "Boxスタイルの既定値を変更しました。"}));
  EXPECT_EQ(ed().doc.default_box_styles, custom) << "a cancelled dialog keeps the new default";
  ASSERT_EQ(ed().undolist.size(), 1u);
  EXPECT_EQ(ed().undolist.top().op, "CHGBOXDEF");
  EXPECT_TRUE(ed().is_modified());

  // Undo shows its own information box and restores the initial style as the default.
  ed().ops.at("undo")();
  update();
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1],
            (BoxAnswers::Seen{"Undo情報", "Boxスタイル既定値の変更を\n取り消しました。"}));
  EXPECT_EQ(ed().doc.default_box_styles, box_init_style());
}

// Unlike OK, sizes above 99 are taken, a zero or empty width becomes 1 and a zero dash entry
// becomes 1, while a zero size and 65 dash entries are refused with a message.
TEST_F(LooksDialogTest, SettingTheDefaultReadsTheFieldsWithoutTheChecksOfOk) {
  start();
  auto b = place_box(cell_of(0, 0), kTexts);
  struct Case {
    std::string field, text;
    bool taken;
    std::function<bool(const BoxStyleRecord&)> holds;  // what the default then shows
    // Left empty, a refusal shows no message at all.
    std::string refused_with = "";                     // the message of a refusal, if any
  };
  std::string ones = "1";
  // 64 entries; with one more it is the 65 that is refused.
  for (int i = 1; i < 64; ++i) ones += ",1";
  const Case cases[] = {
      // What no document file can hold is refused, naming the bound.
      {D::size_field(0), "0", false, nullptr, D::size_bound_error},
      {D::outdash_field, ones + ",1", false, nullptr, detail::kDashCountError},
      {D::diagdash_field, ones, true, [](const auto& r) { return r.diagptrn.size() == 64; }},
      {D::size_field(1), " 150 ", true, [](const auto& r) { return r.texts[1].size == 150; }},
      {D::outwidth_field, "0", true, [](const auto& r) { return r.outlinewidth == 1; }},
      {D::diagwidth_field, "", true, [](const auto& r) { return r.diagwidth == 1; }},
      {D::outdash_field, "0,12", true,
       [](const auto& r) {
         return r.dashptn == std::vector<int>{1, 12};
       }},
      {D::size_field(2), "x", false, nullptr},
      {D::size_field(2), "-5", false, nullptr},
      {D::size_field(2), "1000", false, nullptr},
      {D::outwidth_field, "a", false, nullptr},
      {D::diagdash_field, "4,,2", false, nullptr},
      {D::diagdash_field, "300,2", false, nullptr},  // longer than the toolkit draws
  };
  // No answers are arranged; the object only records each message box shown.
  BoxAnswers boxes(tk(), {});
  popstyle(b, [&](const std::string& top) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.field + " '" + c.text + "'");
      const size_t seen = boxes.seen.size(), records = ed().undolist.size();
      std::string good = content(top + c.field);
      fill(top + c.field, c.text);
      invoke(top + D::setdef_button);
      update();
      // A taken value or a named refusal shows one box and only a taken value adds a record; a
      // silent refusal does neither.
      EXPECT_EQ(boxes.seen.size(), seen + (c.taken || !c.refused_with.empty() ? 1 : 0));
      EXPECT_EQ(ed().undolist.size(), records + (c.taken ? 1 : 0));
      // Guarded so the last box is not read when none was shown.
      if (!c.refused_with.empty() && boxes.seen.size() > seen)
        EXPECT_EQ(boxes.seen.back().message, c.refused_with);
      if (c.taken) {
        EXPECT_TRUE(c.holds(ed().doc.default_box_styles));
      }
      // The valid text is put back, so later cases change only their own field.
      fill(top + c.field, good);
    }
    invoke(top + D::cancel_button);
  });
}

}  // namespace
}  // namespace vemmo::testing
