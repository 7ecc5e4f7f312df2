// The main window: modes, menus, environment, cell snapping, closing and the fatal error.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/info_dialog.h"
#include "tests/support/editor_fixture.h"

namespace vemmo::testing {
namespace {

// A minimal document object of type "line", so tests can register objects without drawing
// anything.
struct Thing : DocObject {
  Thing() : DocObject("line") {}
};

class MainWindowTest : public EditorTest {
 protected:
  // Reads one option of the menu bar's entry i; entry 3 is the mode entry.
  std::string menubar_entry(int i, const char* option) {
    return tk().str({Editor::menu_bar, "entrycget", i, option});
  }
};

TEST_F(MainWindowTest, StartsWithTitleMenusAndStandardMode) {
  start();
  EXPECT_EQ(tk().str({"wm", "title", "."}), "相続関係図");
  EXPECT_EQ(menubar_entry(0, "-label"), "F)ファイル");
  EXPECT_EQ(menubar_entry(1, "-label"), "E)編集");
  EXPECT_EQ(menubar_entry(2, "-label"), "V)表示 100%");
  EXPECT_EQ(menubar_entry(3, "-label"), "M)標準モード");
  EXPECT_EQ(menubar_entry(4, "-label"), "H)ヘルプ");
  EXPECT_EQ(ed().mode(), "Nor");
  EXPECT_EQ(tk().str({Editor::file_menu, "entrycget", "end", "-label"}), "終了");
  EXPECT_EQ(tk().str({Editor::mode_menu, "entrycget", 7, "-label"}), "削除モード");
}

TEST_F(MainWindowTest, EachModeSetsItsLabelAndColours) {
  start();
  struct Case {
    const char* value;
    const char* label;
    const char* fg;
    const char* bg;
  };
  // An unknown mode value falls back to the standard mode's label, with empty colours as for
  // "Nor".
  const Case cases[] = {
      {"Box", "M)Box追加", "black", "yellow"},
      {"Lin", "M)Line追加", "white", "blue"},
      {"Tex", "M)Memo追加", "white", "green"},
      {"Del", "M)削除モード", "red", "white"},
      {"RcIns", "M)行列挿入モード", "blue", "yellow"},
      {"RcRmv", "M)行列削除モード", "red", "yellow"},
      {"Nor", "M)標準モード", "", ""},
      {"???", "M)標準モード", "", ""},
  };
  for (const auto& c : cases) {
    ed().set_mode(c.value);
    EXPECT_EQ(ed().label_str, c.label) << c.value;
    // The stored label and the menu bar entry must agree for each mode.
    EXPECT_EQ(menubar_entry(3, "-label"), c.label) << c.value;
    EXPECT_EQ(menubar_entry(3, "-foreground"), c.fg) << c.value;
    EXPECT_EQ(menubar_entry(3, "-background"), c.bg) << c.value;
  }
}

TEST_F(MainWindowTest, ModeMenuEntriesWriteTheMode) {
  // The row and column modes are offered once their commands exist.
  start(linux_chkres(), [](Editor& e) {
    for (const char* name : {"onercins_row", "onercrmv_row"})
      if (!e.ops[name].action) e.ops[name] = [] {};
  });
  tk().call({Editor::mode_menu, "invoke", 1});
  EXPECT_EQ(ed().mode(), "Box");
  // Entry 1 of the ".rc" submenu selects row/column delete mode.
  tk().call({std::string(Editor::mode_menu) + ".rc", "invoke", 1});
  EXPECT_EQ(ed().mode(), "RcRmv");
  EXPECT_EQ(ed().label_str, "M)行列削除モード");
}

TEST_F(MainWindowTest, ModesKeepExactlyOnePressHandler) {
  std::vector<std::pair<double, double>> boxes;
  start(linux_chkres(), [&](Editor& e) {
    e.mode_press["Box"] = [&](double x, double y) { boxes.emplace_back(x, y); };
    e.mode_press["Tex"] = [](double, double) {};
  });
  // Another canvas-wide handler must survive mode changes.
  int other = 0;
  // This handler is separate from the mode's handler and must survive every mode change.
  ed().canvas_press.add([&](double, double) { ++other; });

  ed().set_mode("Box");
  // Setting the same mode twice still leaves two handlers, showing the mode handler is replaced
  // rather than added.
  ed().set_mode("Box");
  EXPECT_EQ(ed().canvas_press.size(), 2u);
  click(100, 100);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_pair(100.0, 100.0));

