// The SVG output on the running editor: print form, the background question, the restore.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tk/canvas.h"
#include "edit/undo_stack.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "files/file_io.h"
#include "tests/files/sample_document.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

using testing::read_all;

size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

class SvgOutputTest : public testing::EditorTest {
 protected:
  void begin() {
    start();
    svg_ = std::make_unique<SvgOutput>(ed());
  }
  void open_sample() {
    write_document(dir_ / "a.sav", testing::sample_entries(), testing::sample_settings());
    ed().feature<DocFiles>()->open_file(dir_ / "a.sav");
    update();
  }
  Value document() { return document_without_canvas_ids(); }
  // Answers the next file dialog with a name, or cancels it for "", noting what it proposed.
  void choose_file(const std::string& file, std::string* proposed = nullptr,
                   std::function<void()> next = {}) {
    answer_next_dialog([this, file, proposed, next](const std::string& top) {
      const std::string ent = top + ".contents.f2.ent";
      if (proposed) *proposed = tk().str({ent, "get"});
      if (file.empty()) {
        tk().call({top + ".contents.f2.cancel", "invoke"});
        return;
      }
      fill(ent, file);
      tk().call({top + ".contents.f2.ok", "invoke"});
      if (next) next();
    });
  }

  testing::TempDir dir_{"vemmo_svgout"};
  std::unique_ptr<SvgOutput> svg_;
};

TEST_F(SvgOutputTest, ADocumentIsWrittenInPrintFormAndDrawnAgainAsItWas) {
  begin();
  open_sample();
  ed().set_modified();
  ed().undolist.push({"ADD", "BOX", Value(1)});
  const auto before = canvas_state();
  const Value doc = document();
  const size_t grid_items = canvas().find_withtag("gridline").size();
  const size_t drawn = canvas().find_withtag("vemmo").size();

  const std::string out = dir_ / "図 a.svg";
  answer_message_box("ok");
  EXPECT_EQ(svg_->svgout(out), out);
  ASSERT_EQ(message_boxes.size(), 1u);  // no background question: every box is the default grey
  EXPECT_EQ(message_boxes[0].title, "SVG出力");
  EXPECT_EQ(message_boxes[0].message, out + "に出力しました。");

  const std::string text = read_all(out);
  EXPECT_EQ(count(text, "<rect "), 3u);
  EXPECT_EQ(count(text, "fill=\"#fff\""), 3u);
  EXPECT_EQ(count(text, "#e4e4e4"), 0u);
  EXPECT_EQ(count(text, "#a9a9a9"), 0u) << "grid lines (dark gray) were written";
  EXPECT_EQ(count(text, "/>") + count(text, "</text>"), drawn);
  EXPECT_NE(text.find("font-size=\"12.0pt\" font-weight=\"bold\">相</text>"), std::string::npos);
  EXPECT_NE(text.find("stroke=\"#369\" fill=\"none\" stroke-width=\"2.0\" "
                      "stroke-dasharray=\"4,2\" stroke-dashoffset=\"0\""),
            std::string::npos);

  EXPECT_EQ(canvas_state(), before);
  EXPECT_EQ(canvas().find_withtag("gridline").size(), grid_items);
  EXPECT_EQ(document(), doc);
  EXPECT_TRUE(ed().is_modified());
  EXPECT_EQ(ed().undolist.size(), 1u);
  for (const auto& e : ed().doc.registry.entries()) {
    if (e.obj->type != "memo") {
      EXPECT_FALSE(canvas().find_withtag(std::to_string(e.cid)).empty());
    }
  }

  // A real renderer reads it.
  testing::TempDir work;
  auto r = testing::run({"rsvg-convert", "-o", work / "a.png", out}, work);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(std::filesystem::file_size(work / "a.png"), 1000u);
}

TEST_F(SvgOutputTest, RecolouredBoxesAskWhetherAllBoxesTurnWhite) {
  struct Case {
    const char* colour;
    const char* answer;
    const char* want;  // the recoloured box's fill in the file
  } cases[] = {{"lightblue", "yes", "#fff"},
               {"lightblue", "no", "#add8e6"},
               {"#e4e4e4", "no", "#e4e4e4"}};  // the chooser's form of the grey is a choice
  begin();
  auto plain = place_box(cell_of(0, 0));
  auto coloured = place_box(cell_of(1, 0));
  for (const auto& c : cases) {
    coloured->bg_color = c.colour;
    canvas().itemconfigure(coloured->kuid, {"-fill", c.colour});
    message_boxes.clear();
    answer_next_dialog([this, &c](const std::string& top) {
      message_boxes.push_back(
          {tk().str({"wm", "title", top}), tk().str({top + ".msg", "cget", "-text"})});
      tk().call({top + "." + c.answer, "invoke"});
      answer_message_box("ok");
    });
    const std::string out = dir_ / "b.svg";
    ASSERT_EQ(svg_->svgout(out), out);
    ASSERT_EQ(message_boxes.size(), 2u);
    EXPECT_EQ(message_boxes[0].title, "Box背景色");
    EXPECT_EQ(message_boxes[0].message, "Boxの背景色を白に統一しますか？");
    const std::string text = read_all(out);
    EXPECT_NE(text.find("<rect x=\"50.0\" y=\"50.0\" width=\"80.0\" height=\"150.0\" "
                        "stroke=\"#000\" fill=\"#fff\"/>"),
              std::string::npos);
    EXPECT_NE(text.find("<rect x=\"190.0\" y=\"50.0\" width=\"80.0\" height=\"150.0\" "
                        "stroke=\"#000\" fill=\"" +
                        std::string(c.want) + "\"/>"),
              std::string::npos)
        << c.colour << " " << c.answer;
    // The sheet shows the boxes in their own colours again.
    coloured = std::dynamic_pointer_cast<Vemmo>(ed().doc.registry.find(coloured->absid)->obj);
    plain = std::dynamic_pointer_cast<Vemmo>(ed().doc.registry.find(plain->absid)->obj);
    EXPECT_EQ(canvas().itemcget(coloured->kuid, "-fill"), c.colour);
    EXPECT_EQ(canvas().itemcget(plain->kuid, "-fill"), "#E4E4E4");
  }
}

