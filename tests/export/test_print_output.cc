// PDF output, opening in Inkscape and the split PostScript output, with the real Inkscape and
// poster; the sheet-count dialog driven through its widgets.
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/check_platform.h"
#include "export/external.h"
#include "export/hv_pages.h"
#include "export/print_output.h"
#include "export/svg_output.h"
#include "files/backup.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "tests/files/sample_document.h"
#include "tests/objects/dialog_testing.h"
#include "tests/support/pdf_words.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

namespace fs = std::filesystem;
using testing::read_all;

bool have(const char* program) {
  const char* path = std::getenv("PATH");
  return !which(program, path ? path : "").empty();
}

// The full path of a program on the usual PATH, for wrappers that run it.
std::string real(const char* program) {
  return which(program, "/usr/local/bin:/usr/bin:/bin");
}

class PrintOutputTest : public testing::DialogTest {
 protected:
  // The outputs make their private folders in the system's temporary folder: here, a folder of
  // this test, so that what they leave behind can be seen.
  void SetUp() override {
    DialogTest::SetUp();
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_tmpdir_ = old;
    had_tmpdir_ = old != nullptr;
    setenv("TMPDIR", tmp_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_tmpdir_) {
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    DialogTest::TearDown();
  }
  void begin(bool inkscape = true, bool poster = true) {
    Chkres c = testing::linux_chkres();
    c.inkscape = inkscape;
    c.poster = poster;
    start(c);
  }
  // The intermediate folders and the unfinished outputs left behind (none, whatever happened).
  std::vector<std::string> leftovers() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(tmp_.path()))
      if (e.path().filename().string().rfind("vemmo-", 0) == 0) out.push_back(e.path());
    for (const auto& e : fs::directory_iterator(dir_.path()))
      if (e.path().filename().string().rfind(".vemmo-", 0) == 0) out.push_back(e.path());
    return out;
  }
  void open_sample() {
    write_document(dir_ / "a.sav", testing::sample_entries(), testing::sample_settings());
    ed().feature<DocFiles>()->open_file(dir_ / "a.sav");
    update();
  }
  // Answers the next file dialog with a name, or cancels it for "" (message boxes before it
  // are left to answer_error_boxes).
  void choose_file(const std::string& file, std::function<void()> next = {}) {
    const std::string top = ".__tk_filedialog";
    when_shown(top, [this, top, file, next] {
      if (file.empty()) {
        tk().call({top + ".contents.f2.cancel", "invoke"});
        return;
      }
      fill(top + ".contents.f2.ent", file);
      tk().call({top + ".contents.f2.ok", "invoke"});
      if (next) next();
    });
  }
  // The same for a name that exists: the dialog's question whether to replace it is answered Yes.
  void choose_existing_file(const std::string& file, std::function<void()> next = {}) {
    const std::string top = ".__tk_filedialog";
    when_shown(top, [this, top, file, next] {
      when_shown(top + ".__tk__messagebox", [this, top] {
        tk().call({top + ".__tk__messagebox.yes", "invoke"});
      });
      fill(top + ".contents.f2.ent", file);
      tk().call({top + ".contents.f2.ok", "invoke"});
      if (next) next();
    });
  }
  // The sheet counts typed into the next page-count dialog, then OK.
  void choose_pages(const std::string& down, const std::string& across) {
    drive_dialog("分割枚数指定", [this, down, across](const std::string& top) {
      fill(HV_pages::entry1(top), down);
      fill(HV_pages::entry2(top), across);
      tk().call({top + MoveDlg::ok_button, "invoke"});
    });
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& m : message_boxes) out.push_back(m.title + "/" + m.message);
    return out;
  }

  testing::TempDir dir_{"vemmo print"};

 private:
  testing::TempDir tmp_{"vemmo tmp"};
  std::string old_tmpdir_;
  bool had_tmpdir_ = false;
};

