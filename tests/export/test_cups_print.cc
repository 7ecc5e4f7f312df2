// Printing on the running editor: through a CUPS server of the test's own (cupsd with a cups-pdf
// queue writing into the test's folder), a refused job, no printer, and no CUPS at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "export/a4_output.h"
#include "export/cups_print.h"
#include "export/external.h"
#include "export/print_preview.h"
#include "export/svg_output.h"
#include "tests/objects/dialog_testing.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

namespace fs = std::filesystem;
using Texts = std::array<std::string, 5>;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
constexpr const char* kCupsPdf = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kCupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// cups-pdf reads its settings from this fixed place only.
constexpr const char* kCupsPdfConf = "/etc/cups/cups-pdf.conf";

// A cupsd of the test's own: its settings, spool, logs and socket in a temporary folder, and
// two cups-pdf queues ("TestPDF", the default, and "Office") writing into that folder. The
// cups-pdf backend runs as root and reads only /etc/cups/cups-pdf.conf: the server runs in a
// mount namespace of its own where the test's settings are bound over that file, so nothing
// outside the folder changes.
class PrivateCups {
 public:
  // Starts the server; false, with the reason in `why`, when it cannot.
  bool start(std::string& why) {
    if (geteuid() != 0) {
      why = "the cups-pdf backend runs only as root";
      return false;
    }
    for (const char* f : {kCupsd, kLpadmin, kCupsPdf, kCupsPdfPpd, kCupsPdfConf})
      if (!fs::exists(f)) {
        why = std::string(f) + " is missing (packages cups, cups-client, cups-pdf)";
        return false;
      }
    const fs::path& d = dir_.path();
    // The filters run as the user lp and must reach the spooled files.
    fs::permissions(d, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "state", "log", "out", "pdf"})
      fs::create_directories(d / sub);
    socket_ = (d / "cups.sock").string();
    testing::write_all(d / "etc/cupsd.conf", "Listen " + socket_ +
                                                 "\nLogLevel debug\nWebInterface No\n"
                                                 "Browsing Off\nDefaultShared No\n"
                                                 "<Policy default>\n<Limit All>\nOrder "
                                                 "deny,allow\n</Limit>\n</Policy>\n"
                                                 "<Location />\nOrder deny,allow\n</Location>\n");
    const std::string root = d.string();
    testing::write_all(d / "etc/cups-files.conf",
                       "ServerRoot " + root + "/etc\nRequestRoot " + root + "/spool\nTempDir " +
                           root + "/spool/tmp\nCacheDir " + root + "/cache\nStateDir " + root +
                           "/state\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                           "/log/access_log\nPageLog " + root +
                           "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                           "SystemGroup root\n");
    testing::write_all(d / "cups-pdf.conf", "Out " + root + "/out\nAnonDirName " + root +
                                                "/out\nSpool " + root + "/pdf\nLog " + root +
                                                "/log\nGSTmp " + root + "/spool/tmp\nGrp root\n");

    const std::string conf = (d / "cups-pdf.conf").string();
    const std::string cupsd_conf = (d / "etc/cupsd.conf").string();
    const std::string files_conf = (d / "etc/cups-files.conf").string();
    const std::string log = (d / "log/cupsd.out").string();
    std::vector<std::string> args{"cupsd", "-f", "-c", cupsd_conf, "-s", files_conf};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) {
      why = "fork failed";
      return false;
    }
    if (pid_ == 0) {
      // Only system calls from here to exec.
      if (unshare(CLONE_NEWNS) != 0) _exit(90);
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(91);
      if (mount(conf.c_str(), kCupsPdfConf, nullptr, MS_BIND, nullptr) != 0) _exit(92);
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      execv(kCupsd, argv.data());
      _exit(93);
    }
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    // Up when lpstat reaches it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        why = code >= 90 && code <= 92
                  ? "no mount namespace of its own for the cups-pdf settings (unshare or mount "
                    "refused)"
                  : "cupsd ended at once (exit " + std::to_string(code) +
                        "): " + testing::read_all(log);
        return false;
      }
      if (fs::exists(socket_) && testing::run({"lpstat", "-r"}, work_).status == 0) break;
      if (std::chrono::steady_clock::now() > until) {
        why = "cupsd did not answer: " + testing::read_all(log);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (const char* queue : {"Office", "TestPDF"}) {
      // Poppler's cairo renderer keeps the texts as texts through the PostScript step.
      auto r = testing::run({kLpadmin, "-p", queue, "-E", "-v", "cups-pdf:/", "-P", kCupsPdfPpd,
                             "-o", "pdftops-renderer-default=pdftocairo"},
                            work_);
      if (r.status != 0) {
        why = "lpadmin failed: " + r.out + r.err;
        return false;
      }
    }
    testing::run({kLpadmin, "-d", "TestPDF"}, work_);
    return true;
  }

  ~PrivateCups() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    unsetenv("CUPS_SERVER");
  }

  const std::string& socket() const { return socket_; }
  fs::path out() const { return dir_.path() / "out"; }
  std::string error_log() const { return testing::read_all(dir_.path() / "log/error_log"); }

 private:
  testing::TempDir dir_{"vemmo_cups"};
  testing::TempDir work_{"vemmo_cupswork"};
  std::string socket_;
  pid_t pid_ = -1;
};

