// "日付の表記を統一" on the running editor: its dialog, the conversion, the list of unread
// dates, the document setting and the one undo step.
#include "edit/unify_dates.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "tests/sheet/rowcol_testing.h"
#include "tests/support/test_files.h"

namespace vemmo::testing {
namespace {

// Runs the date-unifying command end to end on a live editor and checks its effects. Boxes are
// placed through the sheet fixture, the command is run from the Edit menu, and its dialog is
// answered by invoking radio buttons and pressing a key. The answer is registered with
// drive_dialog before the command is invoked. Results are read back from the boxes' fields, the
// canvas items in drawing order, the message boxes, the undo stack and the document's date style.
class UnifyDatesTest : public SheetTest {
 protected:
  std::shared_ptr<Vemmo> person(int col, int row, const char* zoku, const char* name,
                                 const char* birth, const char* die) {
    // The texts go in as zoku, name, birth date, death date and an empty fifth text.
    return place_box(cell_of(col, row), std::array<std::string, 5>{zoku, name, birth, die, ""});
  }
  // The rows drawn for one date of a box, top to bottom.
  std::vector<std::string> drawn(Absid aid, const char* field) {
    std::vector<std::pair<double, std::string>> rows;
    // Each canvas item of the box carries its absid followed by "atrb"; only items also tagged
    // with the field name belong to that date.
    for (long id : sheet().find_withtag(std::to_string(aid) + "atrb")) {
      auto tags = sheet().gettags(id);
      if (std::find(tags.begin(), tags.end(), field) == tags.end()) continue;
      // The item's y coordinate is kept with its text, so sorting the pairs orders the rows top to
      // bottom.
      rows.emplace_back(sheet().coords(id)[1], sheet().itemcget(id, "-text"));
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (auto& r : rows) out.push_back(r.second);
    return out;
  }
  // Runs the command from the Edit menu and answers its dialog: the radio buttons named, then
  // Return or Escape.
  void unify(const std::string& calendar, const std::string& numerals, const char* key_name) {
    // The lambda copies its arguments because it runs later, once the dialog appears.
    drive_dialog(DateUnify::kTitle, [=, this](const std::string& top) {
      tk().call({top + ".body.cal." + calendar, "invoke"});
      tk().call({top + ".body.num." + numerals, "invoke"});
      // Focus goes inside the dialog so the key is delivered to it.
      focus_on(top + ".body.cal." + calendar);
      key(key_name);
    });
    ed().invoke_entry(Editor::edit_menu, DateUnify::kTitle);
    update();
  }
};

TEST_F(UnifyDatesTest, AFamilyInSeirekiBecomesWarekiInDaijiThroughTheMenuAndUndoesInOneStep) {
  start();
  auto father = person(1, 1, "夫", "相続　太郎", "1950年3月4日", "2020/1/2 死亡");
  auto mother = person(3, 1, "妻", "相続　花子", "１９５２－１１－３０", "");
  auto son = person(2, 2, "長男", "相続　一郎", "1989.1.8", "");
  auto odd = person(4, 2, "養子", "", "不詳", "2023年2月29日");
  hang(*marry(*father, *mother), *son);
  // Clearing the flag here lets the later check show that the conversion itself set it.
  ed().clear_modified();
  const std::string before = picture();

  // The Edit menu and its entry through real clicks.
  settle();
  real_click(menubar_point(1));
  const std::string edit = shown_menu(Editor::edit_menu);
  ASSERT_TRUE(posted(Editor::edit_menu));
  long index = -1;
  // Every entry up to "end" is scanned, and the last command with the title wins; index stays -1
  // when there is none.
  for (long i = 0; i <= tk().integer({edit, "index", "end"}); ++i)
    if (tk().str({edit, "type", i}) == "command" &&
        tk().str({edit, "entrycget", i, "-label"}) == DateUnify::kTitle)
      index = i;
  ASSERT_GE(index, 0);
  std::string initial;
  drive_dialog(DateUnify::kTitle, [&](const std::string& top) {
    // A document that never had its dates unified proposes 和暦 in arabic numerals.
    initial = tk().get_var(tk().str({top + ".body.cal.wareki", "cget", "-variable"}).c_str()) +
              "/" + tk().get_var(tk().str({top + ".body.num.arabic", "cget", "-variable"}).c_str());
    tk().call({top + ".body.num.daiji", "invoke"});
    // The message box listing unread dates is answered ahead, before it appears.
    answer_message_box("ok");
    focus_on(top + ".body.num.daiji");
    key("Return");
  });
  // The click lands 20 px in from the menu's left and 5 px below the entry's top.
  real_click({tk().integer({"winfo", "rootx", edit}) + 20,
              tk().integer({"winfo", "rooty", edit}) + tk().integer({edit, "yposition", index}) + 5});
  // Settling is repeated for at most 50 rounds until the message box has been seen.
  for (int i = 0; i < 50 && message_boxes.empty(); ++i) settle();
  EXPECT_EQ(initial, "wareki/arabic");

  EXPECT_EQ(father->birth, "昭和弐拾五年参月四日");
  EXPECT_EQ(father->die, "令和弐年壱月弐日 死亡");
  EXPECT_EQ(mother->birth, "昭和弐拾七年拾壱月参拾日");
  EXPECT_EQ(son->birth, "平成元年壱月八日");
  // "不詳" is not a date and 2023年2月29日 does not exist, so both stay as typed and are listed in the
  // message.
  EXPECT_EQ(odd->birth, "不詳");
  EXPECT_EQ(odd->die, "2023年2月29日");
  // Drawn vertically by the layout's date style, one character a row.
  EXPECT_EQ(drawn(father->absid, "birth"),
            (std::vector<std::string>{"昭", "和", "弐", "拾", "五", "年", "参", "月", "四", "日"}));
  EXPECT_EQ(drawn(son->absid, "birth"),
            (std::vector<std::string>{"平", "成", "元", "年", "壱", "月", "八", "日"}));
  EXPECT_EQ(drawn(father->absid, "die").back(), "亡");
  // The unconverted date is drawn with its digits two to a row.
  EXPECT_EQ(drawn(odd->absid, "die"), (std::vector<std::string>{"20", "23", "年", "2", "月",
                                                                "29", "日"}));
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "日付の表記を統一");
  EXPECT_EQ(message_boxes[0].message,
            "次の日付は読めなかったため、そのままにしました。\n\n"
            "Box 4の生年月日「不詳」（日付として読めません）\n"
            "Box 4の死亡年月日「2023年2月29日」（存在しない日付です）");
  // The converted boxes and the new setting make a single CHGDATES step.
  ASSERT_EQ(undo_stack().size(), 1u);
  EXPECT_EQ(undo_stack().top().op, "CHGDATES");
  EXPECT_TRUE(ed().is_modified());
  EXPECT_EQ(ed().doc.datestyle,
            (wareki::DateStyle{wareki::Calendar::kWareki, wareki::Numerals::kDaiji}));

