// The selection in the running editor, driven by real pointer and key events through the X
// server: clicks with and without Shift and Ctrl, the rubber band, Ctrl+A, Escape, Delete, the
// arrow keys, dragging a selection and Ctrl+X/C/V, each with the saved document compared before
// and after, and after undo and redo.
#include <algorithm>
#include <set>

#include "edit/selection.h"
#include "edit/undo.h"
#include "objects/box_ui.h"
#include "objects/line_ui.h"
#include "objects/memo_ui.h"
#include "model/route.h"
#include "tests/support/editor_fixture.h"
#include "text/tategaki.h"

namespace vemmo::testing {
namespace {

using Texts = std::array<std::string, 5>;

std::vector<double> rect(const Cell& c) { return {double(c[0]), double(c[1]), double(c[2]), double(c[3])}; }

const std::set<std::string> kPressFields{"skuid", "skukei",   "x",    "y",       "evx",
                                         "evy",   "xmov",     "ymov", "keep",    "movtarget",
                                         "drag_flg"};

// A readable form of a document value, one field a line, for differences that show.
std::string text(const Value& v, const std::string& indent = "") {
  switch (v.kind()) {
    case Value::Kind::kNone: return "None";
    case Value::Kind::kBool: return v.as_bool() ? "True" : "False";
    case Value::Kind::kInt: return std::to_string(v.as_int());
    case Value::Kind::kFloat: return std::to_string(v.as_float());
    case Value::Kind::kStr: return '"' + v.as_str() + '"';
    case Value::Kind::kBytes: return "b''";
    case Value::Kind::kList:
    case Value::Kind::kTuple: {
      std::string out = "[";
      for (const auto& i : v.items()) out += text(i, indent) + ", ";
      return out + "]";
    }
    case Value::Kind::kDict: {
      std::string out = "{\n";
      for (const auto& [k, x] : v.as_dict().items)
        // A press leaves its drag bookkeeping in an object; that is no part of what is compared.
        if (!k.is_str() || !kPressFields.contains(k.as_str())) out += indent + "  " + text(k) + ": " + text(x, indent + "  ") + "\n";
      return out + indent + "}";
    }
    case Value::Kind::kInstance:
      return v.as_instance().name + text(Value(v.as_instance().state), indent);
  }
  return "?";
}

Rect rect_of(const Vemmo& b) { return {b.kukei[0], b.kukei[1], b.kukei[2], b.kukei[3]}; }

class SelectionTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    start();
    // A couple with a child hung from their marriage line, a memo linked to the husband, a
    // box apart in the first column, and a free memo.
    husband = place_box(cell_of(1, 1), Texts{"夫", "山田太郎", "昭和10年1月1日", "", "東京都"});
    wife = place_box(cell_of(2, 1), Texts{"妻", "山田花子", "昭和12年2月2日", "平成20年3月3日", ""});
    child = place_box(cell_of(1, 3), Texts{"長男", "山田一郎", "", "", "大阪府"});
    apart = place_box(cell_of(0, 2), Texts{"", "鈴木次郎", "", "", ""});
    marriage = line("fuhu", *husband, *wife, LineTarget::box(husband->absid, rect_of(*husband)),
                    LineTarget::box(wife->absid, rect_of(*wife)));
    hung = line("oyako", *marriage, *child,
                LineTarget::line(marriage->absid, get_fuhuline_cpoint(marriage->linecoords)),
                LineTarget::box(child->absid, rect_of(*child)));
    linked = memo(cell_of(1, 1)[2] + 20.0, cell_of(1, 1)[1] + 60.0, "連動", husband.get());
    free_memo = memo(cell_of(4, 3)[0] + 20.0, cell_of(4, 3)[1] + 20.0, "備考", nullptr);
    ed().undolist.clear();
    update();
  }

