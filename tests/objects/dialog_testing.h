// Helpers for the dialog tests: filling fields, keys, nested boxes and a PATH with our own tools.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/editor.h"
#include "tests/support/editor_fixture.h"

namespace vemmo::testing {

// A temporary folder of shell scripts put in front of the PATH while it lives.
class ToolDir {
 public:
  explicit ToolDir(const std::string& name, bool only_these = false)
      : dir_(::testing::TempDir() + "vemmo_" + name + "_" + std::to_string(getpid())) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const char* old = std::getenv("PATH");
    old_path_ = old ? old : "";
    std::string path = only_these ? dir_ : dir_ + ":" + old_path_;
    setenv("PATH", path.c_str(), 1);
  }
  ~ToolDir() {
    setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  ToolDir(const ToolDir&) = delete;
  ToolDir& operator=(const ToolDir&) = delete;

  // Writes an executable script `name` with the given body after the #!/bin/sh line.
  std::string add(const std::string& name, const std::string& body) {
    std::string f = file(name);
    std::ofstream(f) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(f, std::filesystem::perms::owner_all);
    return f;
  }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int lines(const std::string& name) const {
    std::string s = read(name);
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
  }

 private:
  std::string dir_;
  std::string old_path_;
};

class DialogTest : public EditorTest {
 protected:
  void TearDown() override {
    if (!box_answerer_.empty()) {
      tk().call({"after", "cancel", box_answerer_});
      tk().delete_command(box_answerer_);
    }
    EditorTest::TearDown();
  }

  // The parent of the dialogs that hang on the sheet.
  static constexpr const char* canvas = Editor::canvas_path;

  // Drives the next dialog, which must have this title; a dialog that the driver leaves open
  // (a failed assertion on the way) is closed so the test ends.
  void drive_dialog(const std::string& title, std::function<void(const std::string&)> drive) {
    answer_next_dialog([this, title, drive](const std::string& top) {
      EXPECT_EQ(tk().str({"wm", "title", top}), title);
      drive(top);
      if (exists(top)) {
        ADD_FAILURE() << "the dialog was left open";
        tk().call({"destroy", top});
      }
    });
  }

  std::string focus() { return tk().str({"focus"}); }
  // The window that has or gets the focus within w's toplevel: unlike focus(), it does not
  // depend on this program holding the display's focus, which another test program may take.
  std::string focus_within(const std::string& w) { return tk().str({"focus", "-lastfor", w}); }
  bool exists(const std::string& w) { return tk().integer({"winfo", "exists", w}) != 0; }

  std::string content(const std::string& w) {
    if (tk().str({"winfo", "class", w}) == "Text") return tk().str({w, "get", "1.0", "end-1c"});
    return tk().str({w, "get"});
  }

  // Gives the widget the keyboard focus, as a click into it would.
  void focus_on(const std::string& w) { force_focus(w); }
  // A key press and release on the widget that has the focus.
  void key(const std::string& keysym) {
    std::string w = focus();
    ASSERT_FALSE(w.empty()) << "no focus for " << keysym;
    event(w, "<KeyPress-" + keysym + ">");
    if (exists(w)) event(w, "<KeyRelease-" + keysym + ">");
    update();
  }

  // Empties the widget and pastes `text` into it from the clipboard with Ctrl+V.
  void paste_into(const std::string& w, const std::string& text) {
    fill(w, "");
    tk().call({"clipboard", "clear"});
    tk().call({"clipboard", "append", "--", text});
    focus_on(w);
    event(w, "<Control-KeyPress-v>");
    update();
  }

  // Puts the pointer on the sheet, away from where dialogs open. Without a window manager a
  // dialog that opens under a resting pointer gets no keyboard focus until the pointer comes
  // in from outside, as a hand brings it.
  void pointer_to_sheet() {
    auto [x, y] = screen_point(EditorTest::canvas().canvasx(0) + 700,
                               EditorTest::canvas().canvasy(0) + 500);
    xdo({"mousemove", std::to_string(x), std::to_string(y)});
  }
  // A real click in the middle of a widget, through the X server. The pointer stays over it, so
  // that real keys afterwards go to the widget's window (the focus follows the pointer).
  void real_click_on(const std::string& w) {
    update();
    real_click({tk().integer({"winfo", "rootx", w}) + tk().integer({"winfo", "width", w}) / 2,
                tk().integer({"winfo", "rooty", w}) + tk().integer({"winfo", "height", w}) / 2});
  }

  // Runs action once the window `path` is mapped, while something else waits (a message box
  // or colour chooser opened from inside a dialog).
  void when_shown(const std::string& path, std::function<void()> action, int deadline_ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    auto name = std::make_shared<std::string>();
    *name = tk().command(
        [this, path, action, deadline, name](const tk::CallArgs&) {
          if (exists(path) && tk().integer({"winfo", "ismapped", path})) {
            tk().delete_command(*name);
            action();
            return;
          }
          if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << path << " did not appear";
            tk().delete_command(*name);
            return;
          }
          tk().call({"after", 20, *name});
        },
        "shown");
    tk().call({"after", 20, *name});
  }

  // From now on answers every error box (opened on the main window) with OK and records it,
  // so that an unexpected second box shows up in message_boxes instead of waiting forever.
  void answer_error_boxes() {
    if (!box_answerer_.empty()) return;
    box_answerer_ = tk().command(
        [this](const tk::CallArgs&) {
          const std::string box = ".__tk__messagebox";
          if (exists(box) && tk().integer({"winfo", "ismapped", box}) &&
              answered_.count(tk().str({"winfo", "id", box})) == 0) {
            answered_.insert(tk().str({"winfo", "id", box}));
            message_boxes.push_back(
                {tk().str({"wm", "title", box}), tk().str({box + ".msg", "cget", "-text"})});
            tk().call({box + ".ok", "invoke"});
          }
          tk().call({"after", 20, box_answerer_});
        },
        "boxes");
    tk().call({"after", 20, box_answerer_});
  }

  // The colour chooser: one window for the whole program, whatever its parent.
  static constexpr const char* color_chooser = ".__tk__color";
  struct ChooserSeen {
    std::string title;
    std::string transient_for;
  };
  // Picks `color` in the next colour chooser, recording its title and owner.
  void choose_color(const std::string& color, ChooserSeen* seen) {
    std::string w = color_chooser;
    when_shown(w, [this, w, color, seen] {
      seen->title = tk().str({"wm", "title", w});
      seen->transient_for = tk().str({"wm", "transient", w});
      pick_color(w, color);
    });
  }
  void cancel_color() {
    std::string w = color_chooser;
    when_shown(w, [this, w] { tk().call({w + ".bot.cancel", "invoke"}); });
  }

 private:
  std::string box_answerer_;
  std::set<std::string> answered_;  // window ids of the boxes already answered
};

}  // namespace vemmo::testing
