// Tests of New, Open, Save, Save As and backups on the running editor, with the real dialogs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <string>
#include <system_error>
#include <vector>

#include "app/tk/canvas.h"
#include "files/doc_commands.h"
#include "files/exchange.h"
#include "files/file_io.h"
#include "files/pickle_writer.h"
#include "model/vemmo.h"
#include "tests/files/hostile_cases.h"
#include "tests/files/sample_document.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace vemmo {
namespace {

namespace fs = std::filesystem;
using testing::sample_entries;
using testing::sample_settings;

using testing::read_all;
using testing::write_all;

using testing::without_canvas_ids;

Value sample_value() {
  return without_canvas_ids(document_value(sample_entries(), sample_settings()));
}

Value file_value(const std::string& path) {
  LoadedDocument d = read_document(path);
  return without_canvas_ids(document_value(d.vemmolist, d.settings()));
}

class DocFilesTest : public testing::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    std::string name = (fs::temp_directory_path() / "vemmo_ui_XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    EditorTest::TearDown();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void begin() {
    start();
    files().backups().program_folder = dir_;
    files().backups().user_folder = [] { return std::string(); };
  }
  DocFiles& files() { return *ed().feature<DocFiles>(); }
  std::string path(const std::string& name) const { return (fs::path(dir_) / name).string(); }
  std::string backup_folder() const { return path("vemmo_unsaved"); }
  std::string title() { return tk().str({"wm", "title", "."}); }
  std::vector<double> scrollregion() {
    return tk().to_doubles(tk().call({Editor::canvas_path, "cget", "-scrollregion"}));
  }
  std::string sample_file(const std::string& name = "a.sav") {
    write_document(path(name), sample_entries(), sample_settings());
    return path(name);
  }
  std::vector<std::string> backups() {
    std::vector<std::string> out;
    if (!fs::is_directory(backup_folder())) return out;
    for (const auto& e : fs::directory_iterator(backup_folder()))
      if (is_backup_name(e.path().filename().string())) out.push_back(e.path().string());
    return out;
  }
  Value editor_document() {
    DocumentSettings s;
    s.absidnow = ed().doc.registry.absidnow();
    s.dispfontname = ed().doc.tatefont;
    s.xmax = ed().doc.xmax;
    s.ymax = ed().doc.ymax;
    s.boxstyles = ed().doc.default_box_styles;
    return without_canvas_ids(document_value(ed().doc.registry.entries(), s));
  }

  // Answers the next file dialog: types the path (or cancels when it is empty) and notes what
  // the dialog proposed.
  struct Proposed {
    std::string name, folder;
  };
  void choose_file(const std::string& file, Proposed* proposed = nullptr,
                   std::function<void()> next = {}) {
    answer_next_dialog([this, file, proposed, next](const std::string& top) {
      const std::string ent = top + ".contents.f2.ent";
      if (proposed) {
        proposed->name = tk().str({ent, "get"});
        proposed->folder = tk().str(
            {"set", "::tk::dialog::file::" + tk().str({"winfo", "name", top}) + "(selectPath)"});
      }
      if (file.empty()) {
        tk().call({top + ".contents.f2.cancel", "invoke"});
        return;
      }
      tk().call({ent, "delete", 0, "end"});
      tk().call({ent, "insert", 0, file});
      tk().call({top + ".contents.f2.ok", "invoke"});
      if (next) next();
    });
  }
  // Answers a message box, then arranges the next answer.
  void answer_then(const std::string& button, std::function<void()> next) {
    answer_next_dialog([this, button, next](const std::string& top) {
      message_boxes.push_back(
          {tk().str({"wm", "title", top}), tk().str({top + ".msg", "cget", "-text"})});
      tk().call({top + "." + button, "invoke"});
      next();
    });
  }
  void expect_message(const std::string& title, const std::string& text) {
    ASSERT_FALSE(message_boxes.empty()) << "no message box for " << text;
    EXPECT_EQ(message_boxes.back().title, title);
    EXPECT_EQ(message_boxes.back().message, text);
  }
  bool window_exists() {
    try {
      return tk().integer({"winfo", "exists", "."}) != 0;
    } catch (const tk::TclError&) {
      return false;
    }
  }

  std::string dir_;
};

