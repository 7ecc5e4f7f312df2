// The editor driven the way users drive it: real clicks on the menu bar, keys, shortcuts, the
// context menu by a real right-button release, the window's close request.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/editor.h"
#include "edit/undo.h"
#include "objects/box_ui.h"
#include "objects/line_ui.h"
#include "model/memo_text.h"
#include "objects/memo_ui.h"
#include "tests/files/sample_document.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

using testing::EditorTest;

class UserPathTest : public EditorTest {
 protected:
  // "active" is an enabled entry under the pointer or the keyboard.
  std::string undo_state() {
    std::string s = tk().str({shown_menu(Editor::edit_menu), "entrycget", 0, "-state"});
    return s == "active" ? "normal" : s;
  }
  std::string fill_of(const Vemmo& b) { return canvas().itemcget(b.kuid, "-fill"); }
  // A box whose creation can be undone.
  std::shared_ptr<Vemmo> undoable_box(int col, int row) {
    auto b =
        place_box(cell_of(col, row), std::array<std::string, 5>{"長男", "山田一郎", "", "", ""});
    ed().undolist.push({"ADD", "BOX", ed().feature<Boxes>()->snapshot(*b)});
    return b;
  }
  void pick_for_line(const Vemmo& b) {
    ed().set_mode("Lin");
    click(b.kukei[0] + 10, b.kukei[1] + 10);
  }
  void start_box_memo(const std::shared_ptr<Vemmo>& b) {
    ed().cur_insta = b;
    ed().ops.at("addboxmemo")();
    ASSERT_TRUE(ed().boxmemo_flg);
  }
};

TEST_F(UserPathTest, ARealClickOnTheMenuBarRunsItsSteps) {
  start();
  // Enabled until the menu bar is first used, as the menu is built.
  EXPECT_EQ(undo_state(), "normal");
  real_click(menubar_point(1));
  EXPECT_TRUE(posted(Editor::edit_menu));
  EXPECT_EQ(undo_state(), "disabled");
  close_menus();

  // A half-drawn line is dropped by a click on the bar, and its first end recoloured.
  auto a = undoable_box(1, 1);
  pick_for_line(*a);
  ASSERT_EQ(ed().feature<Lines>()->line_target.size(), 1u);
  EXPECT_EQ(fill_of(*a), "orange");
  real_click(menubar_point(0));
  EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
  EXPECT_EQ(fill_of(*a), a->bg_color);
  close_menus();
  // The stack holds a record now.
  real_click(menubar_point(1));
  EXPECT_EQ(undo_state(), "normal");
  close_menus();

  // A waiting box-memo operation ends too.
  ed().set_mode("Nor");
  start_box_memo(a);
  real_click(menubar_point(3));
  EXPECT_FALSE(ed().boxmemo_flg);
  EXPECT_EQ(fill_of(*a), a->bg_color);
  close_menus();
}

TEST_F(UserPathTest, KeyboardMenusRunTheMenuBarSteps) {
  start();

  real_key("alt+e");
  EXPECT_TRUE(posted(Editor::edit_menu));
  EXPECT_EQ(undo_state(), "disabled");
  close_menus();

  // Undo from the keyboard menu of the box picked as a line end: picking another box then
  // starts a new line instead of ending the program.
  auto a = undoable_box(1, 1);
  auto b = place_box(cell_of(3, 1));
  pick_for_line(*a);
  real_key("alt+e");
  EXPECT_TRUE(posted(Editor::edit_menu));
  EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
  real_key("Return");  // the first entry, 元に戻す
  settle();
  EXPECT_EQ(ed().doc.registry.find(a->absid), nullptr);
  close_menus();
  click(b->kukei[0] + 10, b->kukei[1] + 10);
  ASSERT_EQ(ed().feature<Lines>()->line_target.size(), 1u);
  EXPECT_EQ(ed().feature<Lines>()->line_target[0].absid, b->absid);
  EXPECT_TRUE(background_errors.empty());
}