  // The setting is saved with the document and proposed the next time.
  TempDir dir;
  ASSERT_TRUE(ed().feature<DocFiles>()->saveto(dir / "family.sav"));
  EXPECT_EQ(read_document(dir / "family.sav").datestyle, ed().doc.datestyle);
  drive_dialog(DateUnify::kTitle, [this](const std::string& top) {
    EXPECT_EQ(tk().get_var(tk().str({top + ".body.num.daiji", "cget", "-variable"}).c_str()),
              "daiji");
    focus_on(top + ".body.cal.wareki");
    key("Escape");
  });
  // Escape cancels this second run, so no undo step is added.
  ed().invoke_entry(Editor::edit_menu, DateUnify::kTitle);
  update();
  EXPECT_EQ(undo_stack().size(), 1u);

  // One Ctrl+Z takes the whole conversion back.
  real_key("ctrl+z");
  settle();
  EXPECT_TRUE(undo_stack().empty());
  EXPECT_EQ(picture(), before);
  // Undo also returns the date style to unset.
  EXPECT_FALSE(ed().doc.datestyle);
}

TEST_F(UnifyDatesTest, BackToSeirekiInArabicAndCancelChangesNothing) {
  start();
  auto b = person(1, 1, "父", "甲", "昭和二十五年三月四日生", "H1.1.8");
  const std::string before = picture();
  // Cancelling leaves the picture, the undo stack and the modified flag untouched.
  unify("seireki", "kanji", "Escape");
  EXPECT_EQ(picture(), before);
  EXPECT_TRUE(undo_stack().empty());
  EXPECT_FALSE(ed().is_modified());

  unify("seireki", "arabic", "Return");
  EXPECT_EQ(b->birth, "1950年3月4日生");
  EXPECT_EQ(b->die, "1989年1月8日");
  EXPECT_EQ(drawn(b->absid, "birth"),
            (std::vector<std::string>{"19", "50", "年", "3", "月", "4", "日", "生"}));
  EXPECT_TRUE(message_boxes.empty());
  // Nothing left to change but the setting: still one step, since the setting changed.
  unify("typed", "arabic", "Return");
  // One step comes from the conversion and one from the run that changed only the setting.
  EXPECT_EQ(undo_stack().size(), 2u);
  undo();
  undo();
  EXPECT_EQ(picture(), before);
}

TEST_F(UnifyDatesTest, TheStyleComesWithAnOpenedDocumentAndGoesWithNew) {
  start();
  TempDir dir;
  DocumentSettings s;
  s.datestyle = wareki::DateStyle{wareki::Calendar::kSeireki, wareki::Numerals::kKanji};
  write_document(dir / "a.sav", {}, s);
  // Opening the document brings its saved style in.
  ed().feature<DocFiles>()->open_file(dir / "a.sav");
  EXPECT_EQ(ed().doc.datestyle, s.datestyle);
  // A new document clears the style.
  ASSERT_TRUE(ed().feature<DocFiles>()->init_vemmo());
  EXPECT_FALSE(ed().doc.datestyle);
}

TEST_F(UnifyDatesTest, WithoutBoxesTheCommandSaysSo) {
  start();
  // With no boxes, the command shows a message and pushes nothing on the undo stack.
  answer_message_box("ok");
  ed().invoke_entry(Editor::edit_menu, DateUnify::kTitle);
  update();
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].message, "Boxが登録されていません。");
  EXPECT_TRUE(undo_stack().empty());
}

}  // namespace
}  // namespace vemmo::testing
