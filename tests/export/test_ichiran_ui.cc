// The 一覧図 in the running editor: the example document, the page frame on the sheet and the
// checker's window, through real clicks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/editor.h"
#include "export/ichiran_ui.h"
#include "export/svg_output.h"
#include "fonts/vemmo_init.h"
#include "model/vemmo.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

class IchiranUiTest : public testing::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // The settings file is the working folder's: a folder of the test's own.
    before_ = std::filesystem::current_path();
    std::filesystem::current_path(work_.path());
  }
  void TearDown() override {
    if (tk().integer({"winfo", "exists", IchiranUi::window}))
      tk().call({"destroy", IchiranUi::window});
    EditorTest::TearDown();
    std::filesystem::current_path(before_);
  }

  // The middle of a menu entry on the screen.
  std::pair<long, long> entry_point(const std::string& menu, const std::string& label) {
    const long i = tk().integer({menu, "index", label});
    const long top = tk().integer({menu, "yposition", i});
    const long bottom = i < tk().integer({menu, "index", "end"})
                            ? tk().integer({menu, "yposition", i + 1})
                            : tk().integer({"winfo", "height", menu});
    return {tk().integer({"winfo", "rootx", menu}) + tk().integer({"winfo", "width", menu}) / 2,
            tk().integer({"winfo", "rooty", menu}) + (top + bottom) / 2};
  }
  void click_file_entry(const std::string& label) {
    real_click(menubar_point(0));
    ASSERT_TRUE(posted(Editor::file_menu));
    real_click(entry_point(shown_menu(Editor::file_menu), label));
    settle();
  }
  std::vector<double> page_rect() {
    for (long id : canvas().find_withtag(IchiranUi::frame_tag))
      if (canvas().type(id) == "rectangle" && canvas().itemcget(id, "-fill").empty())
        return canvas().coords(id);
    return {};
  }
  std::string frame_label() {
    for (long id : canvas().find_withtag(IchiranUi::frame_tag))
      if (canvas().type(id) == "text" && canvas().itemcget(id, "-anchor") == "sw")
        return canvas().itemcget(id, "-text");
    return "";
  }
  std::vector<std::string> listed() {
    return tk().to_strings(tk().call({std::string(IchiranUi::window) + ".list", "get", 0, "end"}));
  }
  Vemmo& box(Absid aid) { return static_cast<Vemmo&>(*ed().doc.registry.find(aid)->obj); }

  testing::TempDir work_;
  std::filesystem::path before_;
};

