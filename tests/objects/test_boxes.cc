// Person boxes on a real canvas: text placement, creation, dialog, drag, deletion and undo.
#include <algorithm>
#include <set>

#include "edit/undo.h"
#include "objects/box_ui.h"
#include "objects/vemmo_dialog.h"
#include "tests/support/editor_fixture.h"

namespace vemmo::testing {
namespace {

class BoxTest : public EditorTest {
 protected:
  std::shared_ptr<Vemmo> place(const Cell& cell, const std::array<std::string, 5>& t = {}) {
    return place_box(cell, t);
  }
  // Positions of a box's text items of one field, in creation order.
  std::vector<std::pair<double, double>> items(const Vemmo& b, const char* field) {
    std::vector<std::pair<double, double>> out;
    for (long id : canvas().find_withtag(std::to_string(b.absid) + "atrb")) {
      auto tags = canvas().gettags(id);
      if (std::find(tags.begin(), tags.end(), field) == tags.end()) continue;
      auto c = canvas().coords(id);
      out.emplace_back(c[0], c[1]);
    }
    return out;
  }
  std::vector<std::string> texts(const Vemmo& b, const char* field) {
    std::vector<std::string> out;
    for (long id : canvas().find_withtag(std::to_string(b.absid) + "atrb")) {
      auto tags = canvas().gettags(id);
      if (std::find(tags.begin(), tags.end(), field) != tags.end())
        out.push_back(canvas().itemcget(id, "-text"));
    }
    return out;
  }
  // Fills the box dialog's fields and presses OK (or Cancel).
  void answer_box_dialog(std::array<std::string, 5> t, bool ok = true) {
    answer_next_dialog([this, t, ok](const std::string& top) {
      const std::string body = top + ".body";
      const char* names[] = {".zoku", ".name", ".birth", ".die", ".addr"};
      for (int i = 0; i < 5; ++i) fill(body + names[i], t[i]);
      tk().call({top + (ok ? ".box.ok" : ".box.cancel"), "invoke"});
    });
  }
  const UndoStack& undo_stack() { return ed().undolist; }
};

TEST_F(BoxTest, TextsSitAtTheirPlaces) {
  start();
  auto b = place({50, 50, 130, 200},
                 {"長男", "山田太郎", "平成29年3月31日", "令和5年1月2日", "東京都千代田区"});
  auto z = items(*b, "zoku");
  ASSERT_EQ(z.size(), 2u);
  EXPECT_EQ(z[0], std::make_pair(120.0, 53.0));
  EXPECT_EQ(z[1], std::make_pair(120.0, 66.0));
  EXPECT_EQ(items(*b, "name"),
            (std::vector<std::pair<double, double>>{{90, 93}, {90, 109}, {90, 125}, {90, 141}}));
  auto birth = items(*b, "birth");
  ASSERT_EQ(birth.size(), 8u);
  EXPECT_EQ(birth.front(), std::make_pair(120.0, 93.0));
  EXPECT_EQ(birth.back(), std::make_pair(120.0, 184.0));  // its row ends at 197
  auto die = items(*b, "die");
  ASSERT_FALSE(die.empty());
  for (auto& p : die) EXPECT_EQ(p.first, 60);
  auto addr = items(*b, "addr");
  ASSERT_EQ(addr.size(), 7u);
  for (size_t i = 0; i < addr.size(); ++i)
    EXPECT_EQ(addr[i], std::make_pair(138.0, 113.0 + 10.0 * i));
  // Every text item carries the box's tags and the fonts of its field.
  for (long id : canvas().find_withtag(std::to_string(b->absid) + "atrb")) {
    auto tags = canvas().gettags(id);
    EXPECT_EQ(tags[0], "vemmo");
    EXPECT_EQ(tags[1], "box");
    EXPECT_EQ(canvas().itemcget(id, "-anchor"), "n");
  }
  EXPECT_EQ(texts(*b, "birth"),
            (std::vector<std::string>{"平", "成", "29", "年", "3", "月", "31", "日"}));
}

TEST_F(BoxTest, AFourCharacterRelationshipAndAnEightPartDateDoNotOverlap) {
  start();
  for (int col = 0; col < 2; ++col) {
    const double x0 = 50 + 140 * col;
    auto b = place({x0, 50, x0 + 80, 200},
                   {col == 0 ? "被相続人" : "長男の妻", "山田花子", "平成29年3月31日", "", ""});
    const std::string atrb = std::to_string(b->absid) + "atrb";
    auto zoku = canvas().bbox(tk::Obj("zoku&&" + atrb));
    auto birth = canvas().bbox(tk::Obj("birth&&" + atrb));
    ASSERT_EQ(zoku.size(), 4u);
    ASSERT_EQ(birth.size(), 4u);
    // Both stand in the right-hand column; the date begins below the relationship. Both are
    // drawn smaller (8 and 9 pt), so that the date still ends 3 pixels above the bottom.
    EXPECT_LT(birth[0], zoku[2]);
    EXPECT_LE(zoku[3], birth[1]);
    auto rows = items(*b, "birth");
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.front(), std::make_pair(x0 + 71, 101.0));
    EXPECT_EQ(rows.back(), std::make_pair(x0 + 71, 185.0));
  }
}

// A marked relationship beside a date in 漢数字 would run out of the box: both are drawn at the
// largest size that fits, the document keeps the sizes chosen, and the box dialog tells it.
TEST_F(BoxTest, TextsThatWouldLeaveTheBoxAreDrawnSmallerAndTheDialogTellsIt) {
  start();
  auto b = place({50, 50, 130, 200}, {"妻（申出人）", "山田花子", "昭和二十五年三月四日", "", ""});
  // The relationship at 6 pt (rows of 8 pixels, 6 from the right edge), the date at 7 pt (9
  // pixels, 7 from the edge), 3 pixels below it.
  auto zoku = items(*b, "zoku");
  ASSERT_EQ(zoku.size(), 6u);
  EXPECT_EQ(zoku.front(), std::make_pair(124.0, 53.0));
  EXPECT_EQ(zoku.back(), std::make_pair(124.0, 93.0));  // ends at 101
  auto birth = items(*b, "birth");
  ASSERT_EQ(birth.size(), 10u);
  EXPECT_EQ(birth.front(), std::make_pair(123.0, 107.0));
  EXPECT_EQ(birth.back(), std::make_pair(123.0, 188.0));  // ends at 197, inside the box
  auto font_of = [this, b](const char* field) {
    std::set<std::string> fonts;
    for (long id : canvas().find_withtag(std::string(field) + "&&" + std::to_string(b->absid) + "atrb"))
      fonts.insert(canvas().itemcget(id, "-font"));
    return fonts;
  };
  EXPECT_EQ(font_of("zoku"), std::set<std::string>{"IPA明朝 6"});
  EXPECT_EQ(font_of("birth"), std::set<std::string>{"IPA明朝 7"});
  EXPECT_EQ(font_of("name"), std::set<std::string>{"IPA明朝 12"});
  EXPECT_EQ(b->size_zoku, 10);
  EXPECT_EQ(b->size_birth, 10);
  EXPECT_EQ(b->to_value().as_instance().state.find("size_zoku")->as_int(), 10);

  // The dialog says so, and follows what is typed: a plain 妻 fits at 10 pt.
  std::string before, after;
  answer_next_dialog([&](const std::string& top) {
    const std::string note = top + Vemmo_dialog::fit_label;
    before = tk().str({note, "cget", "-text"});
    const std::string zoku_field = top + Vemmo_dialog::zoku_field;
    fill(zoku_field, "妻");
    force_focus(zoku_field);
    xdo({"key", "End"});
    settle();
    after = tk().str({note, "cget", "-text"});
    tk().call({top + Vemmo_dialog::ok_button, "invoke"});
  });
  double_click(70, 60);
  EXPECT_EQ(before, "ボックスに収まるよう小さく表示しています（続柄 10→6pt、生年月日 10→7pt）");
  EXPECT_EQ(after, "");
  EXPECT_EQ(font_of("zoku"), std::set<std::string>{"IPA明朝 10"});
  EXPECT_EQ(font_of("birth"), std::set<std::string>{"IPA明朝 10"});
}

TEST_F(BoxTest, NameColumnsAreCentred) {
  start();
  struct Case {
    std::string name;
    std::vector<double> xs;  // x of each column, first line rightmost
  };
  const Case cases[] = {
      {"太郎", {90}},
      {"山田\n太郎", {98, 82}},
      {"山\n田\n太", {106, 90, 74}},
      {"山\n田\n太\n郎", {106, 90, 74, 58}},  // four sit half a column left of centre
  };
  int col = 0;
  for (const auto& c : cases) {
    auto b = place({50 + 140 * col, 50, 130 + 140 * col, 200}, {"", c.name, "", "", ""});
    std::vector<double> xs;
    for (auto& p : items(*b, "name"))
      if (xs.empty() || xs.back() != p.first) xs.push_back(p.first);
    for (auto& x : xs) x -= 140 * col;
    EXPECT_EQ(xs, c.xs) << c.name;
    ++col;
  }
}

TEST_F(BoxTest, EmptyTextsMakeTheItemsTheyShould) {
  start();
  auto b = place({50, 50, 130, 200}, {"", "\n太郎", "", "", ""});
  EXPECT_EQ(texts(*b, "zoku"), std::vector<std::string>{""});
  EXPECT_EQ(texts(*b, "birth"), std::vector<std::string>{""});
  EXPECT_EQ(texts(*b, "die"), std::vector<std::string>{""});
  EXPECT_EQ(texts(*b, "name").size(), 3u);  // an empty column still draws its one row
  EXPECT_TRUE(texts(*b, "addr").empty());   // an empty address column draws nothing

  auto never =
      std::make_shared<Vemmo>(std::vector<double>{190, 50, 270, 200}, ed().doc.default_box_styles);
  never->absid = 99;
  ed().feature<Boxes>()->mkkukei(*never);
  ed().feature<Boxes>()->show_vemmo(*never);
  EXPECT_TRUE(texts(*never, "name").empty());
  EXPECT_TRUE(texts(*never, "addr").empty());
}

TEST_F(BoxTest, DiagonalsFollowTheirSetting) {
  start();
  struct Case {
    int diag;
    std::vector<tk::Coords> lines;
  };
  const Case cases[] = {
      {no_diag, {}},
      {l_diag, {{50, 200, 130, 50}}},
      {r_diag, {{50, 50, 130, 200}}},
      {both_diag, {{50, 200, 130, 50}, {50, 50, 130, 200}}},
  };
  auto b = place({50, 50, 130, 200});
  for (const auto& c : cases) {
    b->diagline = c.diag;
    ed().feature<Boxes>()->show_diagline(*b);
    std::vector<tk::Coords> got;
    for (long id : canvas().find_withtag(std::to_string(b->absid) + "diag")) {
      got.push_back(canvas().coords(id));
      EXPECT_EQ(
          canvas().gettags(id),
          (std::vector<std::string>{"vemmo", "box", "diag", std::to_string(b->absid) + "diag"}));
    }
    EXPECT_EQ(got, c.lines) << c.diag;
  }
}

TEST_F(BoxTest, BoxModeCreatesOnFreeCellsOnly) {
  start();
  ed().set_mode("Box");
  answer_box_dialog({"妻", "山田花子", "", "", ""});
  click(100, 100);
  ASSERT_EQ(ed().doc.registry.size(), 1u);
  auto b = std::dynamic_pointer_cast<Vemmo>(ed().doc.registry.entries()[0].obj);
  EXPECT_EQ(b->name, "山田花子");
  EXPECT_EQ(b->absid, 1);
  EXPECT_EQ(ed().doc.registry.entries()[0].cid, b->kuid);
  ASSERT_EQ(undo_stack().size(), 1u);
  EXPECT_EQ(undo_stack().top().op, "ADD");
  EXPECT_TRUE(ed().is_modified());

  // The gap, the margin and the occupied cell open no dialog and change nothing.
  for (auto [x, y] : {std::pair{150.0, 100.0}, std::pair{20.0, 100.0}, std::pair{100.0, 120.0}}) {
    click(x, y);
    EXPECT_EQ(tk().str({"grab", "current"}), "");
  }
  EXPECT_EQ(ed().doc.registry.size(), 1u);
  EXPECT_EQ(undo_stack().size(), 1u);
}

TEST_F(BoxTest, CancelledCreationLeavesOnlyAUsedAbsid) {
  start();
  ed().doc.default_box_styles.diagline = both_diag;
  ed().set_mode("Box");
  answer_box_dialog({"", "", "", "", ""}, false);
  click(100, 100);
  EXPECT_TRUE(ed().doc.registry.empty());
  EXPECT_TRUE(undo_stack().empty());
  EXPECT_TRUE(ed().is_modified());
  EXPECT_EQ(ed().doc.registry.absidnow(), 2);
  EXPECT_TRUE(canvas().find_withtag("vemmo").empty());
}

TEST_F(BoxTest, DoubleClickEditsAndRecordsOnlyChanges) {
  start();
  auto b = place({50, 50, 130, 200}, {"長男", "山田太郎", "", "", "東京都"});
  struct Case {
    std::array<std::string, 5> typed;
    bool change;
  };
  const Case cases[] = {
      {{"長男", "山田太郎", "", "", "東京都"}, false},
      {{"長男", "山田太郎\n  ", "", "", "東京都\n"}, false},    // trailing blanks are trimmed
      {{"長男 ", "山田太郎", "", "", "東京都"}, true},          // but not in the relationship
      {{"長男 ", "山田太郎", "", "平成1年 ", "東京都"}, true},  // nor in a date
  };
  size_t records = 0;
  for (const auto& c : cases) {
    answer_box_dialog(c.typed);
    double_click(70, 70);
    if (c.change) ++records;
    EXPECT_EQ(undo_stack().size(), records) << c.typed[0] << "|" << c.typed[3];
  }
  EXPECT_EQ(b->zoku, "長男 ");
  EXPECT_EQ(undo_stack().top().op, "CHG");
  // Cancel keeps the texts and marks the box.
  answer_box_dialog({"x", "x", "x", "x", "x"}, false);
  double_click(70, 70);
  EXPECT_TRUE(b->edit_cancel);
  EXPECT_EQ(b->name, "山田太郎");
  // Undo brings back the texts before the last change.
  ed().feature<Undo>()->undo();
  auto restored = ed().feature<Boxes>()->find(b->absid);
  EXPECT_EQ(restored->die, "");
  EXPECT_EQ(restored->zoku, "長男 ");
  EXPECT_EQ(texts(*restored, "die"), std::vector<std::string>{""});
}

class DragTest : public BoxTest {
 protected:
  // Presses on the box's empty upper-left area and moves with button 1 held.
  void drag(const std::vector<std::pair<double, double>>& path) {
    press(path.front().first, path.front().second);
    for (size_t i = 1; i < path.size(); ++i) motion(path[i].first, path[i].second);
    release(path.back().first, path.back().second);
    update();
  }
  tk::Coords rect(const Vemmo& b) { return canvas().coords(b.kuid); }
};

TEST_F(DragTest, OneCellStepIsOneRecord) {
  start();
  auto b = place({50, 50, 130, 200});
  drag({{60, 60}, {200, 60}});
  EXPECT_EQ(rect(*b), (tk::Coords{190, 50, 270, 200}));
  EXPECT_EQ(b->kukei, (std::vector<double>{190, 50, 270, 200}));
  ASSERT_EQ(undo_stack().size(), 1u);
  const auto& r = undo_stack().top();
  EXPECT_EQ(r.op, "MOV");
  EXPECT_EQ(r.target, "BOX");
  EXPECT_EQ(
      r.data,
      Value(List{{List{{Value("BOX"), Value(b->absid), List{{Value(-140.0), Value(0.0)}}}}}}));
  // The shadow is gone after the release.
  EXPECT_TRUE(b->skukei.empty());
  EXPECT_TRUE(canvas().find_withtag(*b->skuid).empty());
}

TEST_F(DragTest, InTheGapOnlyTheShadowMovesWithinFortyPixels) {
  start();
  auto b = place({50, 50, 130, 200});
  press(60, 60);
  motion(150, 60);  // gap: p = 90, clamped to 40
  EXPECT_EQ(rect(*b), (tk::Coords{50, 50, 130, 200}));
  EXPECT_EQ(b->skukei, (std::vector<double>{90, 50, 170, 200}));
  motion(75, 45);  // back within 40 on both axes
  EXPECT_EQ(b->skukei, (std::vector<double>{65, 35, 145, 185}));
  release(75, 45);
  EXPECT_TRUE(undo_stack().empty());
}

TEST_F(DragTest, OccupiedTargetRefusesThenFreeCellAccepts) {
  start();
  auto b = place({50, 50, 130, 200});
  place({190, 50, 270, 200});
  press(60, 60);
  motion(200, 60);  // occupied by the other box
  EXPECT_EQ(rect(*b), (tk::Coords{50, 50, 130, 200}));
  motion(340, 60);  // column 2 is free: one step of 280
  release(340, 60);
  EXPECT_EQ(rect(*b), (tk::Coords{330, 50, 410, 200}));
  ASSERT_EQ(undo_stack().size(), 1u);
}

TEST_F(DragTest, ThreeCellsThenThreeUndosReturnCellByCell) {
  start();
  auto b = place({50, 50, 130, 200}, {"長男", "太郎", "", "", ""});
  drag({{60, 60}, {200, 60}, {340, 60}, {340, 290}});
  EXPECT_EQ(rect(*b), (tk::Coords{330, 280, 410, 430}));
  ASSERT_EQ(undo_stack().size(), 3u);
  const tk::Coords expected[] = {{330, 50, 410, 200}, {190, 50, 270, 200}, {50, 50, 130, 200}};
  for (const auto& e : expected) {
    ed().feature<Undo>()->undo();
    EXPECT_EQ(rect(*b), e);
    EXPECT_EQ(b->kukei, std::vector<double>(e.begin(), e.end()));
    // The texts travel with the rectangle.
    EXPECT_EQ(items(*b, "zoku").front().first, e[2] - 10);
  }
  EXPECT_FALSE(ed().is_modified() == false);  // undo leaves the flag alone
}

TEST_F(BoxTest, DeleteModeDeletesAndUndoRestores) {
  start();
  ed().doc.default_box_styles.colors[6] = "#ffcc00";
  auto b = place({190, 280, 270, 430}, {"妻", "山田\n花子", "昭和20年1月1日", "", "大阪府"});
  Absid aid = b->absid;
  long old_kuid = b->kuid;
  ed().set_mode("Del");
  click(200, 290);
  EXPECT_TRUE(ed().doc.registry.empty());
  EXPECT_TRUE(canvas().find_withtag("vemmo").empty());
  ASSERT_EQ(undo_stack().size(), 1u);
  EXPECT_EQ(undo_stack().top().op, "DEL");

  ed().feature<Undo>()->undo();
  auto r = ed().feature<Boxes>()->find(aid);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "山田\n花子");
  EXPECT_EQ(r->bg_color, "#ffcc00");
  EXPECT_NE(r->kuid, old_kuid);
  EXPECT_EQ(ed().doc.registry.find(aid)->cid, r->kuid);
  EXPECT_EQ(canvas().itemcget(r->kuid, "-fill"), "#ffcc00");
  EXPECT_EQ(texts(*r, "name").size(), 4u);
  EXPECT_TRUE(undo_stack().empty());
  // The restored box answers to the mouse again.
  click(200, 290);
  EXPECT_TRUE(ed().doc.registry.empty());
}