  std::shared_ptr<Setsuzoku> line(const std::string& kind, DocObject& a, DocObject& b,
                                  const LineTarget& ta, const LineTarget& tb) {
    auto l = ed().feature<Lines>()->make_line(kind, calclinecoords(kind, ta, tb));
    l->frtoids = {a.absid, b.absid};
    for (DocObject* o : {&a, &b}) {
      if (auto* v = dynamic_cast<Vemmo*>(o)) v->addlineid(l->absid);
      if (auto* s = dynamic_cast<Setsuzoku*>(o)) s->addlineid(l->absid);
    }
    ed().doc.registry.append(l, l->lineid, l->absid);
    return l;
  }
  std::shared_ptr<MemoText> memo(double x, double y, const std::string& text, Vemmo* box) {
    auto m = std::make_shared<MemoText>();
    m->coords = {x, y};
    m->memo = text;
    m->tatememo = Columns{true, memotatenaka(m->memo)};
    m->empty = false;
    m->set_font_size_style(ed().doc.tatefont);
    m->absid = ed().doc.registry.getabsid();
    if (box) {
      m->boxid = box->absid;
      box->memoids.push_back(m->absid);
    }
    ed().feature<Memos>()->memo_show(*m);
    ed().feature<Memos>()->set_tag_bind(*m);
    ed().doc.registry.append(m, 0, m->absid);
    return m;
  }

  std::string doc() { return text(document_without_canvas_ids()); }
  Selection& sel() { return *ed().feature<Selection>(); }
  std::set<Absid> selected() { return sel().ids(); }
  std::set<Absid> ids(std::initializer_list<const DocObject*> objs) {
    std::set<Absid> s;
    for (auto* o : objs) s.insert(o->absid);
    return s;
  }
  // A point inside a box, clear of its texts.
  std::pair<long, long> on(const Vemmo& b) { return screen_point(b.kukei[0] + 6, b.kukei[1] + 6); }
  void modified_click(const char* modifier, std::pair<long, long> p) {
    xdo({"mousemove", std::to_string(p.first), std::to_string(p.second)});
    xdo({"keydown", modifier});
    xdo({"click", "1"});
    xdo({"keyup", modifier});
  }
  void real_drag(std::pair<long, long> from, std::pair<long, long> to) {
    xdo({"mousemove", std::to_string(from.first), std::to_string(from.second)});
    xdo({"mousedown", "1"});
    // Through a point on the way, as a hand moves.
    xdo({"mousemove", std::to_string((from.first + to.first) / 2),
         std::to_string((from.second + to.second) / 2)});
    xdo({"mousemove", std::to_string(to.first), std::to_string(to.second)});
    xdo({"mouseup", "1"});
  }
  long marks() { return static_cast<long>(canvas().find_withtag("selmark").size()); }
  // The document as saved, and checks that undo and redo take it back and forth.
  void expect_undo_redo(const std::string& before, const std::string& after) {
    EXPECT_EQ(doc(), after);
    real_key("ctrl+z");
    EXPECT_EQ(doc(), before);
    EXPECT_TRUE(selected().empty());
    real_key("ctrl+y");
    EXPECT_EQ(doc(), after);
  }

  std::shared_ptr<Vemmo> husband, wife, child, apart;
  std::shared_ptr<Setsuzoku> marriage, hung;
  std::shared_ptr<MemoText> linked, free_memo;
};

TEST_F(SelectionTest, ClicksPickShiftAndCtrlAddOrRemoveEscapeClearsAndNothingIsSaved) {
  const std::string at_start = doc();
  real_click(on(*husband));
  EXPECT_EQ(selected(), ids({husband.get()}));
  EXPECT_GT(marks(), 0);
  modified_click("shift", on(*wife));
  EXPECT_EQ(selected(), ids({husband.get(), wife.get()}));
  modified_click("ctrl", on(*husband));
  EXPECT_EQ(selected(), ids({wife.get()}));
  // A click on a line or a memo picks it alone.
  const auto& r = marriage->linecoords;
  real_click(screen_point((3 * r[0] + r[2]) / 4, (3 * r[1] + r[3]) / 4));
  EXPECT_EQ(selected(), ids({marriage.get()}));
  auto mb = canvas().bbox(std::to_string(free_memo->absid) + "memo");
  real_click(screen_point((mb[0] + mb[2]) / 2, (mb[1] + mb[3]) / 2));
  EXPECT_EQ(selected(), ids({free_memo.get()}));
  // The highlight is no part of the drawing, and picking changed no object nor the undo.
  for (long id : canvas().find_withtag("selmark")) {
    auto tags = canvas().gettags(std::to_string(id));
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "vemmo"), 0);
  }
  EXPECT_EQ(doc(), at_start);
  EXPECT_TRUE(ed().undolist.empty());
  real_key("Escape");
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(marks(), 0);
  // A click on an empty place clears too.
  real_click(on(*husband));
  real_click(screen_point(cell_of(6, 2)[0] + 30.0, cell_of(6, 2)[1] + 30.0));
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(marks(), 0);
}