  ed().set_mode("Del");
  // "Del" has no mode_press entry here, so mode_func_id is 0 and only the other handler is left.
  EXPECT_EQ(ed().mode_func_id, 0);
  EXPECT_EQ(ed().canvas_press.size(), 1u);
  click(100, 100);
  EXPECT_EQ(boxes.size(), 1u);
  // The other handler saw both clicks, while the Box handler saw only the first.
  EXPECT_EQ(other, 2);

  ed().set_mode("Tex");
  // "Tex" gets a handler id even though its handler does nothing.
  EXPECT_NE(ed().mode_func_id, 0);
  ed().set_mode("Nor");
  EXPECT_EQ(ed().canvas_press.size(), 1u);
}

TEST_F(MainWindowTest, PressesUseSheetCoordinatesWhenScrolled) {
  std::vector<std::pair<double, double>> presses;
  start(linux_chkres(),
        [&](Editor& e) {
          e.mode_press["Box"] = [&](double x, double y) { presses.emplace_back(x, y); };
        });
  ed().set_mode("Box");
  tk().call({Editor::canvas_path, "yview", "moveto", 0.25});
  update();
  double top = canvas().canvasy(0);
  ASSERT_GT(top, 0);
  event(Editor::canvas_path, "<ButtonPress-1>", {"-x", 10, "-y", 20});
  ASSERT_EQ(presses.size(), 1u);
  // The handler gets the window y of 20 plus the scrolled top, i.e. sheet coordinates rather than
  // window coordinates.
  EXPECT_EQ(presses[0].second, top + 20);
}

TEST_F(MainWindowTest, VemmoZahyoCountsBoxesAndLinesButNotMemosOrGrid) {
  start();
  // Free cells, grid lines alone do not occupy.
  EXPECT_EQ(ed().vemmo_zahyo(100, 100), (Cell{50, 50, 130, 200}));
  // x = 131 lies past this cell's right edge of 130 and before the next cell's left edge of 190,
  // so no cell is returned.
  EXPECT_EQ(ed().vemmo_zahyo(131, 100), std::nullopt);

  // A memo text in cell (0,0) does not occupy it, even with objects registered.
  canvas().create_text(90, 120, {"-text", "メモ", "-tags", tk::Obj{"vemmo", "memo", "5memo"}});
  auto thing = std::make_shared<Thing>();
  // A registered object alone does not occupy a cell; only registered line or box items do.
  ed().doc.registry.append(thing, 0, 5);
  EXPECT_EQ(ed().vemmo_zahyo(100, 100), (Cell{50, 50, 130, 200}));

  // A registered line crossing cell (1,0) occupies it.
  long line = canvas().create_line({230, 40, 230, 300}, {"-tags", tk::Obj{"vemmo", "line"}});
  auto l = std::make_shared<Thing>();
  // Registered with the line's own canvas id, so the line counts as occupying.
  ed().doc.registry.append(l, line, 6);
  EXPECT_EQ(ed().vemmo_zahyo(200, 100), std::nullopt);
  // The same item unregistered is just a drawing.
  ed().doc.registry.remove(6);
  EXPECT_EQ(ed().vemmo_zahyo(200, 100), (Cell{190, 50, 270, 200}));
}

class EnvironmentTest : public MainWindowTest {
 protected:
  std::string make_tool_dir(const std::vector<std::string>& tools) {
    // The process id keeps the directory apart from other test processes; any left from an earlier
    // run is removed first.
    std::string dir = ::testing::TempDir() + "vemmo_path_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& t : tools) {
      std::string f = dir + "/" + t;
      // Each tool is a shell script that just exits 0, with owner permissions so it counts as
      // executable on the PATH.
      std::ofstream(f) << "#!/bin/sh\nexit 0\n";
      std::filesystem::permissions(f, std::filesystem::perms::owner_all);
    }
    return dir;
  }
  // Reads the environment dialog's rows, then presses OK.
  std::vector<std::pair<std::string, std::string>> env_rows() {
    std::vector<std::pair<std::string, std::string>> rows;
    answer_next_dialog([&](const std::string& top) {
      EXPECT_EQ(tk().str({"wm", "title", top}), "実行環境の表示");
      for (int r = 0; r < 8; ++r) {
        // Row r's label and value are ".body.l<r>_0" and ".body.l<r>_1".
        std::string base = top + ".body.l" + std::to_string(r) + "_";
        rows.emplace_back(tk().str({base + "0", "cget", "-text"}),
                          tk().str({base + "1", "cget", "-text"}));
      }
      // Pressing OK lets showenv return.
      tk().call({top + ".box.ok", "invoke"});
    });
    ed().showenv();
    return rows;
  }
};