TEST_F(SvgOutputTest, NamesFromTheDialogAndNothingToWrite) {
  begin();
  answer_message_box("ok");
  EXPECT_FALSE(svg_->svgout());
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "メッセージ");
  EXPECT_EQ(message_boxes[0].message, "出力するデータがありません。");

  // A new document: the plain dialog, which adds .svg to a bare name.
  place_box(cell_of(0, 0));
  message_boxes.clear();
  choose_file(dir_ / "new", nullptr, [this] { answer_message_box("ok"); });
  EXPECT_EQ(svg_->svgout(), dir_ / "new.svg");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "new.svg"));

  // A document from a.sav proposes a.svg; a cancelled dialog writes nothing and says nothing.
  open_sample();
  message_boxes.clear();
  std::string proposed;
  choose_file("", &proposed);
  EXPECT_FALSE(svg_->svgout());
  EXPECT_EQ(proposed, "a.svg");
  EXPECT_TRUE(message_boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.svg"));
}

// A disk that takes nothing.
class FullDisk : public FileSystem {
 public:
  int write(int, const char*, std::size_t, std::size_t& written) override {
    written = 0;
    return ENOSPC;
  }
};

TEST_F(SvgOutputTest, AFailedWriteFromTheMenuIsToldAndTheSheetComesBack) {
  begin();
  open_sample();
  const auto before = canvas_state();
  const std::string out = dir_ / "a.svg";
  FullDisk full;
  ScopedFileSystem seam(full);
  choose_file(out, nullptr, [this] { answer_message_box("ok"); });
  ed().ops.at("svgout")();
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "SVG出力");
  EXPECT_EQ(message_boxes[0].message, out + "に出力できませんでした。");
  EXPECT_EQ(canvas_state(), before);
  EXPECT_FALSE(ed().is_modified());
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The menu bar, the save dialog and the message box, all by real key presses through X.
TEST_F(SvgOutputTest, TheFileMenuEntryByRealKeys) {
  begin();
  place_box(cell_of(0, 0), std::array<std::string, 5>{"長男", "相続太郎", "", "", ""});
  testing::TempDir work;
  auto xdo = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    auto r = testing::run(args, work);
    EXPECT_EQ(r.status, 0) << args[1] << ": " << r.err;
  };
  // The window-manager frame of a toplevel, as xdotool takes it.
  auto frame = [&](const std::string& top) {
    return std::to_string(std::stol(tk().str({"wm", "frame", top}), nullptr, 16));
  };
  tk().call({"focus", "-force", "."});
  update();
  const std::string out = dir_ / "menu out.svg";
  xdo({"key", "alt+f"});
  update();
  // The File menu is posted with its first entry active; SVG出力 is the fifth entry below.
  xdo({"key", "Down", "Down", "Down", "Down", "Down", "Return"});
  // Then the save dialog takes the grab: the name and Return, typed; then the message box.
  // Each window takes the focus before the keys are sent, as a click into it would.
  answer_next_dialog([&](const std::string& top) {
    xdo({"windowfocus", frame(top)});
    update();
    xdo({"type", "--delay", "5", out});
    update();
    xdo({"key", "Return"});
    answer_next_dialog([&](const std::string& box) {
      message_boxes.push_back(
          {tk().str({"wm", "title", box}), tk().str({box + ".msg", "cget", "-text"})});
      xdo({"windowfocus", frame(box)});
      update();
      xdo({"key", "Return"});
    });
  });
  for (int i = 0; i < 200 && message_boxes.empty(); ++i) {
    update();
    usleep(10000);
  }
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "SVG出力");
  EXPECT_EQ(message_boxes[0].message, out + "に出力しました。");
  EXPECT_NE(read_all(out).find("<text "), std::string::npos);
}

}  // namespace
}  // namespace vemmo
