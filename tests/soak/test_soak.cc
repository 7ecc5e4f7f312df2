// The seeded soak, and replays of the faults it found.
#include <cstdlib>
#include <functional>
#include <iostream>

#include "tests/soak/soak.h"

namespace vemmo::testing {
namespace {

// `make soak STEPS=N SEED=S` runs this with other numbers.
TEST_F(SoakTest, SeededStepsKeepTheDocumentWhole) {
  const char* seed_text = std::getenv("VEMMO_SOAK_SEED");
  const char* steps_text = std::getenv("VEMMO_SOAK_STEPS");
  const std::uint64_t seed = seed_text ? std::stoull(seed_text) : 20261216;
  const int steps = steps_text ? std::stoi(steps_text) : 1000;
  std::cout << "soak seed " << seed << ", " << steps << " steps" << std::endl;
  soak(seed, steps);
}

// Found by the soak: a long date column drawn upwards from a box in the first row stands above
// the sheet, and inserting a column before the box left those texts behind. (Without a 続柄,
// which a long date would otherwise give way to by starting below it.)
TEST_F(SoakTest, ColumnInsertionMovesTextsStandingAboveTheSheet) {
  // Too long to fit the box even at the smallest size the box draws its texts at.
  std::string date;
  for (int i = 0; i < 3; ++i) date += "大阪府大阪市北区梅田一丁目二番三号";
  const std::array<std::string, 5> texts{"", "山田", date, "", ""};
  auto b = place_box(cell_of(3, 0), texts);
  const std::string atrb = std::to_string(b->absid) + "atrb";
  ASSERT_LT(canvas().bbox(atrb)[1], 0) << "the texts reach above the sheet";
  std::vector<std::vector<double>> before;
  for (long id : canvas().find_withtag(atrb)) before.push_back(canvas().coords(std::to_string(id)));
  ed().rc_coord = xmargin + xttl - xspace / 2.0;
  ed().ops.at("onercins_column")();
  update();
  std::vector<std::vector<double>> after;
  for (long id : canvas().find_withtag(atrb)) after.push_back(canvas().coords(std::to_string(id)));
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i], (std::vector<double>{before[i][0] + xttl, before[i][1]}));
  EXPECT_EQ(check_invariants(), std::vector<std::string>{});
  ed().ops.at("undo")();
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(canvas().coords(std::to_string(canvas().find_withtag(atrb)[i])), before[i]);
}

// The checks themselves: each broken document is reported, a whole one is not.
TEST_F(SoakTest, ChecksReportABrokenDocument) {
  struct Case {
    const char* name;
    std::function<void(Vemmo& a, Vemmo& b)> harm;
    const char* reported;
  };
  const std::vector<Case> cases = {
      {"a memo listed that is not there", [](Vemmo& a, Vemmo&) { a.memoids.push_back(99); },
       "lists missing memo 99"},
      {"a line listed that does not end at the box",
       [](Vemmo& a, Vemmo&) { a.lineids.push_back(a.absid); }, "lists missing line"},
      {"a rectangle moved behind the box's back",
       [this](Vemmo& a, Vemmo&) { canvas().move(std::to_string(a.kuid), 140, 0); },
       "differs from the canvas"},
      {"an item nobody owns",
       [this](Vemmo&, Vemmo&) {
         canvas().create_text(500, 500,
                              {"-text", "x", "-tags", tk::Obj{"vemmo", "memo", "77memo"}});
       },
       "orphaned memo text"},
      {"a stray item",
       [this](Vemmo&, Vemmo&) {
         canvas().create_rectangle({5, 5, 9, 9});
       },
       "belongs to nothing"},
      {"texts of a box deleted",
       [this](Vemmo& a, Vemmo&) { canvas().remove(std::to_string(a.absid) + "atrb"); },
       "has not the text items of its fields"},
      {"an undo record naming a box that is gone",
       [this](Vemmo&, Vemmo& b) {
         Value snap = b.to_value();
         snap.as_instance().state.set("absid", Value(55));
         ed().undolist.push({"ADD", "BOX", snap});
       },
       "needs box 55"},
      {"a deletion record restoring a box that is there",
       [this](Vemmo& a, Vemmo&) {
         ed().undolist.push({"DEL", "BOX", List{{a.to_value()}}});
       },
       "twice"},
  };
  const std::array<std::string, 5> texts{"長男", "山田太郎", "昭和1年2月3日", "", "東京都"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = place_box(cell_of(0, 0), texts);
    auto b = place_box(cell_of(2, 1), texts);
    EXPECT_EQ(check_invariants(), std::vector<std::string>{});
    c.harm(*a, *b);
    auto bad = check_invariants();
    std::string all;
    for (const auto& s : bad) all += s + "\n";
    EXPECT_NE(all.find(c.reported), std::string::npos) << all;
    // A clean sheet for the next case.
    ed().undolist.clear();
    ed().doc.registry.clear();
    canvas().remove("vemmo");
    for (long id : canvas().find_all())
      if (canvas().gettags(id).empty()) canvas().remove(std::to_string(id));
  }
}

}  // namespace
}  // namespace vemmo::testing