TEST_F(EnvironmentTest, ToolsOnThePathEnableTheExports) {
  struct Case {
    std::string os;
    std::vector<std::string> tools;
    bool pdf, ps;
    const char *ink, *xte, *poster, *lpr;
  };
  const Case cases[] = {
      {"Linux",
       {},
       false,
       false,
       "未インストール",
       "未インストール",
       "未インストール",
       "未インストール"},
      {"Linux",
       {"inkscape", "poster", "xte"},
       true,
       true,
       "インストール済み",
       "インストール済み",
       "インストール済み",
       "未インストール"},
      {"Linux",
       {"inkscape"},
       true,
       false,
       "インストール済み",
       "未インストール",
       "未インストール",
       "未インストール"},
      {"Windows", {"inkscape", "poster"}, true, false, "インストール済み", "ー", "ー", "ー"},
      {"Darwin", {}, false, false, "未インストール", "ー", "ー", "ー"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os + " with " + std::to_string(c.tools.size()) + " tools");
    std::ostringstream console;
    // The check reads the PATH of the process, as at start-up.
    std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", make_tool_dir(c.tools).c_str(), 1);
    PlatformProbe probe = probe_platform();
    setenv("PATH", saved_path.c_str(), 1);
    // Set after probing, so the tool lookup itself is the same for every case.
    probe.os = c.os;  // the system name as another platform would report it
    Chkres chk = start_check(probe, console);
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(chk.run, true);
    EXPECT_EQ(Editor::pdf_enabled(chk), c.pdf);
    EXPECT_EQ(Editor::psout_enabled(chk), c.ps);

    // Restarts the fixture so the editor starts with this case's check result.
    TearDown();
    SetUp();
    // The entries exist once their operations do; here they stand in for the outputs.
    start(chk, [](Editor& e) {
      for (const char* name : {"pdfout", "inkscape", "psout"}) e.ops[name] = [] {};
    });
    auto state = [&](const char* label) {
      return tk().str({Editor::file_menu, "entrycget", label, "-state"});
    };
    // Per the cases, PDF and Inkscape follow Inkscape being found; split PS on Linux needs
    // inkscape, poster and xte together, and is off on Windows even with inkscape and poster.
    EXPECT_EQ(state("PDF出力"), c.pdf ? "normal" : "disabled");
    EXPECT_EQ(state("Inkscapeで開く"), c.pdf ? "normal" : "disabled");
    EXPECT_EQ(state("分割印刷用PS出力"), c.ps ? "normal" : "disabled");

    auto rows = env_rows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], std::make_pair(std::string("os"), c.os));
    EXPECT_EQ(rows[1],
              std::make_pair(std::string("Tcl/Tk"), std::to_string(probe.version[0]) + "." +
                                                        std::to_string(probe.version[1]) + "." +
                                                        std::to_string(probe.version[2])));
    // Rows 2 and 3 show as installed whatever is on the PATH.
    EXPECT_EQ(rows[2].second, "インストール済み");
    EXPECT_EQ(rows[3].second, "インストール済み");
    EXPECT_EQ(rows[4], std::make_pair(std::string("Inkscape"), std::string(c.ink)));
    EXPECT_EQ(rows[5], std::make_pair(std::string("xte"), std::string(c.xte)));
    EXPECT_EQ(rows[6], std::make_pair(std::string("poster"), std::string(c.poster)));
    // lpr is never in the tool directory, so on Linux it shows as not installed; on other systems
    // xte, poster and lpr show "ー".
    EXPECT_EQ(rows[7], std::make_pair(std::string("lpr"), std::string(c.lpr)));
  }
}