TEST_F(DocFilesTest, OpenThroughTheDialogDrawsEveryObjectAsStored) {
  begin();
  const std::string a = sample_file();
  ed().undolist.push({"ADD", "BOX", Value()});
  choose_file(a);
  files().loadfrom();
  EXPECT_TRUE(message_boxes.empty());
  EXPECT_EQ(title(), "相続関係図：a.sav（" + a + "）");
  EXPECT_EQ(files().filepathname(), a);
  EXPECT_FALSE(ed().is_modified());
  EXPECT_TRUE(ed().undolist.empty());
  EXPECT_EQ(ed().doc.registry.size(), 7u);
  EXPECT_EQ(ed().doc.registry.absidnow(), 8);
  EXPECT_EQ(ed().doc.xmax, 2800);
  EXPECT_EQ(ed().doc.ymax, 2400);
  EXPECT_EQ(scrollregion(), (std::vector<double>{0, 0, 2800, 2400}));
  EXPECT_EQ(editor_document(), sample_value());
  for (auto& e : ed().doc.registry.entries()) {
    SCOPED_TRACE(e.absid);
    if (auto* box = dynamic_cast<Vemmo*>(e.obj.get())) {
      EXPECT_EQ(e.cid, box->kuid);  // the new rectangle entered in the registry
      EXPECT_EQ(canvas().type(e.cid), "rectangle");
      EXPECT_EQ(canvas().coords(e.cid), box->kukei);
    } else if (auto* line = dynamic_cast<Setsuzoku*>(e.obj.get())) {
      EXPECT_EQ(e.cid, line->lineid);
      EXPECT_EQ(canvas().type(e.cid), "line");
      EXPECT_EQ(canvas().coords(e.cid), line->linecoords);
    } else {
      EXPECT_EQ(e.cid, 0);
      EXPECT_FALSE(canvas().find_withtag(std::to_string(e.absid) + "memo").empty());
    }
  }
  // Drawn with the fonts stored in the box.
  auto names = canvas().find_withtag("1atrb&&name");
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(canvas().itemcget(names[0], "-font"), "IPA明朝 12 bold");
  // The grid is drawn for the stored sheet, under the objects.
  EXPECT_FALSE(canvas().find_withtag("gridline").empty());
}

TEST_F(DocFilesTest, SaveAsProposesTheFileAndTheRoundTripKeepsTheDocument) {
  begin();
  const std::string a = sample_file();
  files().open_file(a);
  Proposed proposed;
  choose_file(path("b.sav"), &proposed);
  EXPECT_TRUE(files().saveas());
  EXPECT_EQ(proposed.name, "a.sav");
  EXPECT_EQ(proposed.folder, dir_);
  EXPECT_EQ(title(), "相続関係図：b.sav（" + path("b.sav") + "）");
  EXPECT_FALSE(ed().is_modified());
  EXPECT_EQ(file_value(path("b.sav")), sample_value());

  // The SVG output proposes the same folder and the name with its own extension.
  choose_file("", &proposed);
  EXPECT_EQ(files().get_fname_with_fpath(files().filepathname(), ".svg"), "");
  EXPECT_EQ(proposed.name, "b.svg");

  // New, open again and save again: the same document.
  EXPECT_TRUE(files().init_vemmo());
  files().open_file(path("b.sav"));
  ed().set_modified();
  files().saveover();
  EXPECT_FALSE(ed().is_modified());
  EXPECT_EQ(file_value(path("b.sav")), sample_value());
}

TEST_F(DocFilesTest, ABackupOpensUnnamedAndModifiedAndSaveAsksForAName) {
  begin();
  const std::string bk = sample_file("2024.01.31_09-05-07_vemmo_unsaved_");
  files().open_file(bk);
  EXPECT_EQ(title(), "*相続関係図：");
  EXPECT_EQ(files().filepathname(), "");
  EXPECT_TRUE(ed().is_modified());
  // Without a name the plain dialog opens: no proposed name, no extension added.
  Proposed proposed;
  choose_file(path("plain"), &proposed);
  files().saveover();
  EXPECT_EQ(proposed.name, "");
  EXPECT_TRUE(fs::exists(path("plain")));
  EXPECT_FALSE(fs::exists(path("plain.sav")));
  EXPECT_EQ(title(), "相続関係図：plain（" + path("plain") + "）");
  EXPECT_FALSE(ed().is_modified());
  // A name one character off the pattern is an ordinary document.
  files().open_file(sample_file("2024.01.31_09-05-07_vemmo_unsaved_.sav"));
  EXPECT_FALSE(ed().is_modified());
  EXPECT_EQ(files().filepathname(), path("2024.01.31_09-05-07_vemmo_unsaved_.sav"));
}