class CupsPrintTest : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    start();
  }
  void TearDown() override {
    if (exists(PrintPreview::window)) tk().call({"destroy", PrintPreview::window});
    DialogTest::TearDown();
    unsetenv("CUPS_SERVER");
  }
  void family() {
    place_box(cell_of(0, 0),
              Texts{"被相続人", "相続太郎", "昭和10年1月1日", "令和5年2月3日", "東京都千代田区"});
    place_box(cell_of(1, 0), Texts{"妻", "山田花子", "昭和12年3月4日", "", "大阪府"});
    update();
  }
  // The printed file of cups-pdf, once it is whole; "" after the deadline.
  std::string printed(const fs::path& folder) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".pdf" &&
            testing::run({"pdfinfo", e.path().string()}, work_).status == 0)
          return e.path().string();
      settle(200);
    }
    return "";
  }

  testing::TempDir work_{"vemmo_printwork"};
};

// Ctrl+P as a real key, the dialog with the default printer chosen, 横 by a real click and
// Return as a real key; the job reaches the printer and its PDF holds the page's texts.
TEST_F(CupsPrintTest, PrintsOnARealCupsServer) {
  PrivateCups cups;
  std::string why;
  if (!cups.start(why)) GTEST_SKIP() << "no CUPS server of the test's own: " << why;
  family();
  const auto rest = tk().to_strings(tk().call({"winfo", "pointerxy", "."}));
  testing::BoxAnswers boxes(tk(), {"ok"});
  bool shown = false;
  drive_dialog("印刷", [&](const std::string& top) {
    shown = true;
    const std::string list = top + PrintDlg::printer_list;
    EXPECT_EQ(tk().to_strings(tk().call({list, "get", 0, "end"})),
              (std::vector<std::string>{"Office", "TestPDF"}));
    // The server's default is chosen.
    EXPECT_EQ(tk().to_longs(tk().call({list, "curselection"})), std::vector<long>{1});
    pointer_to_sheet();
    real_click_on(top + PrintDlg::yoko_button);
    xdo({"key", "Return"});
  });
  real_key("ctrl+p");
  for (int k = 0; k < 200 && boxes.seen.empty(); ++k) settle(50);
  ASSERT_TRUE(shown);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].title, "印刷");
  EXPECT_EQ(boxes.seen[0].message.rfind("「TestPDF」に印刷を依頼しました（ジョブ TestPDF-", 0), 0u)
      << boxes.seen[0].message;
  xdo({"mousemove", rest.at(0), rest.at(1)});

  const std::string pdf = printed(cups.out());
  ASSERT_FALSE(pdf.empty()) << cups.error_log().substr(0, 4000);
  EXPECT_NE(testing::run({"pdfinfo", pdf}, work_).out.find("Pages:           1\n"),
            std::string::npos);
  const std::string text = testing::run({"pdftotext", pdf, "-"}, work_).out;
  // Vertical columns come out a character at a time.
  for (const char* ch : {"相", "続", "太", "郎", "山", "田", "花", "子", "被", "妻"})
    EXPECT_NE(text.find(ch), std::string::npos) << ch << " in " << text;

  // The page chosen for printing is the one the preview opens with next.
  ed().ops.at("print_preview")();
  update();
  ASSERT_TRUE(exists(PrintPreview::window));
  EXPECT_EQ(tk().str({PrintPreview::status_label, "cget", "-text"}).rfind("A4横", 0), 0u);
}