TEST_F(EnvironmentTest, OldRuntimeStopsTheCheck) {
  std::ostringstream console;
  // With runtime version 8.5.19 the check sets ver3 false, leaves run and inkscape unset, and
  // writes to the console.
  Chkres chk = start_check(PlatformProbe{"Linux", "", {8, 5, 19}}, console);
  EXPECT_EQ(chk.ver3, false);
  EXPECT_FALSE(chk.run.has_value());
  EXPECT_FALSE(chk.inkscape.has_value());
  EXPECT_NE(console.str(), "");
}

TEST_F(EnvironmentTest, VersionDialogShowsNameVersionAndLicenceOnly) {
  start();
  std::vector<std::vector<std::string>> rows;
  answer_next_dialog([&](const std::string& top) {
    EXPECT_EQ(tk().str({"wm", "title", top}), "バージョン表示");
    // Reads rows until a row's label widget does not exist, so the test counts the rows rather
    // than assuming a number.
    for (int r = 0; tk().integer({"winfo", "exists", top + ".body.l" + std::to_string(r) + "_0"});
         ++r) {
      const std::string row = top + ".body.l" + std::to_string(r);
      rows.push_back(
          {tk().str({row + "_0", "cget", "-text"}), tk().str({row + "_1", "cget", "-text"})});
    }
    // Return presses the single OK button.
    force_focus(top);
    event(top, "<Return>");
  });
  ed().verinfo();
  // No address that leads nowhere: the name and version, and the licence as it stands.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"バージョン", "vemmo_svg  0.7.02.10"},
                      {"ライセンス", "未指定（配布条件の定めはありません）"}}));
}

TEST_F(EnvironmentTest, InfoDialogWithoutRowsShowsNothing) {
  start();
  // With no rows, the dialog shows nothing and takes no grab.
  Showinfo_withClumns_dialog::show(tk(), ".", "空", {});
  EXPECT_EQ(tk().str({"grab", "current"}), "");
}

class CloseTest : public MainWindowTest {
 protected:
  int backups = 0;
  int saves = 0;
  bool save_result = false;
  bool backup_result = true;
  // The hooks count calls and report the results the test sets, in place of real saving and
  // backup.
  void start_with_hooks() {
    start(linux_chkres(), [this](Editor& e) {
      e.events.backup_requested.set([this](bool& written) {
        ++backups;
        written = backup_result;
      });
      e.events.save_requested.set([this](bool& saved) {
        ++saves;
        saved = save_result;
      });
    });
  }
  bool window_exists() {
    try {
      return tk().integer({"winfo", "exists", "."}) != 0;
    } catch (const tk::TclError&) {
      return false;  // destroying the main window removes the toolkit's commands
    }
  }
  void add_object() { ed().doc.registry.append(std::make_shared<Thing>(), 0, 1); }
};

TEST_F(CloseTest, UnmodifiedOrEmptyClosesWithoutQuestion) {
  start_with_hooks();
  // Modified but with nothing registered, closing asks nothing and writes no backup.
  ed().set_modified();  // modified but empty
  ed().to_destroy();
  EXPECT_FALSE(window_exists());
  EXPECT_TRUE(message_boxes.empty());
  EXPECT_EQ(backups, 0);
}

TEST_F(CloseTest, AnswersToTheSaveQuestion) {
  struct Case {
    const char* button;
    bool save_ok;
    bool closed;
    int saves, backups;
  };
  // Cancel keeps the window; "no" backs up and closes; "yes" saves, and backs up too only when
  // saving fails.
  const Case cases[] = {
      {"cancel", false, false, 0, 0},
      {"no", false, true, 0, 1},
      {"yes", true, true, 1, 0},
      {"yes", false, true, 1, 1},  // the file choice was cancelled: back up, then close
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.save_ok ? " saved" : ""));
    // Each case starts with a fresh fixture and cleared counters so nothing carries over.
    TearDown();
    SetUp();
    message_boxes.clear();
    saves = backups = 0;
    save_result = c.save_ok;
    start_with_hooks();
    add_object();
    ed().set_modified();
    answer_message_box(c.button);
    ed().to_destroy();
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].title, "保存確認");
    EXPECT_EQ(message_boxes[0].message, "変更内容を保存しますか？");
    EXPECT_EQ(window_exists(), !c.closed);
    EXPECT_EQ(saves, c.saves);
    EXPECT_EQ(backups, c.backups);
  }
}