TEST_F(DocFilesTest, TheTitleMarksUnsavedChangesWithAStar) {
  begin();
  EXPECT_EQ(title(), "相続関係図");
  // A box made as a user makes it: box mode, a real click on a free cell, the dialog's OK.
  auto add_box = [this](double x, double y) {
    ed().set_mode("Box");
    answer_next_dialog([this](const std::string& top) {
      fill(top + ".body.name", "山田太郎");
      tk().call({top + ".box.ok", "invoke"});
    });
    real_click(screen_point(x, y));
    ed().set_mode("Nor");
  };
  add_box(100, 100);
  ASSERT_EQ(ed().doc.registry.size(), 1u);
  EXPECT_EQ(title(), "*相続関係図");

  choose_file(path("t.sav"));
  ASSERT_TRUE(files().saveas());
  const std::string named = "相続関係図：t.sav（" + path("t.sav") + "）";
  EXPECT_EQ(title(), named);

  add_box(240, 100);
  ASSERT_EQ(ed().doc.registry.size(), 2u);
  EXPECT_EQ(title(), "*" + named);
  // Undo leaves the flag as it is, and so the mark.
  real_key("ctrl+z");
  EXPECT_EQ(ed().doc.registry.size(), 1u);
  EXPECT_EQ(title(), "*" + named);
  files().saveover();
  EXPECT_EQ(title(), named);

  // New after a change (not saved, kept as a backup), then the backup opened: unsaved again.
  add_box(240, 100);
  answer_then("no", [] {});
  ASSERT_TRUE(files().init_vemmo());
  EXPECT_EQ(title(), "相続関係図");
  ASSERT_EQ(backups().size(), 1u);
  files().open_file(backups()[0]);
  EXPECT_EQ(title(), "*相続関係図：");
  // Opening a document answers the save question first; the document opened is unchanged.
  answer_then("no", [] {});
  files().open_file(path("t.sav"));
  EXPECT_EQ(title(), named);
}

TEST_F(DocFilesTest, AnEmptyDocumentHasNothingToSave) {
  begin();
  answer_then("ok", [this] { answer_then("ok", [this] { answer_message_box("ok"); }); });
  files().saveover();
  EXPECT_FALSE(files().saveas());
  EXPECT_FALSE(files().saveto(path("x.sav")));
  ASSERT_EQ(message_boxes.size(), 3u);
  for (const auto& m : message_boxes) {
    EXPECT_EQ(m.title, "メッセージ");
    EXPECT_EQ(m.message, "保存すべきデータがありません");
  }
  EXPECT_FALSE(fs::exists(path("x.sav")));
}

TEST_F(DocFilesTest, NewAsksAboutAModifiedDocument) {
  struct Case {
    const char* button;
    const char* file;  // the answer to Save As; "" cancels
    bool cleared;
    std::size_t backups;
    bool saved;
  };
  const Case cases[] = {
      {"cancel", "", false, 0, false},
      {"no", "", true, 1, false},
      {"yes", "", true, 1, false},  // the file choice was cancelled: back up, then clear
      {"yes", "saved.sav", true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + c.file);
    TearDown();
    SetUp();
    message_boxes.clear();
    begin();
    files().open_file(sample_file());
    files().init_vemmo();  // unmodified: no question
    EXPECT_TRUE(message_boxes.empty());
    files().open_file(sample_file("2024.01.31_09-05-07_vemmo_unsaved_"));  // modified
    ed().undolist.push({"ADD", "BOX", Value()});
    const std::string file = c.file[0] ? path(c.file) : "";
    answer_then(c.button, [&] {
      if (std::string(c.button) == "yes") choose_file(file);
    });
    EXPECT_EQ(files().init_vemmo(), c.cleared);
    expect_message("保存確認", "処理を続行する前に\n変更内容を保存しますか？");
    EXPECT_EQ(backups().size(), c.backups);
    EXPECT_EQ(fs::exists(path("saved.sav")), c.saved);
    if (!c.cleared) {
      EXPECT_EQ(ed().doc.registry.size(), 7u);
      EXPECT_TRUE(ed().is_modified());
      EXPECT_EQ(title(), "*相続関係図：");
      continue;
    }
    EXPECT_TRUE(ed().doc.registry.empty());
    EXPECT_EQ(ed().doc.registry.absidnow(), 1);
    EXPECT_TRUE(ed().undolist.empty());
    EXPECT_FALSE(ed().is_modified());
    EXPECT_EQ(title(), "相続関係図");
    EXPECT_EQ(files().filepathname(), "");
    EXPECT_EQ(ed().doc.xmax, defmax);
    EXPECT_EQ(scrollregion(), (std::vector<double>{0, 0, 2000, 2000}));
    EXPECT_TRUE(canvas().find_withtag("vemmo").empty());
    EXPECT_FALSE(canvas().find_withtag("gridline").empty());
    if (c.backups) {
      EXPECT_EQ(file_value(backups()[0]), sample_value());
    }
  }
}

// A seam whose rename fails: the new file is written but never takes the old one's place.
class FailingRename : public FileSystem {
 public:
  int rename(const std::string&, const std::string&) override { return EIO; }
};