TEST_F(UserPathTest, ModeSwitchFromTheKeyboardEndsBoxMemoMode) {
  start();
  auto b = place_box(cell_of(1, 1));
  start_box_memo(b);
  const size_t handlers = ed().canvas_press.size();
  real_key("alt+m");
  EXPECT_FALSE(ed().boxmemo_flg);
  EXPECT_EQ(ed().canvas_press.size(), handlers - 1);
  // "Memo追加" is the fourth entry of the mode menu.
  for (int i = 0; i < 3; ++i) real_key("Down");
  real_key("Return");
  close_menus();
  EXPECT_EQ(ed().mode(), "Tex");
  EXPECT_EQ(ed().canvas_press.size(), handlers);  // the mode's handler only
}

TEST_F(UserPathTest, ShortcutsActAsTheirEntries) {
  start();
  auto a = undoable_box(1, 1);
  ed().set_modified();
  real_key("ctrl+z");
  EXPECT_EQ(ed().doc.registry.find(a->absid), nullptr);
  EXPECT_TRUE(ed().undolist.empty());
  // With nothing left to undo the entry is disabled and its shortcut does nothing.
  message_boxes.clear();
  real_key("ctrl+z");
  EXPECT_EQ(undo_state(), "disabled");

  // Ctrl+N asks about the modified document as 新規 does; Cancel keeps it.
  place_box(cell_of(2, 2));
  ed().set_modified();
  answer_message_box("cancel");
  real_key("ctrl+n");
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "保存確認");
  EXPECT_EQ(ed().doc.registry.size(), 1u);

  // The menus show the shortcuts.
  const std::string file = Editor::file_menu;
  EXPECT_EQ(tk().str({file, "entrycget", 0, "-accelerator"}), "Ctrl+N");
  EXPECT_EQ(tk().str({file, "entrycget", "名前を付けて保存", "-accelerator"}), "Ctrl+Shift+S");
  EXPECT_EQ(tk().str({Editor::edit_menu, "entrycget", 0, "-accelerator"}), "Ctrl+Z");
}

TEST_F(UserPathTest, EscapeKeyCancelsAHalfDrawnLine) {
  start();
  auto a = place_box(cell_of(1, 1));
  pick_for_line(*a);
  real_key("Escape");
  EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
  EXPECT_EQ(fill_of(*a), a->bg_color);
}

TEST_F(UserPathTest, ARealRightClickOpensTheBoxMenuOnThatBox) {
  start();
  auto a = place_box(cell_of(1, 1), std::array<std::string, 5>{"妻", "山田花子", "", "", ""});
  auto b = place_box(cell_of(3, 1));
  real_click(screen_point(b->kukei[0] + 20, b->kukei[1] + 20), 3);
  EXPECT_TRUE(posted(Editor::popup_menu));
  ASSERT_TRUE(ed().cur_insta);
  EXPECT_EQ(ed().cur_insta->absid, b->absid);
  // 削除 on the posted menu deletes exactly that box.
  long del = tk().integer({Editor::popup_menu, "index", "削除"});
  tk().call({Editor::popup_menu, "invoke", del});
  close_menus();
  EXPECT_EQ(ed().doc.registry.find(b->absid), nullptr);
  EXPECT_NE(ed().doc.registry.find(a->absid), nullptr);
}

TEST_F(UserPathTest, TheWindowCloseRequestAsksLikeQuit) {
  start();
  place_box(cell_of(1, 1));
  ed().set_modified();
  answer_message_box("cancel");
  // What the window manager's close button runs.
  tk().call({tk().str({"wm", "protocol", ".", "WM_DELETE_WINDOW"})});
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "保存確認");
  EXPECT_EQ(message_boxes[0].message, "変更内容を保存しますか？");
  EXPECT_EQ(tk().integer({"winfo", "exists", "."}), 1);
}