TEST_F(SelectionTest, RubberBandThenDeleteRemovesTheGroupInOneStep) {
  // Around the couple and the child, not the box apart nor the free memo.
  real_drag(screen_point(cell_of(1, 1)[0] - 10.0, cell_of(1, 1)[1] - 10.0),
            screen_point(cell_of(2, 3)[2] + 10.0, cell_of(2, 3)[3] + 10.0));
  EXPECT_EQ(selected(), ids({husband.get(), wife.get(), child.get(), marriage.get(), hung.get(),
                             linked.get()}));
  const std::string before = doc();
  real_key("Delete");
  EXPECT_EQ(ed().doc.registry.size(), 2u);
  EXPECT_TRUE(ed().doc.registry.find(apart->absid));
  EXPECT_TRUE(ed().doc.registry.find(free_memo->absid));
  EXPECT_EQ(ed().undolist.size(), 1u);
  EXPECT_EQ(marks(), 0);
  expect_undo_redo(before, doc());
}

TEST_F(SelectionTest, ArrowKeysMoveTheSelectionAndRefuseWithEverythingLeftAsItWas) {
  // Refused: the box apart would leave the sheet; the husband would land on his wife.
  struct Refusal {
    std::shared_ptr<Vemmo> box;
    const char* key;
  };
  const Refusal refusals[] = {{apart, "Left"}, {husband, "Right"}};
  for (const auto& r : refusals) {
    real_click(on(*r.box));
    const size_t steps = ed().undolist.size();
    const std::string at = doc();
    answer_message_box("ok");
    real_key(r.key);
    ASSERT_FALSE(message_boxes.empty());
    EXPECT_EQ(message_boxes.back().title, "移動できません");
    EXPECT_EQ(doc(), at);
    EXPECT_EQ(ed().undolist.size(), steps);
    message_boxes.clear();
  }
  real_key("ctrl+a");
  EXPECT_EQ(selected().size(), ed().doc.registry.size());
  const std::string before = doc();
  real_key("Right");
  for (const auto& b : {husband, wife, child, apart})
    EXPECT_EQ(canvas().coords(std::to_string(b->kuid))[0], b->kukei[0]);
  EXPECT_EQ(husband->kukei[0], cell_of(2, 1)[0]);
  EXPECT_EQ(free_memo->coords[0], cell_of(4, 3)[0] + 20.0 + xttl);
  EXPECT_EQ(ed().undolist.size(), 1u);
  expect_undo_redo(before, doc());
}

// An arrow key routes the lines of a box as one drag step of that box does.
TEST_F(SelectionTest, AnArrowKeyRoutesLinesAsADragStep) {
  real_click(on(*child));
  real_key("Down");
  const auto by_key = canvas().coords(std::to_string(hung->lineid));
  real_key("ctrl+z");
  auto& boxes = *ed().feature<Boxes>();
  const double x = child->kukei[0] + 6, y = child->kukei[1] + 6;
  boxes.pressed(*child, x, y);
  boxes.dragging(*child, x, y + yttl);
  boxes.b1release(*child);
  EXPECT_EQ(canvas().coords(std::to_string(hung->lineid)), by_key);
  EXPECT_EQ(hung->linecoords, by_key);
}

TEST_F(SelectionTest, DraggingOneSelectedBoxMovesTheWholeSelectionInOneStep) {
  real_click(on(*husband));
  modified_click("shift", on(*wife));
  const std::string before = doc();
  // One row down and one column right, by the husband.
  real_drag(on(*husband), screen_point(cell_of(2, 2)[0] + 6.0, cell_of(2, 2)[1] + 6.0));
  EXPECT_EQ(husband->kukei[0], cell_of(2, 2)[0]);
  EXPECT_EQ(husband->kukei[1], cell_of(2, 2)[1]);
  EXPECT_EQ(wife->kukei[0], cell_of(3, 2)[0]);
  EXPECT_EQ(wife->kukei[1], cell_of(3, 2)[1]);
  EXPECT_EQ(child->kukei[1], cell_of(1, 3)[1]);
  // The child stayed: its line from the marriage line was routed anew, ending at the child.
  EXPECT_EQ(hung->linecoords.back(), child->kukei[1]);
  EXPECT_EQ(ed().undolist.size(), 1u);
  EXPECT_EQ(selected(), ids({husband.get(), wife.get()}));
  expect_undo_redo(before, doc());
}

