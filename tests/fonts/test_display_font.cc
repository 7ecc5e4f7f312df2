// The display font: start-up decision, family names, the chooser and the Edit menu's change.
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <thread>

#include "files/doc_commands.h"
#include "fonts/display_font.h"
#include "fonts/font_families.h"
#include "fonts/select_font.h"
#include "objects/box_ui.h"
#include "objects/memo_ui.h"
#include "tests/fonts/font_config.h"
#include "tests/objects/dialog_testing.h"
#include "tests/support/message_boxes.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/test_files.h"
#include "text/tategaki.h"

namespace vemmo::testing {
namespace {

using Seen = BoxAnswers::Seen;

// The entry of a font list that names the family (under whichever of its names), or -1.
long index_of_family(const std::vector<std::string>& list, const std::string& family) {
  // family_names yields every name the family goes by, and an entry matches when it equals any of
  // them, so a list made under the C locale and one made under a Japanese locale both find the
  // same family.
  auto names = family_names(family);
  for (size_t i = 0; i < list.size(); ++i)
    if (std::find(names.begin(), names.end(), list[i]) != names.end()) return long(i);
  // No entry matched, which includes an empty list; callers test for i >= 0 before they index the
  // list.
  return -1;
}

// Reads the label of the font menu's first entry, which the tests expect to read 「family」を変更する for
// the display font in force.
std::string menu_label(tk::Interp& tk) {
  return tk.str({Editor::font_menu, "entrycget", 0, "-label"});
}

// ---- the start-up decision, under font configurations that hold only chosen families ----

enum class Chooser { none, pick, cancel };
// One start-up scenario; its name also names the test instance through the generator passed to
// INSTANTIATE_TEST_SUITE_P.
struct StartCase {
  const char* name;
  std::vector<std::string> families;    // the installed families during the start
  std::optional<std::string> settings;  // ./vemmo_init.dic; nothing: no file
  Chooser chooser;
  // An empty expected value is resolved in the test to the entry picked in the chooser, whose
  // spelling depends on the locale.
  std::string expected;        // the display font; "" for the family picked
  std::vector<Seen> messages;  // "@" stands for the family picked
};

// A settings file naming IPAゴシック, which the Registered cases install next to IPAMincho.
const std::string kGothicFile = vemmodic_dumps({{"subfontname", "IPAゴシック"}});
// A settings file naming a family that no configuration holds, so the start falls back to IPA明朝.
const std::string kMissingFile = vemmodic_dumps({{"subfontname", "存在しない書体"}});
// The box expected when a settings file exists but does not load as settings.
const Seen kLoadError{"ロードエラー", "vemmo_init.dicからロードできません"};

// The default IPA明朝 is taken when nothing usable is registered; the chooser opens only in the two
// cases that install IPAGothic alone, so the default is missing; cancelling there keeps IPA明朝 all
// the same.
const StartCase kStartCases[] = {
    {"RegisteredAndInstalled",
     {"IPAMincho", "IPAGothic"},
     kGothicFile,
     Chooser::none,
     "IPAゴシック",
     {}},
    {"RegisteredButMissing",
     {"IPAMincho", "IPAGothic"},
     kMissingFile,
     Chooser::none,
     "IPA明朝",
     {}},
    {"NoSettingsFile", {"IPAMincho"}, std::nullopt, Chooser::none, "IPA明朝", {}},
    // A file far larger than the editor writes is not read at all, as if absent.
    {"FarLargerThanAnySettings",
     {"IPAMincho", "IPAGothic"},
     vemmodic_dumps({{"subfontname", "IPAゴシック"}, {"padding", std::string(20'000, 'x')}}),
     Chooser::none,
     "IPA明朝",
     {}},
    {"EmptyFile", {"IPAMincho"}, std::string(), Chooser::none, "IPA明朝", {kLoadError}},
    {"ListInsteadOfDictionary",
     {"IPAMincho"},
     std::string("\x80\x02]q\x00.", 6),
     Chooser::none,
     "IPA明朝",
     {kLoadError}},
    {"DefaultMissingAndPicked",
     {"IPAGothic"},
     std::nullopt,
     Chooser::pick,
     "",
     {{"初期フォント", "@を初期フォントとして登録しますか？"},
      {"初期フォント", "@を初期フォントとして登録しました"},
      {"表示フォント", "@が表示フォントに選択されました"}}},
    {"DefaultMissingAndCancelled", {"IPAGothic"}, std::nullopt, Chooser::cancel, "IPA明朝", {}},
};

class StartupFontTest : public EditorTest, public ::testing::WithParamInterface<StartCase> {
 protected:
  // FontConfig comes before EditorTest::SetUp so the toolkit started with the editor sees only the
  // case's families, and InTempDir makes ./vemmo_init.dic resolve inside a fresh folder.
  void SetUp() override {
    fonts_ = std::make_unique<FontConfig>(GetParam().families);
    cwd_ = std::make_unique<InTempDir>();
    EditorTest::SetUp();
  }
  // Undone in reverse order: the editor goes first, then the old working folder returns, then
  // FONTCONFIG_FILE is restored and fontconfig reinitialised.
  void TearDown() override {
    EditorTest::TearDown();
    cwd_.reset();
    fonts_.reset();
  }
  std::unique_ptr<FontConfig> fonts_;
  std::unique_ptr<InTempDir> cwd_;
};

TEST_P(StartupFontTest, SettlesTheDisplayFont) {
  const StartCase& c = GetParam();
  // Written before start(), because the start reads the file; a case whose settings is empty
  // optional leaves no file at all.
  if (c.settings) write_all(cwd_->file("vemmo_init.dic"), *c.settings);
  std::string picked;
  // The handler is registered before start(), since the chooser opens during the start itself.
  if (c.chooser != Chooser::none) {
    answer_next_dialog([&](const std::string& top) {
      EXPECT_EQ(tk().str({"wm", "title", top}), "フォント名選択ダイアログ");
      auto listed =
          tk().to_strings(tk().call({top + FontSelect_dialog::list_box, "get", 0, "end"}));
      // Finding no IPAMincho entry proves the restricted configuration is in force; every case
      // that opens the chooser installs only IPAGothic.
      EXPECT_EQ(index_of_family(listed, "IPAMincho"), -1) << "the test fonts are in force";
      long i = index_of_family(listed, "IPAGothic");
      EXPECT_GE(i, 0);
      // If IPAGothic is not listed, the dialog is cancelled so the start can still finish and the
      // failure is reported by the expectations above.
      if (c.chooser == Chooser::pick && i >= 0) {
        picked = listed[i];
        tk().call({top + FontSelect_dialog::list_box, "selection", "set", i});
        tk().call({top + FontSelect_dialog::ok_button, "invoke"});
      } else {
        tk().call({top + FontSelect_dialog::cancel_button, "invoke"});
      }
    });
  }
  // The answers cover the longest sequence, the picked case: yes to registering, then ok to each
  // of the two notices.
  BoxAnswers boxes(tk(), {"yes", "ok", "ok"});
  start();
  update();

  // In DefaultMissingAndPicked expected is empty, so family becomes the listed IPAGothic entry,
  // for instance IPAGothic or IPAゴシック depending on the locale's name.
  const std::string family = c.expected.empty() ? picked : c.expected;
  // Empty only when the pick case found no IPAGothic entry; the cancel case expects IPA明朝.
  ASSERT_FALSE(family.empty());
  EXPECT_EQ(ed().doc.tatefont, family);
  EXPECT_EQ(menu_label(tk()), "「" + family + "」を変更する");
  // The display font entry of the Edit menu must be a cascade, whichever font was settled.
  EXPECT_EQ(tk().str({Editor::edit_menu, "type", "表示フォント"}), "cascade");
  std::vector<Seen> expected;
  for (auto m : c.messages) {
    // Only the first '@' is replaced, e.g. "@が表示フォントに選択されました" with IPAGothic picked becomes
    // "IPAGothicが表示フォントに選択されました".
    if (auto at = m.message.find('@'); at != std::string::npos) m.message.replace(at, 1, picked);
    expected.push_back(m);
  }
  EXPECT_EQ(boxes.seen, expected);

  const std::string dic = cwd_->file("vemmo_init.dic");
  if (c.chooser == Chooser::pick) {
    // Besides matching vemmodic_dumps byte for byte, the file is loaded with Python's pickle,
    // which must see a dictionary whose only key is subfontname; anything else prints '?'.
    EXPECT_EQ(read_all(dic), vemmodic_dumps({{"subfontname", picked}}));
    TempDir out;
    auto r = run({"python3", "-c",
                  "import pickle,sys; d=pickle.load(open(sys.argv[1],'rb')); "
                  "sys.stdout.write(d['subfontname'] if list(d)==['subfontname'] else '?')",
                  dic},
                 out);
    // A nonzero status means Python failed to load the file; its error text is shown.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, picked);
  } else if (c.settings) {
    // A file that did not load, was too large or named a missing family is left exactly as
    // written.
    EXPECT_EQ(read_all(dic), *c.settings) << "the start never rewrites the file";
  } else {
    // With no file before and nothing picked, the start creates none.
    EXPECT_FALSE(std::filesystem::exists(dic));
  }
}

// gtest names each instance after the case's name, so names must be unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StartupFontTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- family names under two locales ----

// Runs in a child process under the locale given by its parent; skipped in a plain run.
TEST(FontNamesChild, BothNamesCountAsInstalled) {
  // The parent sets this to the spelling the toolkit should list IPA明朝 under in the child's
  // locale; its absence means a plain run.
  const char* listed = getenv("VEMMO_FONT_CHILD_LISTED");
  if (listed == nullptr) GTEST_SKIP() << "run by FontNames.UnderCAndJapaneseLocales";
  auto tk = tk::Interp::create("vemmo_child");
  // The list comes from the toolkit under the locale this process inherited.
  auto list = get_font_list(*tk);
  // The toolkit lists the family under the locale's name only.
  EXPECT_NE(std::find(list.begin(), list.end(), listed), list.end());
  // Every spelling of both families counts as installed, checked once with the function building
  // its own list and once with the list passed in.
  for (const char* name : {"IPA明朝", "IPAMincho", "IPA Mincho", "IPAゴシック", "IPAGothic"}) {
    EXPECT_TRUE(is_font_insystem(*tk, name)) << name;
    EXPECT_TRUE(is_font_insystem(*tk, name, list)) << name;
  }
  // A missing family and an empty name are rejected.
  EXPECT_FALSE(is_font_insystem(*tk, "存在しない書体"));
  EXPECT_FALSE(is_font_insystem(*tk, ""));
  // With a passed list lacking the family the answer is false, though IPA明朝 is installed, so the
  // passed list is what gets consulted.
  EXPECT_FALSE(is_font_insystem(*tk, "IPA明朝", std::vector<std::string>{"DejaVu Sans"}));
  tk->call({"destroy", "."});
}

TEST(FontNames, UnderCAndJapaneseLocales) {
  // The test binary reruns itself, filtered to the child test, once per locale.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  // These variables can override LANG, so all but LANG are unset for the children; their values
  // are saved and put back at the end.
  const char* saved_names[] = {"LANG", "LC_ALL", "LC_CTYPE", "FC_LANG", "LANGUAGE"};
  std::vector<std::optional<std::string>> saved;
  for (const char* n : saved_names) {
    const char* v = getenv(n);
    saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    if (std::string(n) != "LANG") unsetenv(n);
  }
  // Under C.UTF-8 the child must see the Latin spelling listed, under ja_JP.UTF-8 the Japanese
  // one.
  for (const auto& [lang, listed] :
       {std::pair{"C.UTF-8", "IPAMincho"}, std::pair{"ja_JP.UTF-8", "IPA明朝"}}) {
    SCOPED_TRACE(lang);
    setenv("LANG", lang, 1);
    setenv("VEMMO_FONT_CHILD_LISTED", listed, 1);
    TempDir out;
    // Each child inherits LANG and the expected spelling through the environment set just above.
    auto r = run({self, "--gtest_filter=FontNamesChild.*"}, out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Requiring one passed test rules out a child that exited with status 0 after skipping because
    // the variable never reached it.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
  }
  unsetenv("VEMMO_FONT_CHILD_LISTED");
  // Each saved variable is restored, and any that was unset before is unset again.
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i])
      setenv(saved_names[i], saved[i]->c_str(), 1);
    else
      unsetenv(saved_names[i]);
  }
}

// Family registers need characters outside the IPA fonts, 𠮷 among them.
TEST(FontNames, AnInstalledFontCoversTheRareCharacter) {
  // Asks fontconfig for installed fonts whose character set holds U+20BB7 (𠮷), fetching only
  // family names.
  FcPattern* p = FcPatternCreate();
  FcCharSet* cs = FcCharSetCreate();
  FcCharSetAddChar(cs, 0x20BB7);
  FcPatternAddCharSet(p, FC_CHARSET, cs);
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fs = FcFontList(nullptr, p, os);
  std::vector<std::string> families;
  // FcFontList may return null, in which case the loop never runs and the family list stays empty.
  for (int i = 0; fs && i < fs->nfont; ++i) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &f) == FcResultMatch)
      families.emplace_back(reinterpret_cast<const char*>(f));
  }
  if (fs) FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcCharSetDestroy(cs);
  FcPatternDestroy(p);
  EXPECT_FALSE(families.empty()) << "no installed font has U+20BB7; install fonts-ipamj-mincho";
}

// ---- the Edit menu's change ----

class DisplayFontTest : public DialogTest {
 protected:
  // The fresh working folder is entered before the editor starts, so any vemmo_init.dic read or
  // written lands there.
  void SetUp() override {
    cwd_ = std::make_unique<InTempDir>();
    DialogTest::SetUp();
  }
  void TearDown() override {
    DialogTest::TearDown();
    cwd_.reset();
  }

