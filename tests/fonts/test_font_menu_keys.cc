// Real key presses through the X server: the Edit menu on the menu bar, its font entry, and the
// box menu's "スタイル" by real pointer clicks.
#include <chrono>
#include <thread>

#include "fonts/font_families.h"
#include "fonts/select_font.h"
#include "objects/box_ui.h"
#include "styles/looks_dialog.h"
#include "tests/fonts/font_config.h"
#include "tests/objects/dialog_testing.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_files.h"

namespace vemmo::testing {
namespace {

class RealInputTest : public DialogTest {
 protected:
  void SetUp() override {
    cwd_ = std::make_unique<InTempDir>();
    DialogTest::SetUp();
  }
  void TearDown() override {
    DialogTest::TearDown();
    cwd_.reset();
  }
  // Runs xdotool with these arguments and lets the toolkit take the events it caused.
  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    TempDir out;
    auto r = run(args, out);
    ASSERT_EQ(r.status, 0) << r.err;
    pump([] { return false; }, 150);
  }
  // Processes events until `done` holds or the time is up; true when it held.
  bool pump(const std::function<bool()>& done, int ms = 3000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Runs action(top) once a dialog with this title holds the grab; the grabs of the menus that
  // lead to it are passed over. A dialog that does not open fails the test.
  void on_dialog(const std::string& title, std::function<void(const std::string&)> action) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto name = std::make_shared<std::string>();
    *name = tk().command(
        [this, title, action, deadline, name](const tk::CallArgs&) {
          std::string g = tk().str({"grab", "current"});
          if (!g.empty() && tk().str({"winfo", "toplevel", g}) == g &&
              tk().integer({"winfo", "ismapped", g}) && tk().str({"wm", "title", g}) == title) {
            tk().delete_command(*name);
            action(g);
            if (exists(g)) {
              ADD_FAILURE() << "the dialog was left open";
              tk().call({"destroy", g});
            }
            return;
          }
          if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << title << " did not open";
            tk().delete_command(*name);
            return;
          }
          tk().call({"after", 20, *name});
        },
        "on_dialog");
    tk().call({"after", 20, *name});
  }
  std::unique_ptr<InTempDir> cwd_;
};

TEST_F(RealInputTest, AltEThenTheFontCascadeChangesTheDisplayFont) {
  start();
  place_box(cell_of(0, 0), std::array<std::string, 5>{"長男", "太郎", "", "", ""});
  std::string picked;
  bool chooser = false;
  on_dialog("フォント名選択ダイアログ", [&](const std::string& top) {
    chooser = true;
    std::string list = top + FontSelect_dialog::list_box;
    auto listed = tk().to_strings(tk().call({list, "get", 0, "end"}));
    auto names = family_names("IPAGothic");
    for (size_t i = 0; i < listed.size() && picked.empty(); ++i)
      if (std::find(names.begin(), names.end(), listed[i]) != names.end()) {
        picked = listed[i];
        tk().call({list, "selection", "set", static_cast<long>(i)});
      }
    tk().call({top + FontSelect_dialog::ok_button, "invoke"});
  });
  BoxAnswers boxes(tk(), {"no"});

  tk().call({"focus", "-force", Editor::canvas_path});
  update();
  // Alt+E posts the Edit menu with its first entry active; Up wraps to its last entry, the
  // font cascade; Right opens it; Return runs its only entry.
  xdotool({"key", "alt+e"});
  xdotool({"key", "Up"});
  xdotool({"key", "Right"});
  xdotool({"key", "Return"});
  EXPECT_TRUE(pump([&] { return !picked.empty() && ed().doc.tatefont == picked; }));
  EXPECT_TRUE(chooser) << "the font entry was not reached by the keys";
  EXPECT_EQ(tk().str({Editor::font_menu, "entrycget", 0, "-label"}),
            "「" + picked + "」を変更する");
  ASSERT_EQ(ed().undolist.size(), 1u);
  EXPECT_EQ(ed().undolist.top().op, "CHGDSPFONT");
}

TEST_F(RealInputTest, RightClickOnABoxThenStyleOpensItsLooksDialog) {
  start();
  auto b = place_box(cell_of(1, 1), std::array<std::string, 5>{"長男", "太郎", "", "", ""});
  bool opened = false;
  on_dialog("ボックス表示設定", [&](const std::string& top) {
    opened = true;
    fill(top + VemmoLooks_dialog::size_field(1), "20");
    tk().call({top + VemmoLooks_dialog::ok_button, "invoke"});
  });
  update();
  // The sheet's place on the screen, then a point inside the box.
  long cx = tk().integer({"winfo", "rootx", Editor::canvas_path});
  long cy = tk().integer({"winfo", "rooty", Editor::canvas_path});
  long x = cx + static_cast<long>(b->kukei[0]) + 10, y = cy + static_cast<long>(b->kukei[1]) + 10;
  xdotool({"mousemove", std::to_string(x), std::to_string(y)});
  xdotool({"click", "3"});
  ASSERT_TRUE(pump([&] {
    return tk().integer({"winfo", "ismapped", Editor::popup_menu}) != 0;
  })) << "the box menu did not open";
  long index = tk().integer({Editor::popup_menu, "index", "スタイル"});
  long mx = tk().integer({"winfo", "rootx", Editor::popup_menu}) + 20;
  long my = tk().integer({"winfo", "rooty", Editor::popup_menu}) +
            tk().integer({Editor::popup_menu, "yposition", index}) + 5;
  xdotool({"mousemove", std::to_string(mx), std::to_string(my)});
  xdotool({"click", "1"});
  EXPECT_TRUE(pump([&] { return opened && b->size_name == 20; }));
  ASSERT_EQ(ed().undolist.size(), 1u);
  EXPECT_EQ(ed().undolist.top().op, "CHG");
}

}  // namespace
}  // namespace vemmo::testing