TEST_F(BoxTest, ContextMenuOffersItsEntries) {
  start();
  auto b = place({50, 50, 130, 200});
  ed().set_mode("Box");
  event(Editor::canvas_path, "<ButtonPress-3>", {"-x", 60, "-y", 60});
  event(Editor::canvas_path, "<ButtonRelease-3>", {"-x", 60, "-y", 60});
  update();
  EXPECT_EQ(tk().integer({"winfo", "ismapped", Editor::popup_menu}), 1);
  EXPECT_EQ(ed().cur_insta.get(), b.get());
  tk().call({"::tk::MenuUnpost", Editor::popup_menu});
  // The menu's "削除" deletes the box with one record.
  tk().call({Editor::popup_menu, "invoke", "削除"});
  EXPECT_TRUE(ed().doc.registry.empty());
  EXPECT_EQ(undo_stack().top().op, "DEL");
}

TEST_F(BoxTest, UndoEntryFollowsTheStackAtEachMenuBarPress) {
  start();
  auto state = [&] { return tk().str({Editor::edit_menu, "entrycget", 0, "-state"}); };
  EXPECT_EQ(tk().str({Editor::edit_menu, "entrycget", 0, "-label"}), "元に戻す");
  EXPECT_EQ(state(), "normal");  // enabled until the menu bar is first pressed
  ed().pre_menu_bar();
  EXPECT_EQ(state(), "disabled");
  auto b = place({50, 50, 130, 200});
  ed().set_mode("Del");
  click(60, 60);
  ed().pre_menu_bar();
  EXPECT_EQ(state(), "normal");
}

}  // namespace
}  // namespace vemmo::testing