// No menu begins or ends with a separator or shows two in a row, whatever operations exist.
TEST_F(UserPathTest, MenusHaveNoStraySeparators) {
  start();
  std::vector<std::string> menus{Editor::file_menu,       Editor::edit_menu,
                                 Editor::mode_menu,       Editor::help_menu,
                                 Editor::popup_menu,      Editor::paste_menu,
                                 Editor::memo_pop_menu,   Editor::line_pop_menu,
                                 Editor::onerow_pop_menu, Editor::onecolumn_pop_menu};
  for (const auto& m : menus) {
    std::string end = tk().str({m, "index", "end"});
    if (end == "none") continue;
    long last = tk().integer({m, "index", "end"});
    for (long i = 0; i <= last; ++i) {
      if (tk().str({m, "type", i}) != "separator") continue;
      EXPECT_GT(i, 0) << m << " starts with a separator";
      EXPECT_LT(i, last) << m << " ends with a separator";
      if (i < last) {
        EXPECT_NE(tk().str({m, "type", i + 1}), "separator") << m;
      }
    }
  }
}

TEST_F(UserPathTest, AMenuWithoutCommandsIsNeverPosted) {
  start();
  tk().call({"menu", ".empty_test_menu", "-tearoff", 0});
  tk().call({".empty_test_menu", "add", "separator"});
  ed().post_popup(".empty_test_menu", 100, 100);
  settle(50);
  EXPECT_FALSE(posted(".empty_test_menu"));
  EXPECT_EQ(tk().str({"grab", "current"}), "");
}

TEST_F(UserPathTest, ALineEndThatWentAwayIsDroppedQuietly) {
  start();
  auto a = undoable_box(1, 1);
  auto b = place_box(cell_of(3, 1));
  pick_for_line(*a);
  ed().feature<Undo>()->undo();  // removes the picked box behind the line mode's back
  click(b->kukei[0] + 10, b->kukei[1] + 10);
  EXPECT_TRUE(background_errors.empty());
  EXPECT_EQ(tk().integer({"winfo", "exists", "."}), 1);
  EXPECT_TRUE(canvas().find_withtag("line").empty());
}

TEST_F(UserPathTest, ThePressThatLinksAMemoDoesNotDragTheBox) {
  start();
  auto b = place_box(cell_of(1, 1));
  auto m = std::make_shared<MemoText>();
  m->coords = {600, 200};
  m->memo = "メモ";
  m->tatememo = Columns{true, {"メ\nモ"}};
  m->empty = false;
  m->set_font_size_style(ed().doc.tatefont);
  m->absid = ed().doc.registry.getabsid();
  ed().feature<Memos>()->memo_show(*m);
  ed().feature<Memos>()->set_tag_bind(*m);
  ed().doc.registry.append(m, 0, m->absid);
  // A drag of the box earlier leaves its press position behind.
  press(b->kukei[0] + 10, b->kukei[1] + 10);
  release(b->kukei[0] + 10, b->kukei[1] + 10);
  click(1000, 1000);  // far enough in time that the next press is no double click
  ed().cur_insta = m;
  ed().ops.at("chgboxmemo")();
  ASSERT_TRUE(ed().boxmemo_flg);
  const auto before = canvas().coords(b->kuid);
  answer_message_box("ok");  // 連動メモに変更しました。
  press(b->kukei[0] + 10, b->kukei[1] + 10);
  ASSERT_EQ(m->boxid, b->absid);
  motion(b->kukei[0] + 10 + xttl, b->kukei[1] + 10);
  release(b->kukei[0] + 10 + xttl, b->kukei[1] + 10);
  EXPECT_EQ(canvas().coords(b->kuid), before);
}

TEST_F(UserPathTest, NewEndsEveryWaitingState) {
  start();
  auto a = place_box(cell_of(1, 1));
  start_box_memo(a);
  ed().ops.at("init_vemmo")();
  EXPECT_FALSE(ed().boxmemo_flg);
  EXPECT_FALSE(ed().feature<Memos>()->boxmemo_func);
  EXPECT_FALSE(ed().cur_insta);
  EXPECT_EQ(ed().canvas_press.size(), 0u);

  auto b = place_box(cell_of(1, 1));
  pick_for_line(*b);
  ed().ops.at("init_vemmo")();
  EXPECT_TRUE(ed().feature<Lines>()->line_target.empty());
}