TEST_F(SelectionTest, CopyPasteAndCutByKeys) {
  real_drag(screen_point(cell_of(1, 1)[0] - 10.0, cell_of(1, 1)[1] - 10.0),
            screen_point(cell_of(2, 3)[2] + 10.0, cell_of(2, 3)[3] + 10.0));
  real_key("ctrl+c");
  EXPECT_EQ(tk().str({"clipboard", "get"}),
            "夫\t山田太郎\t昭和10年1月1日\t\t東京都\n"
            "妻\t山田花子\t昭和12年2月2日\t平成20年3月3日\t\n"
            "長男\t山田一郎\t\t\t大阪府\n");
  const size_t objects = ed().doc.registry.size();
  const std::string before = doc();
  // The cell last clicked takes the group's first row and column.
  real_click(screen_point(cell_of(5, 0)[0] + 30.0, cell_of(5, 0)[1] + 30.0));
  real_key("ctrl+v");
  ASSERT_EQ(ed().doc.registry.size(), objects + 6);
  std::vector<std::shared_ptr<Vemmo>> pasted;
  std::vector<std::shared_ptr<Setsuzoku>> lines;
  std::shared_ptr<MemoText> memo;
  for (size_t i = objects; i < ed().doc.registry.size(); ++i) {
    auto o = ed().doc.registry.entries()[i].obj;
    if (auto b = std::dynamic_pointer_cast<Vemmo>(o)) pasted.push_back(b);
    if (auto l = std::dynamic_pointer_cast<Setsuzoku>(o)) lines.push_back(l);
    if (auto m = std::dynamic_pointer_cast<MemoText>(o)) memo = m;
  }
  ASSERT_EQ(pasted.size(), 3u);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_TRUE(memo);
  EXPECT_EQ(pasted[0]->kukei, rect(cell_of(5, 0)));
  EXPECT_EQ(pasted[1]->kukei, rect(cell_of(6, 0)));
  EXPECT_EQ(pasted[2]->kukei, rect(cell_of(5, 2)));
  EXPECT_EQ(pasted[1]->name, "山田花子");
  EXPECT_EQ(lines[0]->frtoids, (std::vector<Absid>{pasted[0]->absid, pasted[1]->absid}));
  EXPECT_EQ(lines[1]->frtoids, (std::vector<Absid>{lines[0]->absid, pasted[2]->absid}));
  EXPECT_EQ(memo->boxid, pasted[0]->absid);
  // Its lines are the editor's own routes for the new places.
  EXPECT_EQ(lines[0]->linecoords,
            calclinecoords("fuhu", LineTarget::box(pasted[0]->absid, rect_of(*pasted[0])),
                           LineTarget::box(pasted[1]->absid, rect_of(*pasted[1]))));
  std::set<Absid> fresh;
  for (size_t i = objects; i < ed().doc.registry.size(); ++i)
    fresh.insert(ed().doc.registry.entries()[i].absid);
  EXPECT_EQ(selected(), fresh);
  EXPECT_EQ(ed().undolist.size(), 1u);
  expect_undo_redo(before, doc());

  // Cut takes the pasted group away in one step.
  real_key("ctrl+a");
  modified_click("ctrl", on(*apart));
  const std::string uncut = doc();
  real_key("ctrl+x");
  EXPECT_EQ(ed().doc.registry.size(), 1u);
  expect_undo_redo(uncut, doc());
}

TEST_F(SelectionTest, TheBoxMenusDeleteTakesTheSelectionWhenItsBoxIsPartOfIt) {
  real_click(on(*husband));
  modified_click("shift", on(*apart));
  auto delete_by_menu = [&](const Vemmo& b) {
    real_click(on(b), 3);
    ASSERT_TRUE(posted(Editor::popup_menu));
    tk().call({Editor::popup_menu, "invoke", "削除"});
    close_menus();
    update();
  };
  delete_by_menu(*wife);  // outside the selection: only the wife goes
  EXPECT_FALSE(ed().doc.registry.find(wife->absid));
  EXPECT_TRUE(ed().doc.registry.find(husband->absid));
  delete_by_menu(*apart);
  EXPECT_FALSE(ed().doc.registry.find(husband->absid));
  EXPECT_FALSE(ed().doc.registry.find(apart->absid));
  EXPECT_TRUE(ed().doc.registry.find(child->absid));
}

}  // namespace
}  // namespace vemmo::testing