TEST_F(IchiranUiTest, TheExampleIsACorrectSheetAndTheFrameFollowsTheDrawing) {
  start();
  click_file_entry("一覧図の雛形");
  ASSERT_EQ(ed().doc.registry.size(), 9u);
  EXPECT_TRUE(ed().is_modified());
  EXPECT_NE(tk().str({"wm", "title", "."}).find("相続関係図："), std::string::npos);

  // The checker finds nothing in it but the 作成日 left for the user to fill in.
  ed().ops.at("ichiran_check")();
  update();
  EXPECT_EQ(listed(), std::vector<std::string>{"【注意】作成日が空欄です（作成日：令和　年　月　日）"});
  tk().call({std::string(IchiranUi::window) + ".buttons.close", "invoke"});

  // The frame: shown by a real click on its check entry, remembered in the settings file.
  EXPECT_TRUE(canvas().find_withtag(IchiranUi::frame_tag).empty());
  click_file_entry("一覧図の用紙枠を表示");
  const auto page = page_rect();
  ASSERT_EQ(page.size(), 4u);
  const auto drawing = canvas().bbox("vemmo");
  EXPECT_LT(page[0], drawing[0]);
  EXPECT_LT(page[1], drawing[1]);
  EXPECT_GT(page[2], drawing[2]);
  EXPECT_GT(page[3], drawing[3]);
  // A4 at the natural scale: 297 mm is 841.89 pt, at 0.75 pt a pixel.
  EXPECT_NEAR(page[3] - page[1], 841.89 / 0.75, 1);
  EXPECT_EQ(frame_label(), "A4縦");
  const Vemmodic dic = vemmodic_load(settings_place().load, [](auto&, auto&) {});
  EXPECT_EQ(dic, (Vemmodic{{"ichiran_frame", "1"}}));
  // Never part of the drawing: not tagged, not in the SVG, below every object.
  for (long id : canvas().find_withtag(IchiranUi::frame_tag)) {
    auto tags = canvas().gettags(id);
    EXPECT_EQ(tags, std::vector<std::string>{IchiranUi::frame_tag});
  }
  EXPECT_EQ(canvas().find_all().front(), canvas().find_withtag(IchiranUi::frame_tag).front());
  SvgOutput svg(ed());
  const auto text = svg.print_form_text(false, 0);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("認証文欄"), std::string::npos);

  // A box moved far to the right: the frame follows, shrinks the page's drawing and says so.
  Vemmo& daughter = box(5);
  canvas().move(daughter.kuid, 140 * 8, 0);
  canvas().move(std::to_string(daughter.absid) + "atrb", 140 * 8, 0);
  settle(500);
  const auto wide = page_rect();
  ASSERT_EQ(wide.size(), 4u);
  EXPECT_GT(wide[2] - wide[0], page[2] - page[0]);
  EXPECT_NE(frame_label().find("縮小 "), std::string::npos) << frame_label();

  // Swept away by a full redraw (an export draws the sheet anew) and put back.
  svg.print_form_text(false, 0);
  settle(500);
  EXPECT_FALSE(page_rect().empty());

  // Off again: gone, and the choice stored.
  click_file_entry("一覧図の用紙枠を表示");
  EXPECT_TRUE(canvas().find_withtag(IchiranUi::frame_tag).empty());
  EXPECT_EQ(vemmodic_load(settings_place().load, [](auto&, auto&) {}),
            (Vemmodic{{"ichiran_frame", "0"}}));
}

TEST_F(IchiranUiTest, AClickOnAFindingShowsItsBox) {
  start();
  ed().ops.at("ichiran_template")();
  box(4).name = "山田　一郎";  // no 申出人 mark any more
  box(5).birth = "平成32年1月1日生";
  ed().ops.at("ichiran_check")();
  update();
  const auto lines = listed();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "【エラー】どのボックスにも申出人の印（申出人）がありません");
  EXPECT_EQ(lines[1], "【エラー】生年月日「平成32年1月1日生」は存在しない日付です（長女　佐藤　桜）");
  EXPECT_EQ(lines[2], "【注意】作成日が空欄です（作成日：令和　年　月　日）");

  // A real click on the second finding marks the box it concerns.
  const std::string list = std::string(IchiranUi::window) + ".list";
  update();
  auto bbox = tk().to_longs(tk().call({list, "bbox", 1}));
  ASSERT_EQ(bbox.size(), 4u);
  real_click({tk().integer({"winfo", "rootx", list}) + bbox[0] + 20,
              tk().integer({"winfo", "rooty", list}) + bbox[1] + bbox[3] / 2});
  settle();
  auto marks = canvas().find_withtag(IchiranUi::mark_tag);
  ASSERT_EQ(marks.size(), 1u);
  const auto m = canvas().coords(marks[0]);
  const auto& k = box(5).kukei;
  EXPECT_LT(m[0], k[0]);
  EXPECT_GT(m[2], k[2]);
  // The next click (a finding of the whole document) takes the mark away.
  real_click({tk().integer({"winfo", "rootx", list}) + bbox[0] + 20,
              tk().integer({"winfo", "rooty", list}) + bbox[1] - bbox[3] / 2});
  settle();
  EXPECT_TRUE(canvas().find_withtag(IchiranUi::mark_tag).empty());
}

}  // namespace
}  // namespace vemmo