TEST_F(PrintOutputTest, CommandsForEachInkscapeVersion) {
  using V = std::vector<std::string>;
  EXPECT_EQ(PrintOutput::inkscape_args(0, "pdf", "t", "a b.pdf"),
            (V{"inkscape", "-f", "t", "-A", "a b.pdf"}));
  EXPECT_EQ(PrintOutput::inkscape_args(0, "eps", "t", "t.EPS"),
            (V{"inkscape", "-f", "t", "-E", "t.EPS"}));
  EXPECT_EQ(PrintOutput::inkscape_args(0, "", "a b.svg", ""), (V{"inkscape", "-f", "a b.svg"}));
  EXPECT_EQ(PrintOutput::inkscape_args(1, "pdf", "t", "a b.pdf"),
            (V{"inkscape", "t", "--export-type=pdf", "--export-filename=a b.pdf"}));
  EXPECT_EQ(PrintOutput::inkscape_args(1, "eps", "t", "t.eps"),
            (V{"inkscape", "t", "--export-type=eps", "--export-filename=t.eps"}));
  EXPECT_EQ(PrintOutput::inkscape_args(1, "", "a b.svg", ""), (V{"inkscape", "a b.svg"}));
  // 2 sheets down, 3 across: poster reads width × height, and numbers its sheets from the
  // bottom row up; the pages come in reading order.
  EXPECT_EQ(PrintOutput::poster_args(2, 3, "t.eps", "o p.ps"),
            (V{"poster", "-p3x2A4", "-P4-6,1-3", "t.eps", "-oo p.ps"}));
  EXPECT_EQ(PrintOutput::poster_args(3, 1, "t.eps", "o.ps"),
            (V{"poster", "-p1x3A4", "-P3,2,1", "t.eps", "-oo.ps"}));
  EXPECT_EQ(run_and_wait({"no-such-program-vemmo"}), 1);
  EXPECT_EQ(run_and_wait({"sh", "-c", "echo out; echo err >&2; exit 3"}), 3);
  // A helper left running with the output still open does not hold the wait.
  const std::string pidfile = dir_ / "helper.pid";
  EXPECT_EQ(run_and_wait({"sh", "-c", "sleep 100 & echo $! > \"$0\"; exit 4", pidfile}), 4);
  kill(std::stoi(read_all(pidfile)), SIGTERM);
}

// What an external program wrote counts as whole only with its header and, last of all,
// "%%EOF": a file cut short after an earlier "%%EOF" (an update appended to a PDF, a second
// PostScript job) is refused.
TEST_F(PrintOutputTest, AnOutputIsWholeOnlyWhenItEndsWithEof) {
  using K = PrintOutput::Kind;
  const std::string body(3000, 'x');
  struct Case {
    std::string text;
    K kind;
    bool whole;
  } cases[] = {
      {"%PDF-1.5\n" + body + "\n%%EOF\n", K::kPdf, true},
      {"%PDF-1.5\n" + body + "\n%%EOF \r\n\n", K::kPdf, true},
      {"%!PS-Adobe-3.0\n" + body + "\n%%EOF", K::kPostScript, true},
      {"%PDF-1.5\n" + body + "\n%%EOF\n2 0 obj\n<< /Type /Page", K::kPdf, false},
      {"%PDF-1.5\n" + body + "\n%%EOF\nx", K::kPdf, false},
      {"%!PS-Adobe-3.0\n%%EOF\n" + body, K::kPostScript, false},
      {"%!PS-Adobe-3.0\n" + body + "\n%%EOF\n%%Page: 2 2\n", K::kPostScript, false},
      {"%PDF-1.5\n" + body + "\n%%EOF\n", K::kPostScript, false},
      {"%!PS-Adobe-3.0\n" + body + "\n%%EOF\n", K::kPdf, false},
  };
  for (const auto& c : cases) {
    const std::string f = dir_ / "out";
    testing::write_all(f, c.text);
    EXPECT_EQ(PrintOutput::output_complete(f, c.kind), c.whole)
        << c.text.substr(0, 15) << "..." << c.text.substr(c.text.size() - 30);
  }
}

// Inkscape takes many seconds over a PDF: meanwhile the window shows the watch cursor, as Open
// does, and its own cursor again afterwards. The cursor is looked at as each program is
// started and as it has ended, when the window is held busy and let go.
TEST_F(PrintOutputTest, TheWatchCursorWhileInkscapeWorks) {
  if (!have("inkscape")) GTEST_SKIP() << "inkscape missing";
  begin();
  open_sample();
  std::vector<std::string> seen;
  const std::string probe = tk().command(
      [&](const tk::CallArgs& a) {
        if (a.str(0).rfind("tk busy", 0) == 0)
          seen.push_back(tk().str({Editor::root, "cget", "-cursor"}));
      },
      "probe");
  tk().call({"trace", "add", "execution", "tk", "enter", probe});
  const std::string pdf = dir_ / "a.pdf";
  choose_file(pdf);
  answer_error_boxes();
  ed().ops.at("pdfout")();
  update();
  tk().call({"trace", "remove", "execution", "tk", "enter", probe});
  tk().delete_command(probe);
  EXPECT_EQ(texts(), (std::vector<std::string>{"PDF出力/" + pdf + "に出力しました。"}));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen, std::vector<std::string>(seen.size(), "watch"));
  EXPECT_EQ(tk().str({Editor::root, "cget", "-cursor"}), "");
}

