// The canvas's single-pass walks give what its own commands give, item for item.
#include <algorithm>
#include <random>

#include "tests/support/editor_fixture.h"

namespace vemmo::testing {
namespace {

class CanvasWalkTest : public EditorTest {
 protected:
  // A seeded mix of every item kind the sheet draws and a few it does not: wide outlines,
  // arrows, rotated and hidden texts, items on both sides of every edge.
  void scatter(tk::Canvas& c, unsigned seed) {
    // A fixed seed gives the same 400 items on every run, so a failing rectangle can be
    // reproduced.
    std::mt19937 rng(seed);
    // uniform_int_distribution includes both ends, so at(0, 3) picks any of the four tags.
    auto at = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* tags[] = {"memo", "box", "line", "atrb"};
    for (int i = 0; i < 400; ++i) {
      double x = at(-200, 1400), y = at(-200, 1400);
      // The two random tags may be the same, e.g. {"box", "vemmo", "box"}, which exercises a tag
      // listed twice on one item.
      tk::Obj tag_list{tags[at(0, 3)], "vemmo", tags[at(0, 3)]};
      switch (at(0, 4)) {
        case 0:
          // A width of 0 is allowed, so some rectangles have no visible outline.
          c.create_rectangle({x, y, x + at(1, 120), y + at(1, 80)},
                             {"-width", at(0, 9), "-tags", tag_list});
          break;
        case 1:
          c.create_line({x, y, x + at(-90, 90), y, x + at(-90, 90), y + at(-90, 90)},
                        {"-width", at(1, 6), "-arrow", at(0, 1) ? "last" : "none", "-tags",
                         tag_list});
          break;
        case 2:
          c.create_text(x, y, {"-text", "相続関係", "-angle", at(0, 1) ? 90 : 0, "-anchor",
                               at(0, 1) ? "nw" : "center", "-tags", tag_list});
          break;
        case 3:
          c.create_text(x, y, {"-text", "備考", "-state", "hidden", "-tags", tag_list});
          break;
        default:
          c.create("oval", {x, y, x + at(1, 60), y + at(1, 60)}, {"-tags", tag_list});
      }
    }
  }
};

TEST_F(CanvasWalkTest, AreaSearchEqualsFindOverlappingEnclosedAndWithtag) {
  start();
  tk().call({"canvas", ".walk", "-width", 300, "-height", 300});
  tk::Canvas c(tk(), ".walk");
  // Fails rather than skips when the walks cannot be opened, so the walk path is always tested.
  ASSERT_TRUE(tk::CanvasWalk::open(tk().raw(), ".walk")) << "the walks are off for this toolkit";
  scatter(c, 7);
  std::mt19937 rng(11);
  auto at = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::vector<std::string> tags{"memo", "box", "nosuchtag"};
  std::vector<std::array<double, 4>> rects{{-1e7, 600, 1e7, 1e7},      // a row shift's region
                                           {598, -1e7, 602, 1e7},      // a strip across it
                                           {1200, 1200, 300, 300},     // corners reversed
                                           {100.5, 100.5, 100.5, 100.5}};  // a point
  for (int i = 0; i < 30; ++i) {
    double x = at(-300, 1500), y = at(-300, 1500);
    rects.push_back({x, y, x + at(0, 700), y + at(0, 700)});
  }
  // The same rectangles run once through the walks and once through plain commands, so both paths
  // must match the canvas commands.
  for (bool walks : {true, false}) {
    c.use_walks(walks);
    for (const auto& r : rects) {
      SCOPED_TRACE(::testing::Message() << (walks ? "walk " : "commands ") << r[0] << " " << r[1]
                                        << " " << r[2] << " " << r[3]);
      auto found = c.find_area(r[0], r[1], r[2], r[3], tags);
      std::vector<long> ids, enclosed;
      for (const auto& a : found) {
        ids.push_back(a.id);
        if (a.enclosed) enclosed.push_back(a.id);
      }
      // The ids must match find_overlapping in the same order; the enclosed lists are sorted
      // first, so only their members are compared.
      ASSERT_EQ(ids, c.find_overlapping(r[0], r[1], r[2], r[3]));
      std::vector<long> want_enclosed = c.find_enclosed(r[0], r[1], r[2], r[3]);
      std::sort(want_enclosed.begin(), want_enclosed.end());
      std::sort(enclosed.begin(), enclosed.end());
      ASSERT_EQ(enclosed, want_enclosed);
      // Bit t of a.tags says whether the item carries tags[t]; for "nosuchtag", bit 2 must be 0 on
      // every item.
      for (size_t t = 0; t < tags.size(); ++t) {
        auto with = c.find_withtag(tags[t]);
        for (const auto& a : found)
          ASSERT_EQ((a.tags >> t) & 1, std::count(with.begin(), with.end(), a.id) ? 1u : 0u)
              << "item " << a.id << " tag " << tags[t];
      }
    }
  }
}

TEST_F(CanvasWalkTest, TaggingAListOfItemsEqualsAddtagAndDtagOnEach) {
  start();
  tk().call({"canvas", ".walk"});
  tk::Canvas c(tk(), ".walk");
  for (bool walks : {true, false}) {
    SCOPED_TRACE(walks ? "walks" : "commands");
    c.use_walks(walks);
    // Clears the previous pass's items so find_withtag("moving") sees only this pass.
    c.remove("all");
    // Tags beyond the few an item holds in place make the canvas grow its tag list.
    const long many = c.create_line({0, 0, 10, 10}, {"-tags", tk::Obj{"a", "b", "c", "d", "e"}});
    const long plain = c.create_rectangle({20, 20, 40, 40});
    const long tagged = c.create_text(50, 50, {"-text", "x", "-tags", tk::Obj{"moving", "z"}});
    const long untouched = c.create_rectangle({60, 60, 70, 70}, {"-tags", "keep"});
    // The list holds 999999, which names no item, and plain twice: the expectations show the
    // unknown id is skipped and plain gets "moving" only once.
    const std::vector<long> ids{many, plain, tagged, 999999, plain};
    c.addtag_items("moving", ids);
    EXPECT_EQ(c.gettags(many), (std::vector<std::string>{"a", "b", "c", "d", "e", "moving"}));
    EXPECT_EQ(c.gettags(plain), (std::vector<std::string>{"moving"}));
    // An item that already has the tag keeps it once and in its place.
    EXPECT_EQ(c.gettags(tagged), (std::vector<std::string>{"moving", "z"}));
    EXPECT_EQ(c.find_withtag("moving"), (std::vector<long>{many, plain, tagged}));
    // Moving by tag shifts only the three tagged items; untouched stays where it was.
    c.move("moving", 5, 7);
    EXPECT_EQ(c.coords(plain), (tk::Coords{25, 27, 45, 47}));
    EXPECT_EQ(c.coords(untouched), (tk::Coords{60, 60, 70, 70}));
    // dtag takes off "moving" alone and leaves every other tag as it was.
    c.dtag_items(ids, "moving");
    EXPECT_EQ(c.gettags(many), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(c.gettags(plain).empty());
    EXPECT_EQ(c.gettags(tagged), (std::vector<std::string>{"z"}));
    EXPECT_EQ(c.gettags(untouched), (std::vector<std::string>{"keep"}));
  }
}

}  // namespace
}  // namespace vemmo::testing