TEST_F(DocFilesTest, AFailedSaveKeepsTheOldFileAndTheFlag) {
  begin();
  const std::string a = sample_file();
  const std::string before = read_all(a);
  files().open_file(a);
  ed().set_modified();
  {
    FailingRename failing;
    ScopedFileSystem seam(failing);
    answer_message_box("ok");
    files().saveover();
  }
  expect_message("セーブエラー", "データ保存に失敗しました");
  EXPECT_TRUE(ed().is_modified());
  EXPECT_EQ(read_all(a), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);

  // Save As to a new name that cannot be written: the document keeps its name and title, so
  // the next Save writes the old file and the next Save As proposes its folder.
  message_boxes.clear();
  {
    FailingRename failing;
    ScopedFileSystem seam(failing);
    choose_file(path("b.sav"), nullptr, [this] { answer_message_box("ok"); });
    EXPECT_FALSE(files().saveas());
  }
  expect_message("セーブエラー", "データ保存に失敗しました");
  EXPECT_EQ(title(), "*相続関係図：a.sav（" + a + "）");
  EXPECT_EQ(files().filepathname(), a);
  EXPECT_TRUE(ed().is_modified());
  EXPECT_FALSE(fs::exists(path("b.sav")));
  message_boxes.clear();
  Proposed proposed;
  choose_file("", &proposed);
  EXPECT_FALSE(files().saveas());
  EXPECT_EQ(proposed.name, "a.sav");
  EXPECT_EQ(proposed.folder, dir_);
  files().saveover();
  EXPECT_TRUE(message_boxes.empty());
  EXPECT_FALSE(ed().is_modified());

  // A full disk.
  ed().set_modified();
  message_boxes.clear();
  answer_message_box("ok");
  EXPECT_FALSE(files().saveto("/dev/full"));
  expect_message("セーブエラー", "データ保存に失敗しました");
  EXPECT_TRUE(ed().is_modified());
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A document file the user may read but not write, in a folder that takes new files: the
// save must not put a new file in its place.
TEST_F(DocFilesTest, SavingOverAReadOnlyFileIsRefused) {
  begin();
  const std::string a = sample_file();
  files().open_file(a);
  place_box(cell_of(5, 5));
  ed().set_modified();
  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(a, read_only);
  fs::permissions(dir_, fs::perms::all);
  const std::string before = read_all(a);
  {
    testing::OrdinaryUser user;
    answer_message_box("ok");
    ed().ops.at("saveover")();
  }
  expect_message("セーブエラー", "データ保存に失敗しました");
  EXPECT_TRUE(ed().is_modified());
  EXPECT_TRUE(read_all(a) == before) << "the file was replaced";
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::all, read_only);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);  // no file left beside it
  EXPECT_EQ(files().filepathname(), a);
}

TEST_F(DocFilesTest, RefusedFilesLeaveTheOpenDocumentUntouched) {
  begin();
  const std::string a = sample_file();
  files().open_file(a);
  const std::string marker = path("ran");
  auto cases = testing::hostile_cases(marker);
  Value odd = document_value(sample_entries(), sample_settings());
  odd.as_dict()
      .find("vemmolist")
      ->as_list()
      .items[1]
      .as_list()
      .items[0]
      .as_instance()
      .state.set("bg_color", "どこにもない色");
  cases.push_back(
      {"a colour the toolkit does not know", pickle_dumps(odd), DocumentError::Kind::kWrongShape});
  // Each of these once reached the canvas and failed halfway through drawing, or hung it.
  auto changed = [](std::size_t entry, const char* field, Value v) {
    Value doc = document_value(sample_entries(), sample_settings());
    doc.as_dict()
        .find("vemmolist")
        ->as_list()
        .items[entry]
        .as_list()
        .items[0]
        .as_instance()
        .state.set(field, std::move(v));
    return pickle_dumps(doc);
  };
  Value wide_sheet = document_value(sample_entries(), sample_settings());
  wide_sheet.as_dict().set("xmax", Value(5'000'000));
  const std::vector<testing::HostileCase> drawn_halfway = {
      {"a font family taken as an option",
       changed(0, "namefont", Value(Tuple{{Value("-family"), Value(12)}})),
       DocumentError::Kind::kWrongShape},
      {"a line 2^31 - 1 wide", changed(5, "line_width", Value(2147483647)),
       DocumentError::Kind::kWrongShape},
      {"a sheet of 5,000,000 pixels", pickle_dumps(wide_sheet), DocumentError::Kind::kWrongShape},
      {"a text of 100,000 rows", changed(0, "tate_zoku", Value(std::string(100000, '\n'))),
       DocumentError::Kind::kWrongShape},
      {"a line ending nowhere", changed(2, "frtoids", Value(List{{Value(1), Value(99)}})),
       DocumentError::Kind::kWrongShape},
  };
  cases.insert(cases.end(), drawn_halfway.begin(), drawn_halfway.end());
  // An unmodified document comes off the canvas while the file is read, and is drawn again when
  // the file is refused: the same drawing, with items the objects know. A modified one waits for
  // the question about saving and keeps its very items.
  const auto drawing = canvas_state();
  for (bool modified : {false, true}) {
    SCOPED_TRACE(modified ? "modified" : "unmodified");
    if (modified) ed().set_modified();
    const auto items = canvas().find_all();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      write_all(path("bad.sav"), c.bytes);
      message_boxes.clear();
      answer_message_box("ok");
      files().open_file(path("bad.sav"));
      expect_message("ロードエラー", c.kind == DocumentError::Kind::kUnreadable
                                         ? "保存データがロードできません"
                                         : "保存データ形式が異なります");
      ASSERT_EQ(ed().doc.registry.size(), 7u);
      EXPECT_EQ(files().filepathname(), a);
      EXPECT_EQ(ed().is_modified(), modified);
      EXPECT_EQ(tk().str({Editor::root, "cget", "-cursor"}), "");
      EXPECT_EQ(canvas_state(), drawing);
      if (modified) EXPECT_EQ(canvas().find_all(), items);
      for (const auto& e : ed().doc.registry.entries())
        if (e.cid != 0) EXPECT_FALSE(canvas().type(e.cid).empty()) << e.absid;
    }
    EXPECT_EQ(title(), std::string(modified ? "*" : "") + "相続関係図：a.sav（" + a + "）");
  }
  EXPECT_FALSE(fs::exists(marker));
  // Opened over itself, the document draws as it did.
  ed().clear_modified();
  files().open_file(a);
  EXPECT_EQ(canvas_state(), drawing);
  EXPECT_EQ(editor_document(), sample_value());
}