TEST_F(CloseTest, TheSaveQuestionsButtonsSpeakJapanese) {
  start_with_hooks();
  add_object();
  ed().set_modified();
  std::vector<std::string> labels;
  answer_next_dialog([&](const std::string& top) {
    for (const char* b : {".yes", ".no", ".cancel"})
      labels.push_back(tk().str({top + b, "cget", "-text"}));
    // Cancel keeps the window open, which the last check confirms.
    tk().call({top + ".cancel", "invoke"});
  });
  ed().to_destroy();
  EXPECT_EQ(labels, (std::vector<std::string>{"はい(Y)", "いいえ(N)", "キャンセル(C)"}));
  EXPECT_TRUE(window_exists());
}

TEST_F(CloseTest, MissingRegistryEntryIsFatal) {
  bool fatal_hook = false;
  start(linux_chkres(), [&](Editor& e) { e.events.fatal_error.set([&] { fatal_hook = true; }); });
  bool went_on = false;
  // Index 42 is not registered; the fatal path stops the callback before went_on is set, shows the
  // message, runs the hook and destroys the main window.
  std::string c = tk().command([&](const tk::CallArgs&) {
    ed().doc.registry.vemmo_insta(42);
    went_on = true;
  });
  answer_message_box("ok");
  tk().call({c});
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(fatal_hook);
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "致命的エラー");
  EXPECT_EQ(message_boxes[0].message, "相続リストに該当なし！");
  EXPECT_FALSE(window_exists());
}

TEST_F(MainWindowTest, WheelScrollsByWholeSteps) {
  Chkres win = linux_chkres();
  // The Windows system name selects the <MouseWheel> binding in place of buttons 4 and 5.
  win.os = "Windows";
  start(win);
  auto top = [&] { return canvas().canvasy(0); };
  // Partial deltas of 60 and, later, -119 move nothing, while 240 scrolls down.
  event(Editor::canvas_path, "<MouseWheel>", {"-delta", 60});
  update();
  EXPECT_EQ(top(), 0);
  event(Editor::canvas_path, "<MouseWheel>", {"-delta", 240});
  update();
  double two_units = top();
  EXPECT_GT(two_units, 0);
  event(Editor::canvas_path, "<MouseWheel>", {"-delta", -119});
  update();
  EXPECT_EQ(top(), two_units);
}

TEST_F(MainWindowTest, LinuxButtonsFourAndFiveScroll) {
  start();
  // Button-5 scrolls down, Button-4 scrolls back up, and Shift-Button-5 scrolls sideways.
  event(Editor::canvas_path, "<Button-5>");
  update();
  EXPECT_GT(canvas().canvasy(0), 0);
  event(Editor::canvas_path, "<Button-4>");
  update();
  EXPECT_EQ(canvas().canvasy(0), 0);
  event(Editor::canvas_path, "<Shift-Button-5>");
  update();
  EXPECT_GT(canvas().canvasx(0), 0);
}

TEST_F(MainWindowTest, TextReachesTkUnchanged) {
  start();
  // Words are never parsed as script: braces, dollars, brackets, NUL and non-BMP characters.
  for (std::string s : {std::string("{a b} $x [exit] \\"), std::string("𠮷野家"),
                        std::string("a\0b", 3), std::string("")}) {
    long id = canvas().create_text(10, 10, {"-text", s});
    EXPECT_EQ(canvas().itemcget(id, "-text"), s);
  }
  // An unknown command comes back as a thrown TclError.
  EXPECT_THROW(tk().call({"no_such_command_here"}), tk::TclError);
}

}  // namespace
}  // namespace vemmo::testing