// A queue that refuses jobs: lp's own message is told, and no success.
TEST_F(CupsPrintTest, AFailingLpIsReportedWithItsMessage) {
  PrivateCups cups;
  std::string why;
  if (!cups.start(why)) GTEST_SKIP() << "no CUPS server of the test's own: " << why;
  ASSERT_EQ(testing::run({"cupsreject", "TestPDF"}, work_).status, 0);
  family();
  testing::BoxAnswers boxes(tk(), {"ok"});
  drive_dialog("印刷", [&](const std::string& top) {
    tk().call({top + PrintDlg::ok_button, "invoke"});
  });
  ed().ops.at("print")();
  for (int k = 0; k < 100 && boxes.seen.empty(); ++k) settle(50);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].title, "エラー");
  EXPECT_EQ(boxes.seen[0].message.rfind(std::string(CupsPrint::kLpFailed) + "\nlp: ", 0), 0u)
      << boxes.seen[0].message;
  EXPECT_NE(boxes.seen[0].message.find("not accepting jobs"), std::string::npos)
      << boxes.seen[0].message;
}

// An lp that floods its output, or never ends: the user is told a few lines of what it said,
// and that it was ended at its time.
TEST_F(CupsPrintTest, WhatLpSaysIsCutShortAndATimeOutIsTold) {
  PrivateCups cups;
  std::string why;
  if (!cups.start(why)) GTEST_SKIP() << "no CUPS server of the test's own: " << why;
  family();
  SvgOutput svg(ed());
  A4Output a4(ed(), svg);
  CupsPrint printing(ed(), svg, a4);
  printing.lp_limit = std::chrono::seconds(5);
  struct Case {
    const char* lp;  // what lp does instead of printing
    std::string told;
  } cases[] = {
      {"yes 'lp: the printer is on fire' | head -c 20000000 >&2\nexit 1\n",
       std::string(CupsPrint::kLpFailed) + "\n" + "lp: the printer is on fire\n"},
      {"exec sleep 60\n", std::string(CupsPrint::kLpFailed) + "\n" + CupsPrint::kLpTimedOut},
  };
  for (const auto& c : cases) {
    testing::ToolDir tools("lp");
    tools.add("lp", c.lp);
    testing::BoxAnswers boxes(tk(), {"ok"});
    drive_dialog("印刷", [&](const std::string& top) {
      tk().call({top + PrintDlg::ok_button, "invoke"});
    });
    printing.print();
    for (int k = 0; k < 100 && boxes.seen.empty(); ++k) settle(50);
    ASSERT_EQ(boxes.seen.size(), 1u) << c.lp;
    EXPECT_EQ(boxes.seen[0].title, "エラー");
    const std::string& m = boxes.seen[0].message;
    EXPECT_EQ(m.rfind(c.told, 0), 0u) << m.substr(0, 2000);
    // A message box that fits on the screen.
    EXPECT_LE(std::count(m.begin(), m.end(), '\n'), static_cast<long>(CupsPrint::kShownLines));
    EXPECT_LE(m.size(), CupsPrint::kShownBytes + 200);
  }
}