// With no thread to be had, Open reads the file on the main thread: the same document, drawn
// the same, and a refused file still leaves the open one as it was.
TEST_F(DocFilesTest, OpenWithoutAThreadReadsOnTheMainThread) {
  begin();
  const std::string a = sample_file();
  files().open_file(a);
  const auto drawing = canvas_state();
  ASSERT_TRUE(files().init_vemmo());
  ASSERT_TRUE(canvas().find_withtag("vemmo").empty());

  int refused = 0;
  files().start_reading = [&refused](std::function<LoadedDocument()>) -> std::future<LoadedDocument> {
    ++refused;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  files().open_file(a);
  EXPECT_EQ(refused, 1);
  EXPECT_TRUE(message_boxes.empty());
  EXPECT_EQ(files().filepathname(), a);
  EXPECT_EQ(editor_document(), sample_value());
  EXPECT_EQ(canvas_state(), drawing);
  EXPECT_EQ(tk().str({Editor::root, "cget", "-cursor"}), "");

  write_all(path("bad.sav"), "no document");
  answer_message_box("ok");
  files().open_file(path("bad.sav"));
  expect_message("ロードエラー", "保存データがロードできません");
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(files().filepathname(), a);
  EXPECT_EQ(canvas_state(), drawing);
  EXPECT_TRUE(background_errors.empty());
}

// Whatever the checks before Open may miss, a drawing that fails puts the document back, as it
// stands after the question about saving it.
TEST_F(DocFilesTest, ADrawingThatFailsPutsThePreviousDocumentBack) {
  struct Case {
    const char* button;
    const char* save_as;  // the name given to Save As, after "yes"
    bool modified;
    std::size_t backups;
  };
  for (const Case& c : {Case{"no", "", true, 1}, Case{"yes", "c.sav", false, 0}}) {
    SCOPED_TRACE(c.button);
    TearDown();
    SetUp();
    message_boxes.clear();
    begin();
    const std::string a = sample_file();
    files().open_file(a);
    ed().set_modified();
    ed().undolist.push({"ADD", "BOX", Value()});
    auto before = canvas().find_withtag("vemmo").size();
    DocumentSettings other = sample_settings();
    other.xmax = 3000;
    write_document(path("b.sav"), sample_entries(), other);

    auto real = ed().redraw_kind["memo"];
    bool failed = false;
    std::string cursor;  // while the new document is drawn
    ed().redraw_kind["memo"] = [&](DocObject& o) {
      if (!failed) {
        failed = true;
        cursor = tk().str({Editor::root, "cget", "-cursor"});
        throw tk::TclError("drawing failed", "", "");
      }
      real(o);
    };
    const std::string saved = c.save_as[0] ? path(c.save_as) : a;
    answer_then(c.button, [&] {
      if (c.save_as[0]) {
        choose_file(saved, nullptr, [this] { answer_message_box("ok"); });
      } else {
        answer_message_box("ok");
      }
    });
    files().open_file(path("b.sav"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(cursor, "watch");
    EXPECT_EQ(tk().str({Editor::root, "cget", "-cursor"}), "");
    expect_message("ロードエラー", "保存データ形式が異なります");
    EXPECT_EQ(backups().size(), c.backups);
    EXPECT_EQ(files().filepathname(), saved);
    EXPECT_EQ(title(), std::string(c.modified ? "*" : "") + "相続関係図：" +
                           fs::path(saved).filename().string() + "（" + saved + "）");
    EXPECT_EQ(ed().is_modified(), c.modified);
    EXPECT_EQ(ed().undolist.size(), 1u);
    EXPECT_EQ(ed().doc.xmax, 2800);
    EXPECT_EQ(scrollregion(), (std::vector<double>{0, 0, 2800, 2400}));
    EXPECT_EQ(editor_document(), sample_value());
    EXPECT_EQ(canvas().find_withtag("vemmo").size(), before);
    for (auto& e : ed().doc.registry.entries()) {
      if (e.cid != 0) {
        EXPECT_FALSE(canvas().type(e.cid).empty()) << e.absid;
      }
    }
    // Saved now, it is the document that was open.
    files().saveover();
    EXPECT_EQ(file_value(saved), sample_value());
  }
}

TEST_F(DocFilesTest, TheStoredDisplayFont) {
  struct Case {
    const char* font;
    const char* button;  // "" when no message comes
    const char* title;
    std::string text;
    const char* after;
  };
  const Case cases[] = {
      {"IPA明朝", "", "", "", "IPA明朝"},
      {"IPAGothic", "ok", "表示フォントの変更",
       "表示用フォントを保存データのIPAGothicに変更します。", "IPAGothic"},
      {"無いフォント", "no", "表示フォントの確認",
       "システムには存在しませんが、表示フォントを\n保存データの無いフォントに変更しますか？",
       "IPA明朝"},
      {"無いフォント", "yes", "表示フォントの確認",
       "システムには存在しませんが、表示フォントを\n保存データの無いフォントに変更しますか？",
       "無いフォント"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.button);
    TearDown();
    SetUp();
    message_boxes.clear();
    begin();
    DocumentSettings s = sample_settings();
    s.dispfontname = c.font;
    write_document(path("f.sav"), sample_entries(), s);
    if (c.button[0]) answer_message_box(c.button);
    files().open_file(path("f.sav"));
    if (c.button[0]) {
      expect_message(c.title, c.text);
    } else {
      EXPECT_TRUE(message_boxes.empty());
    }
    EXPECT_EQ(ed().doc.tatefont, c.after);
    // Objects keep the fonts stored in them.
    auto names = canvas().find_withtag("1atrb&&name");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(canvas().itemcget(names[0], "-font"), "IPA明朝 12 bold");
  }
}

// JSON out through real clicks on the File menu and its cascade, and back in: the document
// opens without a name, modified, drawing the same canvas as the document file did.
TEST_F(DocFilesTest, JsonOutAndBackInThroughTheMenu) {
  begin();
  const std::string a = sample_file();
  files().open_file(a);
  const auto drawn = canvas_state();

  auto entry_point = [this](const std::string& menu, const std::string& label) {
    const long i = tk().integer({menu, "index", label});
    const long top = tk().integer({menu, "yposition", i});
    const long bottom = i < tk().integer({menu, "index", "end"})
                            ? tk().integer({menu, "yposition", i + 1})
                            : tk().integer({"winfo", "height", menu});
    return std::pair<long, long>{
        tk().integer({"winfo", "rootx", menu}) + tk().integer({"winfo", "width", menu}) / 2,
        tk().integer({"winfo", "rooty", menu}) + (top + bottom) / 2};
  };
  real_click(menubar_point(0));
  ASSERT_TRUE(posted(Editor::file_menu));
  const std::string file_menu = shown_menu(Editor::file_menu);
  real_click(entry_point(file_menu, "エクスポート / インポート"));
  settle();
  std::string cascade;
  for (const auto& child : tk().to_strings(tk().call({"winfo", "children", file_menu})))
    if (tk().integer({"winfo", "ismapped", child})) cascade = child;
  ASSERT_FALSE(cascade.empty());
  Proposed proposed;
  choose_file(path("a.json"), &proposed, [this] { answer_then("ok", [] {}); });
  real_click(entry_point(cascade, "JSON出力"));
  for (int k = 0; k < 100 && message_boxes.empty(); ++k) settle(50);
  EXPECT_EQ(proposed.name, "a.json");
  expect_message("エクスポート / インポート", path("a.json") + "に出力しました。");
  LoadedDocument back = document_from_json(read_all(path("a.json")));
  EXPECT_EQ(without_canvas_ids(document_value(back.vemmolist, back.settings())), sample_value());

  message_boxes.clear();
  choose_file(path("a.json"));
  ed().invoke_entry(Editor::exchange_menu, "JSONから開く");
  EXPECT_TRUE(message_boxes.empty());
  EXPECT_EQ(title(), "*相続関係図：");
  EXPECT_EQ(files().filepathname(), "");
  EXPECT_TRUE(ed().is_modified());
  EXPECT_EQ(editor_document(), sample_value());
  EXPECT_EQ(canvas_state(), drawn);

  // A file that is no document of this form is refused and changes nothing.
  write_all(path("bad.json"), "{\"format\": \"something\"}");
  choose_file(path("bad.json"), nullptr, [this] { answer_then("ok", [] {}); });
  ed().invoke_entry(Editor::exchange_menu, "JSONから開く");
  expect_message("ロードエラー", "保存データ形式が異なります");
  EXPECT_EQ(canvas_state(), drawn);

  // A document's JSON padded past the size `vemmo_doc fromjson` reads is refused here too,
  // before it is read.
  {
    std::ofstream big(path("big.json"), std::ios::binary);
    big << read_all(path("a.json"));
    const std::string blanks(1 << 20, ' ');
    for (std::size_t n = 0; n <= kMaxJsonBytes >> 20; ++n) big << blanks;
  }
  ASSERT_NO_THROW(read_json_document(path("a.json")));
  message_boxes.clear();
  choose_file(path("big.json"), nullptr, [this] { answer_then("ok", [] {}); });
  ed().invoke_entry(Editor::exchange_menu, "JSONから開く");
  expect_message("ロードエラー", "保存データ形式が異なります");
  EXPECT_EQ(canvas_state(), drawn);
  fs::remove(path("big.json"));
  EXPECT_TRUE(background_errors.empty());
}

// The style the dates were unified to goes out with the editor's JSON and comes back with it.
TEST_F(DocFilesTest, JsonKeepsTheDateStyle) {
  begin();
  files().open_file(sample_file());
  const wareki::DateStyle style{wareki::Calendar::kSeireki, wareki::Numerals::kKanji};
  ed().doc.datestyle = style;
  choose_file(path("a.json"), nullptr, [this] { answer_then("ok", [] {}); });
  ed().invoke_entry(Editor::exchange_menu, "JSON出力");
  expect_message("エクスポート / インポート", path("a.json") + "に出力しました。");
  EXPECT_EQ(read_json_document(path("a.json")).datestyle, style);
  ed().doc.datestyle.reset();
  ed().clear_modified();
  choose_file(path("a.json"));
  ed().invoke_entry(Editor::exchange_menu, "JSONから開く");
  EXPECT_EQ(ed().doc.datestyle, style);
  EXPECT_TRUE(background_errors.empty());
}

TEST_F(DocFilesTest, TheSheetSizeIsTakenOnlyAsAPair) {
  begin();
  Value doc = document_value(sample_entries(), sample_settings());
  auto& items = doc.as_dict().items;
  std::erase_if(items, [](const auto& kv) { return kv.first.as_str() == "ymax"; });
  write_all(path("x.sav"), pickle_dumps(doc));
  files().open_file(path("x.sav"));
  EXPECT_EQ(ed().doc.xmax, defmax);
  EXPECT_EQ(ed().doc.ymax, defmax);
  EXPECT_EQ(scrollregion(), (std::vector<double>{0, 0, 2000, 2000}));
}

TEST_F(DocFilesTest, AFilePythonWroteOpensAndDraws) {
  begin();
  const std::string script = std::string(VEMMO_SOURCE_DIR) + "/tests/files/document_interop.py";
  const std::string file = path("python.sav");
  std::vector<std::string> args = {"python3", script, "write", file};
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  files().open_file(file);
  EXPECT_TRUE(message_boxes.empty());
  EXPECT_EQ(editor_document(), sample_value());
  EXPECT_EQ(canvas().type(ed().doc.registry.entries()[0].cid), "rectangle");
}

TEST_F(DocFilesTest, ClosingWithoutSavingWritesABackup) {
  begin();
  files().open_file(sample_file());
  ed().set_modified();
  answer_message_box("no");
  ed().to_destroy();
  EXPECT_FALSE(window_exists());
  ASSERT_EQ(backups().size(), 1u);
  EXPECT_EQ(file_value(backups()[0]), sample_value());
}

// A document beyond what Open takes (here a name of 1,001 rows, set past the dialog) is never
// written: Save, Save As and the backup on closing say why; the old file stays, and the
// document stays modified and open.
TEST_F(DocFilesTest, ADocumentThatOpenWouldRefuseIsNotSaved) {
  begin();
  const std::string a = sample_file();
  const std::string before = read_all(a);
  files().open_file(a);
  std::string rows = "行";
  for (int i = 1; i < 1000; ++i) rows += "\n行";
  auto& taro = dynamic_cast<Vemmo&>(*ed().doc.registry.find(1)->obj);
  taro.name = rows + "\n行";
  ed().set_modified();
  const std::string why =
      "開くことのできないファイルになるため、保存しませんでした。\n"
      "1つの文字列は1000行まで（縦書きの1列は1000文字まで）です。";

  answer_message_box("ok");
  files().saveover();
  expect_message("セーブエラー", why);
  EXPECT_EQ(read_all(a), before);
  EXPECT_TRUE(ed().is_modified());

  message_boxes.clear();
  choose_file(path("b.sav"), nullptr, [this] { answer_message_box("ok"); });
  EXPECT_FALSE(files().saveas());
  expect_message("セーブエラー", why);
  EXPECT_FALSE(fs::exists(path("b.sav")));
  EXPECT_EQ(files().filepathname(), a);

  message_boxes.clear();
  answer_then("no", [this] { answer_then("ok", [this] { answer_message_box("ok"); }); });
  ed().to_destroy();
  ASSERT_TRUE(window_exists());
  ASSERT_EQ(message_boxes.size(), 3u);
  EXPECT_EQ(message_boxes[1].title, "セーブエラー");
  EXPECT_EQ(message_boxes[1].message, why);
  expect_message("バックアップエラー", Editor::kKeepOpenText);
  EXPECT_TRUE(backups().empty());
  EXPECT_TRUE(ed().is_modified());

  // Within the bounds again, it saves.
  taro.name = rows;
  message_boxes.clear();
  files().saveover();
  EXPECT_TRUE(message_boxes.empty());
  EXPECT_EQ(dynamic_cast<Vemmo&>(*read_document(a).vemmolist[0].obj).name, rows);
}

// A disk that takes no new file under one folder (or anywhere, without a folder).
class FullDisk : public FileSystem {
 public:
  explicit FullDisk(std::string under = "") : under_(std::move(under)) {}
  int open(const std::string& path, int flags, mode_t mode, int& fd) override {
    if ((flags & O_CREAT) && path.rfind(under_, 0) == 0) return ENOSPC;
    return FileSystem::open(path, flags, mode, fd);
  }

 private:
  std::string under_;
};

TEST_F(DocFilesTest, ABackupThatCannotBeWrittenBesideTheProgramGoesToTheUserFolder) {
  begin();
  const std::string user = path("home/vemmo_svg/vemmo_unsaved");
  files().backups().user_folder = [user] { return user; };
  files().open_file(sample_file());
  ed().set_modified();
  FullDisk full(backup_folder());
  ScopedFileSystem seam(full);
  answer_message_box("no");
  ed().to_destroy();
  EXPECT_FALSE(window_exists());
  EXPECT_TRUE(backups().empty());
  ASSERT_EQ(std::distance(fs::directory_iterator(user), {}), 1);
  EXPECT_EQ(file_value(fs::directory_iterator(user)->path().string()), sample_value());
}

// With the disk full, neither the save nor the backup can be written: the document stays open.
class KeepOpenTest : public DocFilesTest {
 protected:
  void check_kept_open(const std::function<void()>& act) {
    begin();
    files().open_file(sample_file());
    ed().set_modified();
    message_boxes.clear();
    {
      FullDisk full;
      ScopedFileSystem seam(full);
      act();
    }
    ASSERT_TRUE(window_exists());
    ASSERT_GE(message_boxes.size(), 2u);
    expect_message("バックアップエラー", Editor::kKeepOpenText);
    EXPECT_EQ(message_boxes[message_boxes.size() - 2].message, "データ保存に失敗しました");
    EXPECT_EQ(editor_document(), sample_value());
    EXPECT_TRUE(ed().is_modified());
    EXPECT_TRUE(backups().empty());
  }
  // Answers the save error and then the notice that the document stays.
  void answer_errors() {
    answer_then("ok", [this] { answer_message_box("ok"); });
  }
};

TEST_F(KeepOpenTest, QuitAnsweredNo) {
  check_kept_open([this] {
    answer_then("no", [this] { answer_errors(); });
    ed().to_destroy();
  });
}

TEST_F(KeepOpenTest, QuitAnsweredYesAndTheSaveFails) {
  check_kept_open([this] {
    answer_then("yes", [this] {
      choose_file(path("b.sav"), nullptr,
                  [this] { answer_then("ok", [this] { answer_errors(); }); });
    });
    ed().to_destroy();
  });
}

TEST_F(KeepOpenTest, NewAnsweredNo) {
  check_kept_open([this] {
    answer_then("no", [this] { answer_errors(); });
    EXPECT_FALSE(files().init_vemmo());
  });
}

TEST_F(DocFilesTest, TheFatalRegistryErrorWritesABackupFirst) {
  begin();
  files().open_file(sample_file());
  std::string c = tk().command([&](const tk::CallArgs&) { ed().doc.registry.vemmo_insta(42); });
  answer_message_box("ok");
  tk().call({c});
  expect_message("致命的エラー", "相続リストに該当なし！");
  EXPECT_FALSE(window_exists());
  ASSERT_EQ(backups().size(), 1u);
  EXPECT_EQ(file_value(backups()[0]), sample_value());
}

}  // namespace
}  // namespace vemmo
