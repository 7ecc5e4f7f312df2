// "自動配置" and "GEDCOMから開く" on the running editor, through real clicks and keys.
#include <filesystem>
#include <fstream>

#include "arrange/needed.h"
#include "edit/arrange_all.h"
#include "files/doc_commands.h"
#include "files/gedcom_import.h"
#include "model/route.h"
#include "tests/sheet/rowcol_testing.h"

namespace vemmo::testing {
namespace {

namespace fs = std::filesystem;

// Editor fixture with helpers that find menu entries on the screen and map drawn boxes back to
// lattice cells.
class ArrangeAllTest : public SheetTest {
 protected:
  // The middle of a menu entry on the screen.
  std::pair<long, long> entry_point(const std::string& menu, const std::string& label) {
    // The entry's y is midway between its own y position and the next entry's, or the menu's
    // bottom for the last entry. Its x is the menu's center, both in root-screen coordinates as
    // real_click needs them.
    const long i = tk().integer({menu, "index", label});
    const long top = tk().integer({menu, "yposition", i});
    const long bottom = i < tk().integer({menu, "index", "end"})
                            ? tk().integer({menu, "yposition", i + 1})
                            : tk().integer({"winfo", "height", menu});
    return {tk().integer({"winfo", "rootx", menu}) + tk().integer({"winfo", "width", menu}) / 2,
            tk().integer({"winfo", "rooty", menu}) + (top + bottom) / 2};
  }
  // The cell is computed from the rectangle drawn on the sheet, not from the model, and truncated
  // toward zero.
  std::pair<int, int> cell(Absid aid) {
    const auto r = box_rect(aid);
    return {static_cast<int>((r[0] - xmargin) / xttl), static_cast<int>((r[1] - ymargin) / yttl)};
  }
  // Clicks File → エクスポート / インポート → the entry, answering the file dialog with `file`.
  void import_through_menu(const std::string& file, std::function<void()> then = {}) {
    settle();
    real_click(menubar_point(0));
    ASSERT_TRUE(posted(Editor::file_menu));
    // After the click the cascade is found as the one mapped child of the file menu.
    const std::string file_menu = shown_menu(Editor::file_menu);
    real_click(entry_point(file_menu, "エクスポート / インポート"));
    settle();
    std::string cascade;
    for (const auto& child : tk().to_strings(tk().call({"winfo", "children", file_menu})))
      if (tk().integer({"winfo", "ismapped", child})) cascade = child;
    ASSERT_FALSE(cascade.empty());
    // The dialog answer is registered before the click that opens the dialog. The then callback
    // runs after OK, for example to answer an error message box.
    answer_next_dialog([this, file, then](const std::string& top) {
      const std::string ent = top + ".contents.f2.ent";
      tk().call({ent, "delete", 0, "end"});
      tk().call({ent, "insert", 0, file});
      tk().call({top + ".contents.f2.ok", "invoke"});
      if (then) then();
    });
    real_click(entry_point(cascade, kGedcomImportTitle));
    // Waits at most 50 rounds of 50 ms, until a document is registered or a message box appears.
    for (int k = 0; k < 50 && reg().empty() && message_boxes.empty(); ++k) EditorTest::settle(50);
  }
};

TEST_F(ArrangeAllTest, TheEditMenuLaysOutTheFamilyAndOneUndoTakesItBack) {
  start();
  auto father = box_at(3, 2, "", "父");
  auto mother = box_at(0, 0, "", "母");
  auto son = box_at(5, 3, "", "長男");
  auto m = marry(*father, *mother);
  hang(*m, *son);
  // Cleared here so that is_modified below shows that arrange itself set the flag.
  ed().clear_modified();
  const Absid f = father->absid, w = mother->absid, s = son->absid, ml = m->absid;
  const std::string before = picture();

  settle();
  real_click(menubar_point(1));
  ASSERT_TRUE(posted(Editor::edit_menu));
  real_click(entry_point(shown_menu(Editor::edit_menu), ArrangeAll::kTitle));
  // Arrange is seen as done once the undo stack gains an entry, waiting at most 50 rounds.
  for (int k = 0; k < 50 && undo_stack().empty(); ++k) EditorTest::settle(50);

  // The couple side by side in the top row, the child below them; drawn where stored.
  EXPECT_EQ(cell(f).second, 0);
  EXPECT_EQ(cell(w).second, 0);
  EXPECT_EQ(std::abs(cell(f).first - cell(w).first), 1);
  EXPECT_EQ(cell(s).second, 1);
  // The child stands under the couple, which occupies columns 0 and 1.
  EXPECT_LE(cell(s).first, 1);
  const auto& fl = obj<Vemmo>(f);
  EXPECT_EQ(box_rect(f), (tk::Coords{fl.kukei[0], fl.kukei[1], fl.kukei[2], fl.kukei[3]}));
  const auto& line = obj<Setsuzoku>(ml);
  EXPECT_EQ(sheet().coords(line.lineid), line.linecoords);
  // The marriage line's first end lies norkon_ys below the top of the father's arranged box, so
  // the line was routed again after the move.
  EXPECT_EQ(get_linecoords_both_ends(line.linecoords)[0][1], fl.kukei[1] + norkon_ys);
  EXPECT_TRUE(ed().is_modified());
  // A single undo entry: the whole arrangement is undone and redone in one step.
  ASSERT_EQ(undo_stack().size(), 1u);

  const std::string after = picture();
  EXPECT_NE(after, before);
  real_key("ctrl+z");
  settle();
  EXPECT_EQ(picture(), before);
  real_key("ctrl+y");
  settle();
  EXPECT_EQ(picture(), after);
}

TEST_F(ArrangeAllTest, GedcomOpensAsANewArrangedDocumentOrSaysWhyNot) {
  start();
  // A directory per process, so parallel runs do not share files.
  const fs::path dir = fs::temp_directory_path() / ("vemmo_ged_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string good = (dir / "family.ged").string(), bad = (dir / "bad.ged").string();
  std::ofstream(good) << "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
                         "0 @I1@ INDI\n1 NAME /山田/ 太郎\n1 BIRT\n2 DATE 4 MAR 1950\n"
                         "0 @I2@ INDI\n1 NAME /山田/ 花子\n"
                         "0 @I3@ INDI\n1 NAME /山田/ 一郎\n1 NOTE 続柄: 長男\n"
                         "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n0 TRLR\n";
  std::ofstream(bad) << "0 HEAD\n1 CHAR ANSEL\n0 TRLR\n";

  import_through_menu(good);
  std::map<std::string, const Vemmo*> boxes;
  for (const auto& e : reg().entries())
    if (auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) boxes[b->name] = b;
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes["山田　太郎"]->birth, "昭和25年3月4日");
  // The NOTE line "続柄: 長男" becomes the box's relation text.
  EXPECT_EQ(boxes["山田　一郎"]->zoku, "長男");
  EXPECT_EQ(cell(boxes["山田　一郎"]->absid).second, 1);
  // An empty path: the import opens as a new, unsaved document.
  EXPECT_EQ(ed().feature<DocFiles>()->filepathname(), "");
  EXPECT_TRUE(message_boxes.empty());

  const std::string shown = picture();
  // The bad file must raise one message box naming ANSEL, answered with "ok", and must leave the
  // shown document untouched.
  import_through_menu(bad, [this] { answer_message_box("ok"); });
  for (int k = 0; k < 50 && message_boxes.empty(); ++k) EditorTest::settle(50);
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, kGedcomImportTitle);
  EXPECT_NE(message_boxes[0].message.find("ANSEL"), std::string::npos);
  EXPECT_EQ(picture(), shown);
  fs::remove_all(dir);
}

TEST_F(ArrangeAllTest, OnlyTheNeededPersonsOpenAsANewDocument) {
  start();
  auto father = place_box(cell_of(0, 0), std::array<std::string, 5>{"", "山田　父", "", "", ""});
  auto mother = place_box(cell_of(1, 0), std::array<std::string, 5>{"", "山田　母", "", "", ""});
  auto me = place_box(cell_of(0, 1), std::array<std::string, 5>{"被相続人", "山田　太郎",
                                                                 "昭和15年1月1日", "令和2年1月1日", ""});
  auto wife = place_box(cell_of(1, 1), std::array<std::string, 5>{"妻", "山田　花子", "", "", ""});
  auto son = place_box(cell_of(0, 2), std::array<std::string, 5>{"男", "山田　一郎",
                                                                  "昭和40年1月1日", "", ""});
  hang(*marry(*father, *mother), *me);
  hang(*marry(*me, *wife), *son);
  ed().clear_modified();

  settle();
  real_click(menubar_point(1));
  ASSERT_TRUE(posted(Editor::edit_menu));
  real_click(entry_point(shown_menu(Editor::edit_menu), kNeededTitle));
  // The drawing holds 9 objects: 5 boxes, 2 marriage lines and 2 child lines. The new document
  // keeps 3 boxes, 1 marriage and 1 child line, so the wait ends once at most 7 remain.
  for (int k = 0; k < 50 && reg().size() > 7; ++k) EditorTest::settle(50);

  // The son was entered as 男 and must come out as 長男, so the relations are worked out again and
  // not copied.
  std::map<std::string, std::string> zoku;
  for (const auto& e : reg().entries())
    if (auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) zoku[b->name] = b->zoku;
  // The parents inherit nothing beside a child: they are left out.
  EXPECT_EQ(zoku, (std::map<std::string, std::string>{
                      {"山田　太郎", "被相続人"}, {"山田　花子", "妻"}, {"山田　一郎", "長男"}}));
  EXPECT_EQ(ed().feature<DocFiles>()->filepathname(), "");
  EXPECT_TRUE(message_boxes.empty());
}

}  // namespace
}  // namespace vemmo::testing
