// PDF output, opening in Inkscape and the split PostScript output, with the real Inkscape and
// poster; the sheet-count dialog driven through its widgets.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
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
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

namespace fs = std::filesystem;
using testing::read_all;

bool have(const char* program) {
  const char* path = std::getenv("PATH");
  return !which(program, path ? path : "").empty();
}

// The temporary files the outputs leave beside the executable (none, when all goes well).
std::vector<std::string> temp_files() {
  std::vector<std::string> out;
  static const std::regex re("tmp_[0-9]{6}_[0-9]{8}_(\\.(eps|EPS))?");
  for (const auto& e : fs::directory_iterator(PrintOutput::temp_folder()))
    if (std::regex_match(e.path().filename().string(), re)) out.push_back(e.path().string());
  return out;
}

class PrintOutputTest : public testing::DialogTest {
 protected:
  void begin(bool inkscape = true, bool poster = true) {
    Chkres c = testing::linux_chkres();
    c.inkscape = inkscape;
    c.poster = poster;
    start(c);
    for (const auto& f : temp_files()) fs::remove(f);
  }
  void open_sample() {
    write_document(dir_ / "a.sav", testing::sample_entries(), testing::sample_settings());
    ed().files->open_file(dir_ / "a.sav");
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
  std::string temp_message() {
    return "SVG出力/" + PrintOutput::temp_folder() + "/tmp_NNNNNN_NNNNNNNN_に出力しました。";
  }
  // Message texts with the digits of temporary names hidden.
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    static const std::regex digits("/tmp_[0-9]{6}_[0-9]{8}_");
    for (auto t : texts()) out.push_back(std::regex_replace(t, digits, "/tmp_NNNNNN_NNNNNNNN_"));
    return out;
  }

  testing::TempDir dir_{"vemmo print"};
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
  EXPECT_EQ(PrintOutput::poster_args(2, 3, "t.eps", "o p.ps"),
            (V{"poster", "-p2x3A4", "t.eps", "-oo p.ps"}));
  // 9:05:07 on 31 January 2031.
  std::tm tm{};
  tm.tm_year = 131;
  tm.tm_mon = 0;
  tm.tm_mday = 31;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  tm.tm_isdst = -1;
  EXPECT_EQ(PrintOutput::temp_svg_name("/w", std::mktime(&tm)), "/w/tmp_070509_31012031_");
  EXPECT_EQ(PrintOutput::temp_folder(), program_dir());
  EXPECT_EQ(run_and_wait({"no-such-program-vemmo"}), 1);
  EXPECT_EQ(run_and_wait({"sh", "-c", "echo out; echo err >&2; exit 3"}), 3);
  // A helper left running with the output still open does not hold the wait.
  const std::string pidfile = dir_ / "helper.pid";
  EXPECT_EQ(run_and_wait({"sh", "-c", "sleep 100 & echo $! > \"$0\"; exit 4", pidfile}), 4);
  kill(std::stoi(read_all(pidfile)), SIGTERM);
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
  EXPECT_EQ(shown(),
            (std::vector<std::string>{temp_message(), "PDF出力/" + pdf + "に出力しました。"}));
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(temp_files().empty());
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
  EXPECT_EQ(shown(), (std::vector<std::string>{temp_message(), "エラー/PDF出力に失敗しました。"}));
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_TRUE(temp_files().empty());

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
  EXPECT_EQ(shown(),
            (std::vector<std::string>{temp_message(), "メッセージ/" + ps + "に出力しました。"}));
  ASSERT_TRUE(fs::exists(ps));
  std::string text = read_all(ps);
  size_t pages = 0;
  for (size_t p = text.find("\n%%Page: "); p != std::string::npos;
       p = text.find("\n%%Page: ", p + 1))
    ++pages;
  EXPECT_EQ(pages, 6u);
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(PrintOutputTest, SplitPostScriptFailures) {
  if (!have("inkscape")) GTEST_SKIP() << "inkscape missing";
  begin();
  open_sample();
  const std::string ps = dir_ / "a.ps";
  {
    // Inkscape there, poster not: the EPS was made and goes with the SVG.
    testing::ToolDir tools("no_poster", /*only_these=*/true);
    fs::create_symlink(which("inkscape", "/usr/local/bin:/usr/bin:/bin"), tools.file("inkscape"));
    choose_file(ps, [this] { choose_pages("1", "2"); });
    answer_error_boxes();
    ed().ops.at("psout")();
    update();
    EXPECT_EQ(shown(), (std::vector<std::string>{temp_message(), "エラー/ps出力に失敗しました。"}));
    EXPECT_TRUE(temp_files().empty());
  }
  {
    testing::ToolDir tools("no_tools", /*only_these=*/true);
    message_boxes.clear();
    choose_file(ps, [this] { choose_pages("3", "1"); });
    ed().ops.at("psout")();
    update();
    EXPECT_EQ(shown(),
              (std::vector<std::string>{temp_message(), "エラー/EPS出力に失敗しました。"}));
    EXPECT_TRUE(temp_files().empty());
  }
  EXPECT_FALSE(fs::exists(ps));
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
  EXPECT_EQ(tk().str({m, "type", 4}), "separator");
  EXPECT_EQ(label(5), "SVG出力");
  EXPECT_EQ(state(5), "normal");
  EXPECT_EQ(label(6), "PDF出力");
  EXPECT_EQ(state(6), "normal");
  EXPECT_EQ(label(7), "Inkscapeで開く");
  EXPECT_EQ(state(7), "normal");
  EXPECT_EQ(tk().str({m, "type", 8}), "separator");
  EXPECT_EQ(label(9), "分割印刷用PS出力");
  EXPECT_EQ(state(9), "disabled");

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
    ed().files->open_file(sav);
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
  EXPECT_TRUE(temp_files().empty());
}

}  // namespace
}  // namespace vemmo