  // Builds a memo the way the editor does: vertical columns from memotatenaka, size and style from
  // the document's display font, a new absid, then shown, bound and appended to the registry.
  std::shared_ptr<MemoText> place_memo(double x, double y, const std::string& text) {
    auto m = std::make_shared<MemoText>();
    m->coords = {x, y};
    m->memo = text;
    m->tatememo = Columns{true, memotatenaka(text)};
    m->empty = false;
    m->set_font_size_style(ed().doc.tatefont);
    m->absid = ed().doc.registry.getabsid();
    ed().feature<Memos>()->memo_show(*m);
    ed().feature<Memos>()->set_tag_bind(*m);
    ed().doc.registry.append(m, 0, m->absid);
    return m;
  }
  // The tags passed are Tk canvas tag expressions, so "12atrb&&name" finds items carrying both the
  // 12atrb and the name tags.
  std::vector<std::string> fonts_of(const std::string& tag) {
    std::vector<std::string> out;
    for (long id : ed().canvas->find_withtag(tag))
      out.push_back(ed().canvas->itemcget(id, "-font"));
    return out;
  }
  // Drives the chooser: picks the entry of `family` (any of its names) unless it is empty.
  void choose(const std::string& family, std::string* picked) {
    // drive_dialog only registers the handler; the dialog opens later, when the test calls
    // changedispfont.
    drive_dialog("フォント名選択ダイアログ", [this, family, picked](const std::string& top) {
      std::string list = top + FontSelect_dialog::list_box;
      // The focus reaches the list once it is mapped, which may come just after the dialog.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      // Polls for up to two seconds, handling events between checks, before requiring the focus on
      // the list.
      while (tk().str({"focus", "-lastfor", top}) != list &&
             std::chrono::steady_clock::now() < deadline) {
        update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(tk().str({"focus", "-lastfor", top}), list);
      // The chooser opens with nothing selected, so OK alone selects nothing, the case
      // OkWithNothingSelectedChangesNothing relies on.
      EXPECT_TRUE(tk().to_longs(tk().call({list, "curselection"})).empty());
      if (!family.empty()) {
        auto listed = tk().to_strings(tk().call({list, "get", 0, "end"}));
        long i = index_of_family(listed, family);
        // A failure here returns from the handler before the OK button is invoked.
        ASSERT_GE(i, 0);
        *picked = listed[i];
        tk().call({list, "selection", "set", i});
      }
      tk().call({top + FontSelect_dialog::ok_button, "invoke"});
    });
  }
  std::unique_ptr<InTempDir> cwd_;
};

TEST_F(DisplayFontTest, ChangeRedrawsEveryBoxAndMemoAndOneUndoReturns) {
  start();
  auto b = place_box(cell_of(0, 0), std::array<std::string, 5>{"長男", "𠮷田", "", "", "住所"});
  auto m = place_memo(400, 300, "メモ");
  EXPECT_EQ(menu_label(tk()), "「IPA明朝」を変更する");

  std::string picked;
  BoxAnswers boxes(tk(), {"no"});
  choose("IPAGothic", &picked);
  // This opens the chooser that choose() drives; ops.at throws for an unknown operation name.
  ed().ops.at("changedispfont")();
  update();

  EXPECT_EQ(ed().doc.tatefont, picked);
  EXPECT_EQ(menu_label(tk()), "「" + picked + "」を変更する");
  for (const auto& f : fonts_of(std::to_string(b->absid) + "atrb&&name"))
    EXPECT_EQ(f, picked + " 12");
  for (const auto& f : fonts_of(std::to_string(b->absid) + "atrb&&addr"))
    EXPECT_EQ(f, picked + " 8");
  for (const auto& f : fonts_of(std::to_string(m->absid) + "memo")) EXPECT_EQ(f, picked + " 8");
  EXPECT_EQ(boxes.seen,
            (std::vector<Seen>{{"初期フォント", picked + "を初期フォントとして登録しますか？"}}));
  EXPECT_FALSE(std::filesystem::exists(cwd_->file("vemmo_init.dic")));
  ASSERT_EQ(ed().undolist.size(), 1u);
  // One record holds the font the change replaced, so one undo can restore it.
  EXPECT_EQ(ed().undolist.top(), (UndoRecord{"CHGDSPFONT", "ALL", Value("IPA明朝")}));
  EXPECT_TRUE(ed().is_modified());

  // The flag is cleared first, so the final check shows undo leaves it as it is rather than
  // setting it.
  ed().clear_modified();
  ed().ops.at("undo")();
  EXPECT_EQ(ed().doc.tatefont, "IPA明朝");
  EXPECT_EQ(menu_label(tk()), "「IPA明朝」を変更する");
  for (const auto& f : fonts_of(std::to_string(b->absid) + "atrb&&name"))
    EXPECT_EQ(f, "IPA明朝 12");
  for (const auto& f : fonts_of(std::to_string(m->absid) + "memo")) EXPECT_EQ(f, "IPA明朝 8");
  EXPECT_TRUE(ed().undolist.empty());
  // The undo consumed the only record.
  EXPECT_FALSE(ed().is_modified()) << "undo leaves the modified flag alone";
}

TEST_F(DisplayFontTest, OkWithNothingSelectedChangesNothing) {
  start();
  place_box(cell_of(0, 0), std::array<std::string, 5>{"長男", "太郎", "", "", ""});
  BoxAnswers boxes(tk(), {});
  std::string picked;
  // An empty family selects nothing before OK, and the change is then dropped with no box, undo
  // record or modified flag.
  choose("", &picked);
  ed().ops.at("changedispfont")();
  update();
  EXPECT_EQ(ed().doc.tatefont, "IPA明朝");
  EXPECT_TRUE(ed().undolist.empty());
  EXPECT_FALSE(ed().is_modified());
  EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(DisplayFontTest, RegisteringWritesTheSettingsFileOrSaysItCannot) {
  start();
  std::string picked;
  {
    BoxAnswers boxes(tk(), {"yes", "ok"});
    choose("IPAGothic", &picked);
    ed().ops.at("changedispfont")();
    update();
    EXPECT_EQ(boxes.seen,
              (std::vector<Seen>{{"初期フォント", picked + "を初期フォントとして登録しますか？"},
                                 {"初期フォント", picked + "を初期フォントとして登録しました"}}));
    EXPECT_EQ(read_all(cwd_->file("vemmo_init.dic")), vemmodic_dumps({{"subfontname", picked}}));
  }
  // A folder that cannot hold the file: the save error, then the message all the same.
  std::filesystem::remove(cwd_->file("vemmo_init.dic"));
  // A directory standing at the file's path makes writing it fail.
  std::filesystem::create_directory(cwd_->file("vemmo_init.dic"));
  BoxAnswers boxes(tk(), {"yes", "ok", "ok"});
  choose("IPAMincho", &picked);
  ed().ops.at("changedispfont")();
  update();
  EXPECT_EQ(boxes.seen,
            (std::vector<Seen>{{"初期フォント", picked + "を初期フォントとして登録しますか？"},
                               {"セーブエラー", "vemmo_init.dicへ書き出しできません"},
                               {"初期フォント", picked + "を初期フォントとして登録しました"}}));
  EXPECT_EQ(ed().doc.tatefont, picked) << "the font stays chosen for this run";
  // Each change leaves its own undo record, even when saving the registration failed.
  EXPECT_EQ(ed().undolist.size(), 2u);
}

// A working folder that cannot be written: the font registered from the menu goes to the
// per-user folder, and the next start reads it from there.
TEST_F(DisplayFontTest, AFolderThatCannotBeWrittenKeepsTheRegisteredFontPerUser) {
  namespace fs = std::filesystem;
  // XDG_CONFIG_HOME points at a temporary folder for this test; Env's destructor restores or
  // unsets it, including when an assertion ends the test early.
  TempDir config("vemmo_config");
  struct Env {
    std::optional<std::string> old;
    explicit Env(const std::string& value) {
      if (const char* v = getenv("XDG_CONFIG_HOME")) old = v;
      setenv("XDG_CONFIG_HOME", value.c_str(), 1);
    }
    ~Env() { old ? setenv("XDG_CONFIG_HOME", old->c_str(), 1) : unsetenv("XDG_CONFIG_HOME"); }
  } env(config.path().string());
  const fs::path cwd = fs::current_path();
  // Dropping every write bit stops the settings file being created in the working folder.
  fs::permissions(cwd, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(config.path(), fs::perms::all);  // the user's own folder takes new files
  // The per-user settings file lives under XDG_CONFIG_HOME in vemmo_svg.
  const std::string own = config / "vemmo_svg/vemmo_init.dic";

  std::string picked;
  {
    OrdinaryUser user;
    start();
    BoxAnswers boxes(tk(), {"yes", "ok"});
    choose("IPAGothic", &picked);
    ed().ops.at("changedispfont")();
    update();
    EXPECT_EQ(boxes.seen,
              (std::vector<Seen>{{"初期フォント", picked + "を初期フォントとして登録しますか？"},
                                 {"初期フォント", picked + "を初期フォントとして登録しました"}}));
  }
  EXPECT_EQ(read_all(own), vemmodic_dumps({{"subfontname", picked}}));
  EXPECT_FALSE(fs::exists(cwd_->file("vemmo_init.dic")));

  // A new interpreter and start stand for the next run of the editor.
  restart_interpreter();
  {
    OrdinaryUser user;
    BoxAnswers boxes(tk(), {});
    start();
    update();
    // The start reads the per-user file without any box, even though the working folder holds no
    // file.
    EXPECT_TRUE(boxes.seen.empty());
  }
  EXPECT_EQ(ed().doc.tatefont, picked);
  EXPECT_EQ(menu_label(tk()), "「" + picked + "」を変更する");
  // Owner write access comes back so the temporary folder can be removed.
  fs::permissions(cwd, fs::perms::owner_all);
}

// The working folder holds a settings file that can be read but not written: the font registered
// goes to the per-user file, and the next start takes it, not the older file it read first.
TEST_F(DisplayFontTest, AReadOnlyWorkingFolderFileGivesWayToTheFontRegisteredPerUser) {
  namespace fs = std::filesystem;
  TempDir config("vemmo_config");
  struct Env {
    std::optional<std::string> old;
    explicit Env(const std::string& value) {
      if (const char* v = getenv("XDG_CONFIG_HOME")) old = v;
      setenv("XDG_CONFIG_HOME", value.c_str(), 1);
    }
    ~Env() { old ? setenv("XDG_CONFIG_HOME", old->c_str(), 1) : unsetenv("XDG_CONFIG_HOME"); }
  } env(config.path().string());
  const fs::path cwd = fs::current_path();
  const std::string shared = cwd_->file("vemmo_init.dic");
  write_all(shared, kGothicFile);
  // Both the file and its folder become read-only, so the registered font cannot go to the working
  // folder.
  fs::permissions(shared, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(cwd, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(config.path(), fs::perms::all);
  const std::string own = config / "vemmo_svg/vemmo_init.dic";

  std::string picked;
  {
    OrdinaryUser user;
    start();
    // The first start reads the working folder's file, which still names IPAゴシック.
    EXPECT_EQ(ed().doc.tatefont, "IPAゴシック") << "read from the working folder";
    BoxAnswers boxes(tk(), {"yes", "ok"});
    choose("IPAMincho", &picked);
    ed().ops.at("changedispfont")();
    update();
    EXPECT_EQ(boxes.seen,
              (std::vector<Seen>{{"初期フォント", picked + "を初期フォントとして登録しますか？"},
                                 {"初期フォント", picked + "を初期フォントとして登録しました"}}));
  }
  EXPECT_EQ(read_all(own), vemmodic_dumps({{"subfontname", picked}}));
  // The read-only file keeps its old content.
  EXPECT_EQ(read_all(shared), kGothicFile);

  restart_interpreter();
  {
    OrdinaryUser user;
    BoxAnswers boxes(tk(), {});
    start();
    update();
    EXPECT_TRUE(boxes.seen.empty());
  }
  // On the next start the per-user file prevails over the working folder's file.
  EXPECT_EQ(ed().doc.tatefont, picked);
  fs::permissions(cwd, fs::perms::owner_all);
}

TEST_F(DisplayFontTest, TheSampleFollowsTheSelectionAndTheArrowKeys) {
  start();
  drive_dialog("フォント名選択ダイアログ", [this](const std::string& top) {
    std::string list = top + FontSelect_dialog::list_box;
    std::string sample = top + FontSelect_dialog::sample_canvas;
    // Polls for up to three seconds until the first item tagged sample has the font {family, 12};
    // on timeout it records a failure and still returns the items.
    auto wait_for_font = [&](const std::string& family) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      for (;;) {
        update();
        auto ids = tk().to_longs(tk().call({sample, "find", "withtag", "sample"}));
        if (!ids.empty() &&
            tk().to_strings(tk().call({sample, "itemcget", ids.front(), "-font"})) ==
                std::vector<std::string>{family, "12"})
          return ids;
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "the sample never showed " << family;
          return ids;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    };
    auto listed = tk().to_strings(tk().call({list, "get", 0, "end"}));
    ASSERT_GE(listed.size(), 2u);
    // Setting the selection by script must be enough for the sample to follow.
    tk().call({list, "selection", "set", 1});
    auto ids = wait_for_font(listed[1]);
    // The date column, then the two address layouts (half- and full-width).
    auto at = [&](long id) { return tk().to_doubles(tk().call({sample, "coords", id})); };
    auto text = [&](long id) { return tk().str({sample, "itemcget", id, "-text"}); };
    ASSERT_GE(ids.size(), 8u);
    const char* date[] = {"平", "成", "29", "年", "3", "月", "31", "日"};
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(text(ids[i]), date[i]);
      // The date goes down one column at x 33, 16 pixels apart: the third item, "29", sits at y
      // 42.
      EXPECT_EQ(at(ids[i]), (std::vector<double>{33, 10.0 + 16 * i}));
    }
    // The ninth item begins an address layout at (169, 13); the other layout must start with あ at
    // (103, 13), and the loop keeps whichever item sits there last.
    EXPECT_EQ(at(ids[8]), (std::vector<double>{169, 13}));
    EXPECT_EQ(text(ids[8]), "あ");
    bool full_width_column = false;
    for (long id : ids)
      if (at(id) == std::vector<double>{103, 13}) full_width_column = text(id) == "あ";
    EXPECT_TRUE(full_width_column);

    focus_on(list);
    // With the list focused and entry 1 active, Down must select entry 2 and redraw the sample in
    // that family.
    tk().call({list, "activate", 1});
    key("Down");
    EXPECT_EQ(tk().to_longs(tk().call({list, "curselection"})), (std::vector<long>{2}));
    wait_for_font(listed[2]);
    tk().call({top + FontSelect_dialog::cancel_button, "invoke"});
  });
  // Cancelling leaves the font as it was and records nothing to undo.
  ed().ops.at("changedispfont")();
  EXPECT_EQ(ed().doc.tatefont, "IPA明朝");
  EXPECT_TRUE(ed().undolist.empty());
}

TEST_F(DisplayFontTest, TheListAndItsScrollbarLineUp) {
  start();
  struct Box {
    long x, y, w, h;
  };
  Box list{}, bar{};
  drive_dialog("フォント名選択ダイアログ", [&](const std::string& top) {
    auto box = [&](const std::string& w) {
      return Box{tk().integer({"winfo", "rootx", w}), tk().integer({"winfo", "rooty", w}),
                 tk().integer({"winfo", "width", w}), tk().integer({"winfo", "height", w})};
    };
    // The scrollbar's path is not published by FontSelect_dialog, so it is spelled out here.
    const std::string l = top + FontSelect_dialog::list_box, s = top + ".body.scroll";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Waits up to two seconds for both widgets to be mapped, then one more update lets their
    // geometry settle.
    while (!(tk().integer({"winfo", "ismapped", l}) && tk().integer({"winfo", "ismapped", s})) &&
           std::chrono::steady_clock::now() < deadline) {
      update();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    update();
    list = box(l);
    bar = box(s);
    tk().call({top + FontSelect_dialog::cancel_button, "invoke"});
  });
  ed().ops.at("changedispfont")();
  // Side by side, top to top and bottom to bottom.
  EXPECT_EQ(list.x + list.w, bar.x);
  EXPECT_EQ(list.y, bar.y);
  EXPECT_EQ(list.h, bar.h);
  // Guards against both widgets sharing a collapsed height.
  EXPECT_GT(list.h, 100);
}

TEST_F(DisplayFontTest, OpenChecksTheDocumentsFamilyUnderAllItsNames) {
  start();
  place_box(cell_of(0, 0), std::array<std::string, 5>{"長男", "太郎", "", "", ""});
  // The family under its other name: what a document saved under another locale holds.
  std::string other;
  // Keeps a spelling of IPA明朝 other than the Japanese one, as a document saved under another
  // locale would store.
  for (const auto& n : family_names("IPA明朝"))
    if (n != "IPA明朝") other = n;
  ASSERT_FALSE(other.empty());
  struct Case {
    std::string stored;
    std::string answer;
    Seen seen;
    std::string after;
  };
  // Another spelling of an installed family is announced and taken; a missing family asks first,
  // and no keeps IPA明朝.
  const Case cases[] = {
      {other,
       "ok",
       {"表示フォントの変更", "表示用フォントを保存データの" + other + "に変更します。"},
       other},
      {"存在しない書体",
       "no",
       {"表示フォントの確認",
        "システムには存在しませんが、表示フォントを\n保存データの存在しない書体に変更しますか？"},
       "IPA明朝"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // The document is saved carrying the stored family, then set back to IPA明朝, so opening it has
    // a font to change from.
    ed().feature<DocFiles>()->set_font_name(c.stored);
    ASSERT_TRUE(ed().feature<DocFiles>()->saveto(cwd_->file("doc.vem")));
    ed().feature<DocFiles>()->set_font_name("IPA明朝");
    BoxAnswers boxes(tk(), {c.answer});
    ed().feature<DocFiles>()->open_file(cwd_->file("doc.vem"));
    update();
    EXPECT_EQ(boxes.seen, std::vector<Seen>{c.seen});
    EXPECT_EQ(ed().doc.tatefont, c.after);
    EXPECT_EQ(menu_label(tk()), "「" + c.after + "」を変更する");
  }
}

}  // namespace
}  // namespace vemmo::testing