TEST_F(UserPathTest, UndoingAStyleChangeKeepsTheBoxUnderItsMemo) {
  start();
  auto b = place_box(cell_of(1, 1), std::array<std::string, 5>{"長男", "一郎", "", "", ""});
  Value before = ed().feature<Boxes>()->snapshot(*b);
  // Something drawn over the box later, as a memo is.
  canvas().create_text(b->kukei[0] + 5, b->kukei[1] + 5, {"-text", "メモ", "-tags", "vemmo"});
  const long over = canvas().find_all().back();
  ed().undolist.push({"CHG", "BOX", before});
  ed().feature<Undo>()->undo();
  auto all = canvas().find_all();
  auto pos = [&](long id) { return std::find(all.begin(), all.end(), id) - all.begin(); };
  const long rect = ed().doc.registry.find(b->absid)->cid;
  EXPECT_LT(pos(rect), pos(over));
  auto texts = canvas().find_withtag(std::to_string(b->absid) + "atrb");
  ASSERT_FALSE(texts.empty());
  for (long t : texts) {
    EXPECT_GT(pos(t), pos(rect));
    EXPECT_LT(pos(t), pos(over));
  }
}

TEST_F(UserPathTest, UnexpectedErrorsAreToldInJapaneseAndTheEditorGoesOn) {
  int safety_copies = 0;
  start();
  ed().report_error = nullptr;  // the program's own message
  ed().events.unexpected_error.set([&] { ++safety_copies; });
  place_box(cell_of(1, 1));
  std::string boom = tk().command([](const tk::CallArgs&) { throw std::bad_cast(); });
  answer_message_box("ok");
  tk().call({"after", 0, boom});
  settle(300);
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "エラー");
  EXPECT_NE(message_boxes[0].message.find("予期しないエラー"), std::string::npos);
  EXPECT_EQ(tk().integer({"winfo", "exists", "."}), 1);
  EXPECT_EQ(ed().doc.registry.size(), 1u);
  EXPECT_EQ(safety_copies, 1);

  // An error of Tcl code (a binding of Tk's own) comes the same way.
  answer_message_box("ok");
  tk().call({"after", 0, "error", "boom"});
  settle(300);
  ASSERT_EQ(message_boxes.size(), 2u);
  EXPECT_EQ(message_boxes[1].title, "エラー");
  background_errors.clear();
}

// The program itself, as a file manager or a terminal starts it.
TEST(CommandLineTest, VersionAndHelp) {
  testing::TempDir dir;
  const std::string bin = VEMMO_BINARY_DIR "/vemmo_svg";
  auto v = testing::run({bin, "--version"}, dir);
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "vemmo_svg  0.7.02.10\n");
  auto h = testing::run({bin, "--help"}, dir);
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("使い方: vemmo_svg [文書ファイル]"), std::string::npos);
  EXPECT_NE(h.out.find("Usage: vemmo_svg [DOCUMENT]"), std::string::npos);
  auto bad = testing::run({bin, "--no-such-option"}, dir);
  EXPECT_EQ(bad.status, 2);
}