TEST_F(PrintOutputTest, PdfThroughInkscapeWithAnAwkwardName) {
  if (!have("inkscape") || !have("pdftotext")) GTEST_SKIP() << "inkscape or pdftotext missing";
  begin();
  open_sample();
  const std::string pdf = dir_ / "相続 図 <a|b> 'q' \"d\".pdf";
  choose_file(pdf);
  answer_error_boxes();
  ed().ops.at("pdfout")();
  update();
  EXPECT_EQ(texts(), (std::vector<std::string>{"PDF出力/" + pdf + "に出力しました。"}));
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  testing::TempDir work;
  auto r = testing::run({"pdftotext", pdf, work / "a.txt"}, work);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = read_all(work / "a.txt");
  for (const char* ch : {"相", "続", "太", "郎", "長", "男", "備", "考"})
    EXPECT_NE(text.find(ch), std::string::npos) << ch << " not in " << text;
  EXPECT_FALSE(ed().is_modified());
}

TEST_F(PrintOutputTest, InkscapeMissingAtRunTime) {
  begin();
  open_sample();
  testing::ToolDir tools("no_inkscape", /*only_these=*/true);
  const std::string pdf = dir_ / "a.pdf";
  choose_file(pdf);
  answer_error_boxes();
  ed().ops.at("pdfout")();
  update();
  EXPECT_EQ(texts(), (std::vector<std::string>{"エラー/PDF出力に失敗しました。"}));
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});

  // Opening in Inkscape cannot start it either; the SVG chosen for it stays.
  message_boxes.clear();
  const std::string svg = dir_ / "open me.svg";
  choose_file(svg);
  ed().ops.at("inkscape")();
  update();
  EXPECT_EQ(texts(), (std::vector<std::string>{"注意/Inkscapeで開くために一旦svg形式で保存します",
                                               "SVG出力/" + svg + "に出力しました。",
                                               "エラー/Inkscapeの起動に失敗しました。"}));
  EXPECT_TRUE(fs::exists(svg));
}

TEST_F(PrintOutputTest, OpenInInkscapeStartsItOnTheChosenFileAndGoesOn) {
  begin();
  open_sample();
  testing::ToolDir tools("inkscape_open");
  // Stands in for the editor: reports its version and notes the arguments it was started with.
  tools.add(
      "inkscape",
      "if [ \"$1\" = --version ]; then echo 'Inkscape 1.2.2 (b0a8486541, 2022-12-01)'; exit 0; fi\n"
      "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" +
          tools.file("args") + "\"; done\n");
  const std::string svg = dir_ / "開く <1> | 'x'.svg";
  choose_file(svg);
  answer_error_boxes();
  ed().ops.at("inkscape")();
  for (int i = 0; i < 100 && tools.read("args").empty(); ++i) usleep(20000);
  update();
  EXPECT_EQ(tools.read("args"), svg + "\n");
  EXPECT_EQ(texts(), (std::vector<std::string>{"注意/Inkscapeで開くために一旦svg形式で保存します",
                                               "SVG出力/" + svg + "に出力しました。"}));
}

TEST_F(PrintOutputTest, NothingToPrint) {
  begin();
  answer_error_boxes();
  ed().ops.at("pdfout")();
  ed().ops.at("psout")();
  update();
  EXPECT_EQ(texts(), (std::vector<std::string>{"メッセージ/データがありません",
                                               "メッセージ/データがありません"}));
}

