// The heirs of the drawing in the running editor: their window, the share memos and the kind of
// diagram, through real clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/editor.h"
#include "export/heirs_ui.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "model/memo_text.h"
#include "model/vemmo.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

class HeirsUiTest : public testing::EditorTest {
 protected:
  void TearDown() override {
    if (tk().integer({"winfo", "exists", HeirsUi::window})) tk().call({"destroy", HeirsUi::window});
    EditorTest::TearDown();
  }
  std::pair<long, long> entry_point(const std::string& menu, const std::string& label) {
    const long i = tk().integer({menu, "index", label});
    const long top = tk().integer({menu, "yposition", i});
    const long bottom = i < tk().integer({menu, "index", "end"})
                            ? tk().integer({menu, "yposition", i + 1})
                            : tk().integer({"winfo", "height", menu});
    return {tk().integer({"winfo", "rootx", menu}) + tk().integer({"winfo", "width", menu}) / 2,
            tk().integer({"winfo", "rooty", menu}) + (top + bottom) / 2};
  }
  void click_entry(int bar_index, const std::string& menu, const std::string& label) {
    real_click(menubar_point(bar_index));
    ASSERT_TRUE(posted(menu));
    real_click(entry_point(shown_menu(menu), label));
    settle();
  }
  std::pair<long, long> widget_middle(const std::string& w) {
    return {tk().integer({"winfo", "rootx", w}) + tk().integer({"winfo", "width", w}) / 2,
            tk().integer({"winfo", "rooty", w}) + tk().integer({"winfo", "height", w}) / 2};
  }
  std::vector<std::string> listed() {
    return tk().to_strings(tk().call({std::string(HeirsUi::window) + ".list", "get", 0, "end"}));
  }
  Vemmo& box(Absid aid) { return static_cast<Vemmo&>(*ed().doc.registry.find(aid)->obj); }
  // The share memos on the sheet: text by the box they are linked to.
  std::vector<std::pair<Absid, std::string>> share_memos() {
    std::vector<std::pair<Absid, std::string>> out;
    for (const auto& e : ed().doc.registry.entries())
      if (auto* m = dynamic_cast<const MemoText*>(e.obj.get()))
        if (m->memo.starts_with(HeirsUi::kMemoHead)) out.emplace_back(m->boxid.value_or(0), m->memo);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(HeirsUiTest, TheWindowListsHeirsAndShowsTheirBoxes) {
  start();
  ed().ops.at("ichiran_template")();
  update();
  click_entry(0, Editor::file_menu, HeirsUi::kTitle);
  ASSERT_TRUE(tk().integer({"winfo", "exists", HeirsUi::window}));
  const std::vector<std::string> expected = {
      "被相続人　被相続人　山田　太郎",
      "【相続人】",
      "　妻　山田　花子　2分の1（1/2）　配偶者",
      "　長男　山田　一郎　4分の1（1/4）　子",
      "　長女　佐藤　桜　4分の1（1/4）　子",
  };
  EXPECT_EQ(listed(), expected);

  // A real click on the daughter's row marks her box.
  const std::string list = std::string(HeirsUi::window) + ".list";
  auto bbox = tk().to_longs(tk().call({list, "bbox", 4}));
  ASSERT_EQ(bbox.size(), 4u);
  real_click({tk().integer({"winfo", "rootx", list}) + bbox[0] + 20,
              tk().integer({"winfo", "rooty", list}) + bbox[1] + bbox[3] / 2});
  settle();
  auto marks = canvas().find_withtag(HeirsUi::mark_tag);
  ASSERT_EQ(marks.size(), 1u);
  const auto m = canvas().coords(marks[0]);
  EXPECT_LT(m[0], box(5).kukei[0]);
  EXPECT_GT(m[2], box(5).kukei[2]);

  // "コピー" puts the rows on the clipboard as text.
  real_click(widget_middle(std::string(HeirsUi::window) + ".buttons.copy"));
  settle();
  std::string all;
  for (const auto& line : expected) all += line + "\n";
  EXPECT_EQ(tk().str({"clipboard", "get"}), all);

  // Escape closes it and takes the mark away.
  force_focus(list);
  xdo({"key", "Escape"});
  settle();
  EXPECT_FALSE(tk().integer({"winfo", "exists", HeirsUi::window}));
  EXPECT_TRUE(canvas().find_withtag(HeirsUi::mark_tag).empty());
}

// 数次相続: two 被相続人, each computed on its own, chosen at the top of the window.
TEST_F(HeirsUiTest, SeveralDecedentsAreChosenAtTheTop) {
  start();
  ed().ops.at("ichiran_template")();
  box(2).zoku = "被相続人";
  box(2).die = "令和6年1月1日死亡";
  ed().ops.at("heirs")();
  update();
  const std::string w = HeirsUi::window;
  ASSERT_TRUE(tk().integer({"winfo", "exists", w + ".choice.d2"}));
  // The husband first: the wife died after him and is an heir whose share passes on.
  EXPECT_EQ(listed().at(2), "　被相続人　山田　花子　2分の1（1/2）　数次相続");
  real_click(widget_middle(w + ".choice.d2"));
  settle();
  const std::vector<std::string> hers = {
      "被相続人　被相続人　山田　花子",
      "【相続人】",
      "　長男　山田　一郎　2分の1（1/2）　子",
      "　長女　佐藤　桜　2分の1（1/2）　子",
      "【相続人とならない人】",
      "　被相続人　山田　太郎　先に死亡・代襲者なし",
  };
  EXPECT_EQ(listed(), hers);
}

TEST_F(HeirsUiTest, ShareMemosAreOneStepAndReplaceEarlierOnes) {
  start();
  ed().ops.at("ichiran_template")();
  update();
  ed().undolist.clear();
  click_entry(1, Editor::edit_menu, HeirsUi::kMemoTitle);
  const std::vector<std::pair<Absid, std::string>> expected = {
      {2, "法定相続分　2分の1"}, {4, "法定相続分　4分の1"}, {5, "法定相続分　4分の1"}};
  ASSERT_EQ(share_memos(), expected);
  // Linked on both sides, and the memo's items carry the box's tag.
  for (const auto& e : ed().doc.registry.entries()) {
    auto* m = dynamic_cast<const MemoText*>(e.obj.get());
    if (m == nullptr || !m->memo.starts_with(HeirsUi::kMemoHead)) continue;
    const auto& ids = box(*m->boxid).memoids;
    EXPECT_NE(std::find(ids.begin(), ids.end(), m->absid), ids.end());
    const auto tagged = canvas().find_withtag(std::to_string(*m->boxid) + "boxmemo");
    EXPECT_NE(std::find(tagged.begin(), tagged.end(), m->text_items.at(0)), tagged.end());
  }
  EXPECT_EQ(ed().undolist.size(), 1u);

  // Again, after the wife renounced: her memo goes, the children's are replaced.
  box(2).zoku = "妻（相続放棄）";
  ed().ops.at("heir_memos")();
  update();
  EXPECT_EQ(share_memos(), (std::vector<std::pair<Absid, std::string>>{
                               {4, "法定相続分　2分の1"}, {5, "法定相続分　2分の1"}}));
  EXPECT_TRUE(box(2).memoids.empty() ||
              std::none_of(box(2).memoids.begin(), box(2).memoids.end(),
                           [&](Absid a) { return ed().doc.registry.find(a) == nullptr; }));

  // One undo each, and redo brings each back.
  ed().ops.at("undo")();
  update();
  EXPECT_EQ(share_memos(), expected);
  ed().ops.at("undo")();
  update();
  EXPECT_TRUE(share_memos().empty());
  ed().ops.at("redo")();
  update();
  EXPECT_EQ(share_memos(), expected);
  EXPECT_EQ(canvas().find_withtag("4boxmemo").size(), 1u);
}

TEST_F(HeirsUiTest, TheKindOfDiagramIsChosenInTheFileMenu) {
  start();
  EXPECT_FALSE(ed().doc.diagram);
  click_entry(0, Editor::file_menu, "図の種類：法定相続情報一覧図");
  EXPECT_EQ(ed().doc.diagram, DiagramKind::kIchiran);
  EXPECT_EQ(tk().integer({"set", HeirsUi::ichiran_var}), 1);
  EXPECT_EQ(tk().integer({"set", HeirsUi::setsumei_var}), 0);
  EXPECT_TRUE(ed().is_modified());
  click_entry(0, Editor::file_menu, "図の種類：相続関係説明図");
  EXPECT_EQ(ed().doc.diagram, DiagramKind::kSetsumei);
  // Clicking the chosen one again keeps it chosen.
  click_entry(0, Editor::file_menu, "図の種類：相続関係説明図");
  EXPECT_EQ(ed().doc.diagram, DiagramKind::kSetsumei);
  EXPECT_EQ(tk().integer({"set", HeirsUi::setsumei_var}), 1);
  // Saved with the document, opened with it, and gone with New.
  testing::TempDir dir;
  DocumentSettings s;
  s.diagram = DiagramKind::kIchiran;
  write_document(dir / "b.sav", {}, s);
  ed().clear_modified();
  ed().feature<DocFiles>()->open_file(dir / "b.sav");
  EXPECT_EQ(ed().doc.diagram, DiagramKind::kIchiran);
  ed().clear_modified();
  ASSERT_TRUE(ed().feature<DocFiles>()->init_vemmo());
  EXPECT_FALSE(ed().doc.diagram);
  // The example is a 一覧図.
  ed().clear_modified();
  ed().ops.at("ichiran_template")();
  EXPECT_EQ(ed().doc.diagram, DiagramKind::kIchiran);
}

}  // namespace
}  // namespace vemmo