TEST(CommandLineTest, ADocumentGivenAtStartIsOpened) {
  testing::TempDir dir("vemmo cmd");  // a blank in the path, as users' folders have
  const std::string doc = dir / "山田家.sav";
  write_document(doc, testing::sample_entries(), testing::sample_settings());
  const std::string bin = VEMMO_BINARY_DIR "/vemmo_svg";
  std::vector<char*> argv{const_cast<char*>(bin.c_str()), const_cast<char*>(doc.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  const std::string want = "相続関係図：山田家.sav（" + doc + "）";
  bool seen = false;
  for (int i = 0; i < 100 && !seen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // xdotool cannot match a Japanese title by name: list the windows and read each title.
    auto ids = testing::run({"xdotool", "search", "--name", "."}, dir);
    std::istringstream in(ids.out);
    for (std::string id; in >> id && !seen;)
      seen = testing::run({"xdotool", "getwindowname", id}, dir).out == want + "\n";
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(seen) << "no window titled " << want;
}

// A notice the document brings (its display font) is shown over the window, never before it.
TEST(CommandLineTest, TheFontNoticeOfADocumentGivenAtStartComesOverTheWindow) {
  testing::TempDir dir;
  const std::string doc = dir / "ゴシック.sav";
  auto settings = testing::sample_settings();
  settings.dispfontname = "IPAゴシック";
  write_document(doc, testing::sample_entries(), settings);
  const std::string bin = VEMMO_BINARY_DIR "/vemmo_svg";
  std::vector<char*> argv{const_cast<char*>(bin.c_str()), const_cast<char*>(doc.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // In a folder of its own, where no settings file registers another font.
  const std::string folder = dir.path().string();
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  const std::string window = "相続関係図：ゴシック.sav（" + doc + "）";
  auto viewable = [&](const std::string& title) {
    auto ids = testing::run({"xdotool", "search", "--name", "."}, dir);
    std::istringstream in(ids.out);
    for (std::string id; in >> id;)
      if (testing::run({"xdotool", "getwindowname", id}, dir).out == title + "\n")
        return testing::run({"xwininfo", "-id", id}, dir).out.find("IsViewable") !=
               std::string::npos;
    return false;
  };
  bool notice = false;
  for (int i = 0; i < 100 && !notice; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    notice = viewable("表示フォントの変更");
  }
  const bool window_up = notice && viewable(window);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(notice) << "the notice never came";
  EXPECT_TRUE(window_up) << "the notice came while the window was not on the screen";
}

// Under a file-size limit Ctrl+S fails as any failed save does: the message, the editor still
// running with the document, the file as it was and no temporary file beside it.
TEST(CommandLineTest, AFileSizeLimitFailsTheSaveWithoutEndingTheEditor) {
  testing::TempDir dir;
  const std::string doc = dir / "山田家.sav";
  write_document(doc, testing::sample_entries(), testing::sample_settings());
  const std::string before = testing::read_all(doc);
  ASSERT_GT(before.size(), 1000u);
  const std::string bin = VEMMO_BINARY_DIR "/vemmo_svg";
  std::vector<std::string> args{"prlimit", "--fsize=1000", bin, doc};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string folder = dir.path().string();
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "prlimit", &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // xdotool cannot match a Japanese title by name: list the windows and read each title.
  auto window = [&](const std::string& title) {
    auto ids = testing::run({"xdotool", "search", "--onlyvisible", "--name", "."}, dir);
    std::istringstream in(ids.out);
    for (std::string id; in >> id;)
      if (testing::run({"xdotool", "getwindowname", id}, dir).out == title + "\n") return id;
    return std::string();
  };
  std::string main_window, message;
  for (int i = 0; i < 100 && main_window.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    main_window = window("相続関係図：山田家.sav（" + doc + "）");
  }
  if (!main_window.empty()) {
    // Without a window manager the focus follows the pointer.
    testing::run({"xdotool", "mousemove", "--window", main_window, "300", "300"}, dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    testing::run({"xdotool", "key", "ctrl+s"}, dir);
    for (int i = 0; i < 100 && message.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      message = window("セーブエラー");
    }
  }
  int status = 0;
  const bool running = waitpid(pid, &status, WNOHANG) == 0;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_FALSE(main_window.empty()) << "the editor never showed the document";
  EXPECT_TRUE(running) << "the editor ended, signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_FALSE(message.empty()) << "no save error was shown";
  EXPECT_EQ(testing::read_all(doc), before);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename() != "vemmo_init.dic" && e.path().stem() != "run")  // run()'s own
      names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"山田家.sav"});
}

}  // namespace
}  // namespace vemmo