TEST_F(PrintOutputTest, SheetCountDialog) {
  begin();
  answer_error_boxes();
  struct Case {
    std::string down, across;
    std::vector<int> result;  // empty: refused, the dialog stays open
    std::string message;
  } cases[] = {
      {"2", "3", {2, 3}, ""},
      {"1", "2", {1, 2}, ""},
      {" 7 ", "99", {7, 99}, ""},
      {"1", "1", {}, "分割数量/分割指定ができていません。"},
      {"01", " 1", {}, "分割数量/分割指定ができていません。"},
      {"", "2", {}, "入力エラー/1〜99までの半角数字"},
      {"x", "1", {}, "入力エラー/1〜99までの半角数字"},
      {"1", "x", {}, "入力エラー/1〜99までの半角数字"},
      {"0", "5", {}, "入力エラー/1〜99までの半角数字"},
      {"100", "2", {}, "入力エラー/1〜99までの半角数字"},
      {"+2", "3", {}, "入力エラー/1〜99までの半角数字"},
  };
  for (const auto& c : cases) {
    message_boxes.clear();
    HV_pages dlg(tk(), ".", "分割枚数指定");
    drive_dialog("分割枚数指定", [&](const std::string& top) {
      fill(HV_pages::entry1(top), c.down);
      fill(HV_pages::entry2(top), c.across);
      tk().call({top + MoveDlg::ok_button, "invoke"});
      update();
      if (c.result.empty()) {
        // Refused: the box was answered and the dialog is still there.
        for (int i = 0; i < 100 && message_boxes.empty(); ++i) {
          usleep(10000);
          update();
        }
        EXPECT_TRUE(exists(top)) << c.down << "," << c.across;
        if (exists(top)) tk().call({top + MoveDlg::cancel_button, "invoke"});
      }
    });
    dlg.run();
    EXPECT_EQ(dlg.result, c.result) << c.down << "," << c.across;
    EXPECT_EQ(texts(),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << c.down << "," << c.across;
  }
}

TEST_F(PrintOutputTest, SheetCountFieldsAreCheckedWhenLeft) {
  begin();
  answer_error_boxes();
  HV_pages dlg(tk(), ".", "分割枚数指定");
  drive_dialog("分割枚数指定", [&](const std::string& top) {
    EXPECT_EQ(tk().str({top + ".body.l1", "cget", "-text"}), "A4分割\u3000縦枚数:");
    EXPECT_EQ(tk().str({top + ".body.l2", "cget", "-text"}), "A4分割\u3000横枚数:");
    EXPECT_EQ(tk().integer({HV_pages::entry1(top), "cget", "-width"}), 5);
    EXPECT_EQ(content(HV_pages::entry1(top)), "");
    EXPECT_EQ(focus(), HV_pages::entry1(top));
    // An empty field passes when left; a wrong one is refused and the focus goes back.
    focus_on(HV_pages::entry2(top));
    EXPECT_TRUE(message_boxes.empty());
    fill(HV_pages::entry2(top), "0");
    focus_on(HV_pages::entry1(top));
    for (int i = 0; i < 100 && message_boxes.empty(); ++i) {
      usleep(10000);
      update();
    }
    EXPECT_EQ(texts(), std::vector<std::string>{"入力エラー/1〜99までの半角数字"});
    EXPECT_EQ(focus(), HV_pages::entry1(top));
    key("Escape");
  });
  dlg.run();
  EXPECT_TRUE(dlg.result.empty());
}

TEST_F(PrintOutputTest, SplitPostScriptOverSixSheets) {
  if (!have("inkscape") || !have("poster")) GTEST_SKIP() << "inkscape or poster missing";
  begin();
  open_sample();
  const std::string ps = dir_ / "分割 <a|b> 'q' \"d\".ps";
  choose_file(ps, [this] { choose_pages("2", "3"); });
  answer_error_boxes();
  ed().ops.at("psout")();
  update();
  EXPECT_EQ(texts(), (std::vector<std::string>{"メッセージ/" + ps + "に出力しました。"}));
  ASSERT_TRUE(fs::exists(ps));
  std::string text = read_all(ps);
  size_t pages = 0;
  for (size_t p = text.find("\n%%Page: "); p != std::string::npos;
       p = text.find("\n%%Page: ", p + 1))
    ++pages;
  EXPECT_EQ(pages, 6u);
  // 2 sheets down and 3 across hold the wide drawing upright; poster turns it on its side when
  // its sheets are counted the other way round (3 down, 2 across).
  EXPECT_NE(text.find("\n/do_turn false def\n"), std::string::npos);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(PrintOutputTest, SplitPostScriptFailures) {
  if (!have("inkscape")) GTEST_SKIP() << "inkscape missing";
  begin();
  open_sample();
  const std::string ps = dir_ / "a.ps";
  {
    // Inkscape there, poster not: the EPS was made and goes with the SVG.
    testing::ToolDir tools("no_poster", /*only_these=*/true);
    fs::create_symlink(real("inkscape"), tools.file("inkscape"));
    choose_file(ps, [this] { choose_pages("1", "2"); });
    answer_error_boxes();
    ed().ops.at("psout")();
    update();
    EXPECT_EQ(texts(), (std::vector<std::string>{"エラー/ps出力に失敗しました。"}));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
  {
    testing::ToolDir tools("no_tools", /*only_these=*/true);
    message_boxes.clear();
    choose_file(ps, [this] { choose_pages("3", "1"); });
    ed().ops.at("psout")();
    update();
    EXPECT_EQ(texts(), (std::vector<std::string>{"エラー/EPS出力に失敗しました。"}));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
  EXPECT_FALSE(fs::exists(ps));
}

// The SVG handed to Inkscape goes in a folder only the user can enter, made anew for the output
// and removed afterwards: a link planted under a name the output could be expected to use (the
// clock's, beside the program) is never written through, and only the PDF is announced.
TEST_F(PrintOutputTest, IntermediateFilesArePrivateAndNeverFollowLinks) {
  if (!have("inkscape")) GTEST_SKIP() << "inkscape missing";
  begin();
  open_sample();
  const std::string victim = dir_ / "victim.txt";
  testing::write_all(victim, "the user's own file\n");
  std::vector<std::string> planted;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now - 2; t < now + 60; ++t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "/tmp_%S%M%H_%d%m%Y_", &tm);
    planted.push_back(program_dir() + name);
    fs::create_symlink(victim, planted.back());
  }
  // Inkscape, noting the modes of the folder and of the SVG it is handed.
  testing::ToolDir tools("inkscape_private");
  tools.add("inkscape",
            "if [ \"$1\" != --version ]; then\n"
            "  stat -c %a \"$(dirname \"$1\")\" \"$1\" >> \"" +
                tools.file("modes") + "\"\n  dirname \"$1\" > \"" + tools.file("dir") +
                "\"\nfi\n"
                "exec \"" +
                real("inkscape") + "\" \"$@\"\n");
  const std::string pdf = dir_ / "a.pdf";
  choose_file(pdf);
  answer_error_boxes();
  ed().ops.at("pdfout")();
  update();
  for (const auto& link : planted) fs::remove(link);
  EXPECT_EQ(texts(), (std::vector<std::string>{"PDF出力/" + pdf + "に出力しました。"}));
  EXPECT_EQ(read_all(victim), "the user's own file\n");
  EXPECT_EQ(tools.read("modes"), "700\n600\n");
  std::string folder = tools.read("dir");
  ASSERT_FALSE(folder.empty());
  folder.pop_back();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_EQ(read_all(pdf).rfind("%PDF-", 0), 0u);
}

// A full disk cuts a program's output short while the program still ends with success: the
// file already under the chosen name stays as it was, nothing is left behind and the failure is
// told. The disk is full for the program alone: a file size limit of 2 KB, whose signal it
// ignores, so that its writes fail as on a full disk.
TEST_F(PrintOutputTest, FullDiskKeepsThePreviousFile) {
  if (!have("inkscape") || !have("poster")) GTEST_SKIP() << "inkscape or poster missing";
  begin();
  open_sample();
  struct Case {
    const char* op;
    const char* program;  // the one that finds the disk full
    std::string target;
    std::string message;
  } cases[] = {
      {"pdfout", "inkscape", dir_ / "a.pdf", "エラー/PDF出力に失敗しました。"},
      {"psout", "poster", dir_ / "a.ps", "エラー/ps出力に失敗しました。"},
      {"psout", "inkscape", dir_ / "a.ps", "エラー/EPS出力に失敗しました。"},
  };
  answer_error_boxes();
  for (const auto& c : cases) {
    message_boxes.clear();
    const std::string previous = "%!PS previous\n%%EOF\n";
    testing::write_all(c.target, previous);
    testing::ToolDir tools("full_disk");
    tools.add(c.program, "trap '' XFSZ\nulimit -f 4\nexec \"" + real(c.program) + "\" \"$@\"\n");
    if (std::string(c.op) == "psout") {
      choose_existing_file(c.target, [this] { choose_pages("2", "1"); });
    } else {
      choose_existing_file(c.target);
    }
    ed().ops.at(c.op)();
    update();
    EXPECT_EQ(texts(), std::vector<std::string>{c.message}) << c.program << " " << c.target;
    EXPECT_EQ(read_all(c.target), previous) << c.program << " " << c.target;
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.program << " " << c.target;
  }
}

TEST_F(PrintOutputTest, FileMenuEntriesFollowTheEnvironment) {
  struct Case {
    const char* os;
    bool inkscape, poster;
    bool pdf, ps;  // "PDF出力" and "Inkscapeで開く"; "分割印刷用PS出力"
  } cases[] = {{"Linux", false, false, false, false},
               {"Linux", true, false, true, false},
               {"Linux", false, true, false, false},
               {"Linux", true, true, true, true},
               {"Windows", true, true, true, false}};
  for (const auto& c : cases) {
    Chkres chk = testing::linux_chkres();
    chk.os = c.os;
    chk.inkscape = c.inkscape;
    chk.poster = c.poster;
    EXPECT_EQ(Editor::pdf_enabled(chk), c.pdf) << c.os << c.inkscape << c.poster;
    EXPECT_EQ(Editor::psout_enabled(chk), c.ps) << c.os << c.inkscape << c.poster;
  }
  // The entries in their places, with Inkscape found and poster not.
  begin(true, false);
  const char* m = Editor::file_menu;
  auto label = [&](int i) { return tk().str({m, "entrycget", i, "-label"}); };
  auto state = [&](int i) { return tk().str({m, "entrycget", i, "-state"}); };
  // 新規 and 一覧図の雛形, 開く, the two saves; then the outputs.
  EXPECT_EQ(tk().str({m, "type", 5}), "separator");
  EXPECT_EQ(label(6), "SVG出力");
  EXPECT_EQ(state(6), "normal");
  EXPECT_EQ(label(7), "PDF出力");
  EXPECT_EQ(state(7), "normal");
  EXPECT_EQ(label(8), "Inkscapeで開く");
  EXPECT_EQ(state(8), "normal");
  EXPECT_EQ(tk().str({m, "type", 9}), "separator");
  EXPECT_EQ(label(10), "分割印刷用PS出力");
  EXPECT_EQ(state(10), "disabled");

  std::ostringstream console;
  EXPECT_EQ(start_check(probe_platform(), console).plumvex, Tri(true));
  EXPECT_EQ(console.str(), "");
}

// vemmo_doc svg|pdf: the editor's own drawing and converter, without the window.
class BatchExportTest : public PrintOutputTest {
 protected:
  std::string recoloured_sample() {
    auto entries = testing::sample_entries();
    std::dynamic_pointer_cast<Vemmo>(entries[1].obj)->bg_color = "lightblue";
    write_document(dir_ / "c.sav", entries, testing::sample_settings());
    return dir_ / "c.sav";
  }
  testing::RunResult doc(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(VEMMO_BINARY_DIR) + "/files/vemmo_doc");
    return testing::run(args, work_);
  }
  testing::TempDir work_;
};

TEST_F(BatchExportTest, SvgIsWhatTheEditorWrites) {
  begin();
  const std::string sav = recoloured_sample();
  for (bool keep : {false, true}) {
    const std::string mine = dir_ / "batch.svg";
    auto r = keep ? doc({"svg", "--keep-colours", sav, mine}) : doc({"svg", sav, mine});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    // The same document exported from the editor, answering the question the same way.
    ed().feature<DocFiles>()->open_file(sav);
    const std::string theirs = dir_ / "editor.svg";
    answer_next_dialog([this, keep](const std::string& top) {
      tk().call({top + (keep ? ".no" : ".yes"), "invoke"});
      answer_message_box("ok");
    });
    SvgOutput svg(ed());
    ASSERT_EQ(svg.svgout(theirs), theirs);
    EXPECT_EQ(read_all(mine), read_all(theirs));
    EXPECT_EQ(read_all(mine).find("#add8e6") != std::string::npos, keep);
  }
  auto bad = doc({"svg", dir_ / "missing.sav", dir_ / "x.svg"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "保存データがロードできません\n");
  EXPECT_EQ(doc({"svg", "only-one-name"}).status, 2);
}

TEST_F(BatchExportTest, TheDisplayFontNoticeGoesToStandardError) {
  begin();
  auto settings = testing::sample_settings();
  settings.dispfontname = "IPAゴシック";
  write_document(dir_ / "g.sav", testing::sample_entries(), settings);
  auto r = doc({"svg", dir_ / "g.sav", dir_ / "g.svg"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("表示用フォントを保存データのIPAゴシックに変更します。\n"),
            std::string::npos)
      << r.err;
}

TEST_F(BatchExportTest, PdfNeedsInkscape) {
  begin();
  const std::string sav = recoloured_sample();
  const std::string pdf = dir_ / "b c.pdf";
  {
    testing::ToolDir tools("batch_no_inkscape", /*only_these=*/true);
    auto r = doc({"pdf", sav, pdf});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Inkscapeが見つからないため、PDFを出力できません。\n");
    EXPECT_FALSE(fs::exists(pdf));
  }
  if (!have("inkscape") || !have("pdftotext")) GTEST_SKIP() << "inkscape or pdftotext missing";
  auto r = doc({"pdf", "--keep-colours", sav, pdf});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  auto t = testing::run({"pdftotext", pdf, work_ / "b.txt"}, work_);
  ASSERT_EQ(t.status, 0);
  EXPECT_NE(read_all(work_ / "b.txt").find("太"), std::string::npos);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// Inkscape is handed a new name ending in .pdf beside the target, and the result takes exactly
// the name asked for: report.pdf beside it is never touched. Cut short by a full disk (a file
// size limit for Inkscape alone), the output fails with exit 1 and the previous file stays.
// An SVG or one-page A4 PDF chosen over a link replaces the link: the file it named stays as
// it was.
TEST_F(BatchExportTest, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  write_document(dir_ / "a.sav", testing::sample_entries(), testing::sample_settings());
  const std::string victim = dir_ / "victim.txt";
  for (const std::string kind : {"svg", "a4pdf"}) {
    testing::write_all(victim, "the user's own file\n");
    const std::string target = dir_ / ("out." + kind);
    fs::create_symlink(victim, target);
    auto r = doc({kind, dir_ / "a.sav", target});
    ASSERT_EQ(r.status, 0) << kind << r.out << r.err;
    EXPECT_TRUE(read_all(victim) == "the user's own file\n") << kind << ": written through";
    EXPECT_FALSE(fs::is_symlink(target)) << kind;
    EXPECT_EQ(read_all(target).rfind(kind == "svg" ? "<?xml" : "%PDF-", 0), 0u) << kind;
  }
}

// vemmo_doc ps: the split output as the menu makes it, drawn by ghostscript. Every sheet is
// upright A4, in reading order (the top-left one first, then across, then down), whatever the
// counts and the drawing's shape; a vertical name still reads downward. The drawing is a little
// higher than wide: a memo in each corner, and the name in a box in the top-left quarter.
TEST_F(BatchExportTest, SplitPostScriptSheetsComeUprightInReadingOrder) {
  if (!have("inkscape") || !have("poster") || !have("ps2pdf") || !have("pdftotext"))
    GTEST_SKIP() << "inkscape, poster, ghostscript or poppler-utils missing";
  std::vector<RegistryEntry> entries;
  Absid aid = 1;
  for (auto [x, y, text] : {std::tuple{40.0, 40.0, "左上のメモ"},
                            {860.0, 40.0, "右上のメモ"},
                            {40.0, 1000.0, "左下のメモ"},
                            {860.0, 1000.0, "右下のメモ"}}) {
    auto m = testing::sample_memo(aid, {x, y}, text, Columns{true, {}});
    m->is_tate = false;
    entries.push_back({m, 0, aid++});
  }
  auto box = testing::sample_box(aid, {200, 150, 280, 400}, 0);
  box->name = "縦書太郎";
  box->tate_name = Columns{true, {"縦\n書\n太\n郎"}};
  entries.push_back({box, 0, aid++});
  DocumentSettings settings = testing::sample_settings();
  settings.absidnow = aid;
  write_document(dir_ / "d.sav", entries, settings);

  struct Case {
    int down, across;
    std::vector<std::vector<std::string>> pages;  // the memos on each page, in order
  } cases[] = {
      {2, 1, {{"左上", "右上"}, {"左下", "右下"}}},
      {1, 2, {{"左上", "左下"}, {"右上", "右下"}}},
      {2, 2, {{"左上"}, {"右上"}, {"左下"}, {"右下"}}},
  };
  const std::vector<std::string> corners{"左上", "右上", "左下", "右下"};
  for (const auto& c : cases) {
    const std::string label =
        std::to_string(c.down) + " down, " + std::to_string(c.across) + " across";
    const std::string ps = dir_ / "分割 図.ps", pdf = dir_ / "split.pdf";
    auto r = doc({"ps", dir_ / "d.sav", ps, "--down", std::to_string(c.down), "--across",
                  std::to_string(c.across)});
    ASSERT_EQ(r.status, 0) << label << r.out << r.err;
    // Ghostscript as it is: pages are not turned to suit their text.
    r = testing::run({"ps2pdf", "-dAutoRotatePages=/None", ps, pdf}, work_);
    ASSERT_EQ(r.status, 0) << label << r.err;
    EXPECT_NE(testing::run({"pdfinfo", pdf}, work_).out.find(" 595 x 842 pts"), std::string::npos)
        << label;
    const auto pages = testing::pdf_words(pdf, work_);
    ASSERT_EQ(pages.size(), c.pages.size()) << label;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      std::vector<std::string> found;
      for (const auto& corner : corners)
        if (const auto* w = testing::find_word(pages[p], corner)) {
          found.push_back(corner);
          // Written across the sheet, not up or down it.
          EXPECT_GT(w->x1 - w->x0, 2 * (w->y1 - w->y0)) << label << " page " << p + 1;
        }
      EXPECT_EQ(found, c.pages[p]) << label << " page " << p + 1;
    }
    // The name on the first page, one character under the other.
    std::vector<const testing::PdfWord*> name;
    for (const char* ch : {"縦", "書", "太", "郎"})
      name.push_back(testing::find_word(pages[0], ch));
    ASSERT_TRUE(name[0] && name[1] && name[2] && name[3]) << label;
    for (std::size_t k = 1; k < name.size(); ++k) {
      EXPECT_NEAR(name[k]->x0, name[0]->x0, 1) << label;
      EXPECT_GT(name[k]->y0, name[k - 1]->y0) << label;
    }
  }
  // The counts as the dialog takes them.
  for (const auto& [down, across] : {std::pair{"1", "1"}, {"0", "2"}, {"2", "100"}, {"x", "2"}})
    EXPECT_EQ(doc({"ps", dir_ / "d.sav", dir_ / "x.ps", "--down", down, "--across", across}).status,
              2)
        << down << " " << across;
  EXPECT_FALSE(fs::exists(dir_ / "x.ps"));
}

TEST_F(BatchExportTest, PdfTakesExactlyTheNameGiven) {
  if (!have("inkscape")) GTEST_SKIP() << "inkscape missing";
  begin();
  const std::string sav = recoloured_sample();
  const std::string v2 = dir_ / "report.v2", pdf = dir_ / "report.pdf";
  testing::write_all(v2, "previous\n");
  testing::write_all(pdf, "another file\n");
  {
    testing::ToolDir tools("batch_full_disk");
    tools.add("inkscape", "trap '' XFSZ\nulimit -f 4\nexec \"" + real("inkscape") + "\" \"$@\"\n");
    auto r = doc({"pdf", sav, v2});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "PDF出力に失敗しました。\n");
    EXPECT_EQ(read_all(v2), "previous\n");
  }
  auto r = doc({"pdf", sav, v2});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string written = read_all(v2);
  EXPECT_EQ(written.rfind("%PDF-", 0), 0u);
  EXPECT_NE(written.find("%%EOF", written.size() - 8), std::string::npos);
  EXPECT_EQ(read_all(pdf), "another file\n");
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// Text pasted from a word processor holds characters XML cannot carry (U+000B in its line
// breaks, NUL, U+FFFE) and carriage returns: the SVG leaves the former out and keeps the latter
// as a reference, so an XML parser reads it, the A4 PDF (drawn from the SVG) is written, and the
// document keeps its text.
TEST_F(BatchExportTest, PastedControlCharactersGiveWellFormedOutputs) {
  begin();
  auto entries = testing::sample_entries();
  auto taro = std::dynamic_pointer_cast<Vemmo>(entries[0].obj);
  const std::string pasted = std::string("長\n\v男\r\n\0妻", 14) + "\xef\xbf\xbe";
  taro->zoku = pasted;
  taro->tate_zoku = pasted;
  const std::string sav = dir_ / "pasted.sav";
  write_document(sav, entries, testing::sample_settings());
  const std::string svg = dir_ / "pasted.svg";
  auto r = doc({"svg", sav, svg});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  auto parsed = testing::run(
      {"python3", "-c", "import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])", svg},
      work_);
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  const std::string text = read_all(svg);
  EXPECT_NE(text.find(">男&#13;</text>"), std::string::npos);
  EXPECT_NE(text.find(">妻</text>"), std::string::npos);
  auto a4 = doc({"a4pdf", sav, dir_ / "pasted.pdf"});
  EXPECT_EQ(a4.status, 0) << a4.out << a4.err;
  ed().feature<DocFiles>()->open_file(sav);
  const auto* box = dynamic_cast<const Vemmo*>(ed().doc.registry.find(1)->obj.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->zoku, pasted);
}

}  // namespace
}  // namespace vemmo
