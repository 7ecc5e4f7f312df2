// The sheet canvas wrapper's queued creation: the ids it hands out are the canvas's own, and
// whatever asks the canvas in between sees every item made so far.
#include <string>
#include <vector>

#include "app/tk/canvas.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "tests/files/sample_document.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

class CanvasBatchTest : public testing::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    start();
  }
  std::string raw(long id, const char* what) {
    return tk().str({Editor::canvas_path, what, id});
  }
};

TEST_F(CanvasBatchTest, QueuedItemsAreTheItemsOfTheirIds) {
  auto& c = canvas();
  tk::Batch batch(c);
  const long box = c.create_rectangle({10, 10, 50, 50}, {"-tags", "q", "-fill", "red"});
  const long text = c.create_text(20, 30, {"-text", "字", "-tags", "q"});
  // A question in between is answered with both items made.
  EXPECT_EQ(c.find_withtag("q"), (std::vector<long>{box, text}));
  EXPECT_EQ(raw(box, "type"), "rectangle");
  const long line = c.create_line({0, 0, 5, 7}, {"-tags", "q"});
  const long more = c.create_text(1, 2, {"-text", "続", "-tags", "q"});
  // Still queued: the canvas itself has only the first two.
  EXPECT_EQ(tk().to_longs(tk().call({Editor::canvas_path, "find", "withtag", "q"})).size(), 2u);
  batch.finish();
  EXPECT_EQ(c.find_withtag("q"), (std::vector<long>{box, text, line, more}));
  EXPECT_EQ(raw(line, "type"), "line");
  EXPECT_EQ(c.coords(line), (std::vector<double>{0, 0, 5, 7}));
  EXPECT_EQ(tk().str({Editor::canvas_path, "itemcget", more, "-text"}), "続");
  EXPECT_EQ(tk().str({Editor::canvas_path, "itemcget", box, "-fill"}), "red");
  // Made at once again after the batch.
  const long after = c.create_text(3, 4, {"-text", "人"});
  EXPECT_EQ(raw(after, "type"), "text");
}

TEST_F(CanvasBatchTest, AQueueOfManyItemsIsMadeInRunsWithTheIdsHandedOut) {
  auto& c = canvas();
  std::vector<long> ids;
  tk::Batch batch(c);
  for (int i = 0; i < 10000; ++i)
    ids.push_back(c.create_text(i % 100, i / 100, {"-text", std::to_string(i), "-tags", "many"}));
  batch.finish();
  ASSERT_EQ(c.find_withtag("many"), ids);
  for (int i : {0, 4095, 4096, 8192, 9999})
    EXPECT_EQ(tk().str({Editor::canvas_path, "itemcget", ids[i], "-text"}), std::to_string(i));
}

TEST_F(CanvasBatchTest, AZoomedCanvasMakesItemsAtOnceAndInOrder) {
  auto& c = canvas();
  c.set_zoom(2.0);
  tk::Batch batch(c);
  const long a = c.create_rectangle({10, 10, 50, 50}, {"-tags", "z"});
  const long b = c.create_text(20, 30, {"-text", "字", "-tags", "z"});
  batch.finish();
  EXPECT_EQ(c.find_withtag("z"), (std::vector<long>{a, b}));
  EXPECT_EQ(tk().to_doubles(tk().call({Editor::canvas_path, "coords", a})),
            (std::vector<double>{20, 20, 100, 100}));
  EXPECT_EQ(c.coords(b), (std::vector<double>{20, 30}));
  c.set_zoom(1.0);
}

TEST_F(CanvasBatchTest, AnItemTheCanvasRefusesIsAnErrorAtTheEndAndTheQueueEmpties) {
  auto& c = canvas();
  {
    tk::Batch batch(c);
    c.create_text(20, 30, {"-text", "a", "-tags", "bad"});
    c.create_text(20, 30, {"-fill", "no such colour", "-tags", "bad"});
    c.create_text(20, 30, {"-text", "never", "-tags", "bad"});
    EXPECT_THROW(batch.finish(), tk::TclError);
  }
  EXPECT_EQ(c.find_withtag("bad").size(), 1u);
  const long next = c.create_text(1, 1, {"-text", "ok"});
  EXPECT_EQ(raw(next, "type"), "text");
}

// The zoom takes the fonts texts were made with from the wrapper, not from Tk: whatever way a
// text got its font, at 200% it is drawn at twice its size, and at 100% as it was.
TEST_F(CanvasBatchTest, AZoomDrawsEveryTextInTheFontItHas) {
  auto& c = canvas();
  auto font = [](int size) { return tk::Obj{"IPAMincho", size}; };
  std::vector<long> texts;
  texts.push_back(c.create_text(10, 10, {"-text", "a", "-font", font(10)}));
  {
    tk::Batch batch(c);
    texts.push_back(c.create_text(20, 10, {"-text", "b", "-font", font(11), "-tags", "t"}));
    texts.push_back(c.create_text(30, 10, {"-text", "c", "-font", font(12), "-tags", "t"}));
    // Refused: the text after it is never made, and the next one takes the id it was given.
    c.create_text(40, 10, {"-fill", "no such colour", "-font", font(30)});
    c.create_text(40, 10, {"-text", "never", "-font", font(31)});
    EXPECT_THROW(batch.finish(), tk::TclError);
  }
  texts.push_back(c.create_text(40, 10, {"-text", "d", "-font", font(13)}));
  texts.push_back(c.create_text(50, 10, {"-text", "e"}));  // Tk's default font
  texts.push_back(tk().to_long(tk().call(
      {Editor::canvas_path, "create", "text", 60, 10, "-text", "f", "-font", font(14)})));
  const long changed = c.create_text(70, 10, {"-text", "g", "-font", font(15)});
  texts.push_back(changed);
  c.itemconfigure(changed, {"-font", font(16)});

  auto raw_font = [&](long id) { return tk().str({Editor::canvas_path, "itemcget", id, "-font"}); };
  auto size = [&](const std::string& f) { return tk().to_long(tk().to_list(f).at(1)); };
  auto zoom_and_back = [&] {
    std::vector<std::string> fonts;
    for (long id : texts) fonts.push_back(raw_font(id));
    c.set_zoom(2.0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i == 4) continue;  // a named font stays as it is
      EXPECT_EQ(size(raw_font(texts[i])), 2 * size(fonts[i])) << i;
    }
    c.set_zoom(1.0);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(raw_font(texts[i]), fonts[i]) << i;
  };
  EXPECT_EQ(size(raw_font(changed)), 16);
  zoom_and_back();
  c.itemconfigure("t", {"-font", font(17)});
  EXPECT_EQ(size(raw_font(texts[1])), 17);
  zoom_and_back();
  zoom_and_back();
}

// Opening draws through the queue: the same drawing as when each item is made at once.
TEST_F(CanvasBatchTest, AnOpenedDocumentIsDrawnAsItsObjectsDrawThemselves) {
  testing::TempDir dir{"vemmo_batch"};
  write_document(dir / "a.sav", testing::sample_entries(), testing::sample_settings());
  ed().feature<DocFiles>()->open_file(dir / "a.sav");
  update();
  const auto opened = canvas_state();
  // Each object drawn again, one item at a time.
  canvas().remove("vemmo");
  for (const auto& e : ed().doc.registry.entries())
    ed().redraw_kind.at(e.obj->type)(*e.obj);
  update();
  EXPECT_EQ(canvas_state(), opened);
}

}  // namespace
}  // namespace vemmo