// From the preview's 印刷… button: the dialog opens on the preview with its page; Escape as a
// real key cancels it, and nothing is printed.
TEST_F(CupsPrintTest, FromThePreviewAndCancelled) {
  PrivateCups cups;
  std::string why;
  if (!cups.start(why)) GTEST_SKIP() << "no CUPS server of the test's own: " << why;
  family();
  ed().ops.at("print_preview")();
  update();
  tk().call({PrintPreview::yoko_button, "invoke"});
  bool shown = false;
  drive_dialog("印刷", [&](const std::string& top) {
    shown = true;
    EXPECT_EQ(tk().str({"winfo", "parent", top}), PrintPreview::window);
    const std::string var = tk().str({top + PrintDlg::yoko_button, "cget", "-variable"});
    EXPECT_EQ(tk().str({"set", var}), "yoko");
    pointer_to_sheet();
    real_click_on(top + PrintDlg::printer_list);
    xdo({"key", "Escape"});
  });
  tk().call({PrintPreview::print_button, "invoke"});
  EXPECT_TRUE(shown);
  settle(500);
  EXPECT_TRUE(fs::is_empty(cups.out()));
  EXPECT_TRUE(message_boxes.empty());
}

// No CUPS on the PATH, or a print server without printers: the user is told, nothing fails.
TEST_F(CupsPrintTest, WithoutCupsOrPrinters) {
  family();
  {
    testing::ToolDir none("nocups", true);
    answer_message_box("ok");
    ed().invoke_entry(Editor::file_menu, "印刷");
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].title, "印刷");
    EXPECT_EQ(message_boxes[0].message,
              "印刷できません。印刷コマンド（CUPS の lp と lpstat）が見つかりません。\n"
              "パッケージ cups-client をインストールしてください。");
  }
  if (testing::run({"which", "lpstat"}, work_).status != 0)
    GTEST_SKIP() << "lpstat is not installed (package cups-client)";
  // A server that is not there lists no printer.
  setenv("CUPS_SERVER", (work_ / "none.sock").c_str(), 1);
  message_boxes.clear();
  answer_message_box("ok");
  ed().ops.at("print")();
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "印刷");
  EXPECT_EQ(message_boxes[0].message.rfind(CupsPrint::kNoPrinter, 0), 0u)
      << message_boxes[0].message;
}

// The runner lp and lpstat go through: variables set over the editor's own, and a program over
// its time ended (a print server that never answers).
TEST(ExternalRun, VariablesAndTimeLimit) {
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  std::string out;
  ASSERT_EQ(run_and_capture({"env"}, out, {}, RunLimits{{"LC_ALL=C", "VEMMO_X=a b"}, {}}), 0);
  unsetenv("LC_ALL");
  EXPECT_NE(out.find("\nLC_ALL=C\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("LC_ALL=ja_JP"), std::string::npos) << out;
  EXPECT_NE(out.find("\nVEMMO_X=a b\n"), std::string::npos) << out;

  const auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(
      run_and_capture({"sleep", "30"}, out, {}, RunLimits{{}, std::chrono::milliseconds(300)}),
      kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(20));
}

// A program that writes without pause: only the start of its output is kept, and its time
// limit still ends it.
TEST(ExternalRun, AFloodOfOutputIsKeptToItsStart) {
  std::string out;
  EXPECT_EQ(run_and_capture({"sh", "-c", "yes 'lp: error' | head -c 100000000; exit 3"}, out, {},
                            RunLimits{{}, {}, 4096}),
            3);
  EXPECT_EQ(out.size(), 4096u);
  EXPECT_EQ(out.rfind("lp: error\nlp: error\n", 0), 0u);
  out.clear();
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(run_and_capture({"yes"}, out, {}, RunLimits{{}, std::chrono::milliseconds(300), 100}),
            kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(20));
  std::string start;
  while (start.size() < 100) start += "y\n";
  EXPECT_EQ(out, start);
}

}  // namespace
}  // namespace vemmo
