// Redo in the running editor: real shortcut keys, the menu's state, and every kind of step
// redone to exactly the document it was undone from.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/editor.h"
#include "edit/redo.h"
#include "files/document.h"
#include "objects/box_ui.h"
#include "model/vemmo.h"
#include "styles/looks_dialog.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/message_boxes.h"

namespace vemmo {
namespace {

// Canvas ids change with every drawing; the rest of a document must not.
Value without_canvas_ids(Value doc) {
  for (auto& e : doc.as_dict().find("vemmolist")->as_list().items) {
    auto& items = e.as_list().items;
    items[1] = Value(0);
    for (const char* id : {"kuid", "lineid", "skuid"})
      if (Value* v = items[0].as_instance().state.find(id)) *v = Value(0);
  }
  return doc;
}

// What differs between two documents, field by field (empty when they are equal).
std::string differences(const Value& a, const Value& b) {
  std::string out;
  const Dict& da = a.as_dict();
  const Dict& db = b.as_dict();
  for (const auto& [k, v] : da.items) {
    const Value* w = db.find(k.as_str());
    if (k.as_str() == "vemmolist" && w) {
      const auto& la = v.as_list().items;
      const auto& lb = w->as_list().items;
      if (la.size() != lb.size()) out += "objects " + std::to_string(la.size()) + "/" +
                                         std::to_string(lb.size()) + " ";
      for (size_t i = 0; i < std::min(la.size(), lb.size()); ++i) {
        const auto& sa = la[i].items()[0].as_instance().state;
        const auto& sb = lb[i].items()[0].as_instance().state;
        for (const auto& [f, x] : sa.items) {
          const Value* y = sb.find(f.as_str());
          if (!y || !(*y == x)) out += "object " + std::to_string(i) + "." + f.as_str() + " ";
        }
        if (sa.items.size() != sb.items.size()) out += "object " + std::to_string(i) + " fields ";
      }
    } else if (!w || !(*w == v)) {
      out += k.as_str() + " ";
    }
  }
  return out;
}

// Undo hands out no absid twice and may put a restored object at the end of the registry:
// the document after an undo is compared without the counter and in absid order.
Value as_undone(Value doc) {
  doc.as_dict().set("absidnow", Value(0));
  auto& items = doc.as_dict().find("vemmolist")->as_list().items;
  std::sort(items.begin(), items.end(), [](const Value& x, const Value& y) {
    return x.items()[2].as_int() < y.items()[2].as_int();
  });
  return doc;
}

class RedoTest : public testing::EditorTest {
 protected:
  Value document() { return without_canvas_ids(Redo(ed()).capture()); }
  std::shared_ptr<Vemmo> box_with_record(int col, int row) {
    auto b = place_box(cell_of(col, row), std::array<std::string, 5>{"長男", "山田一郎", "", "", ""});
    ed().undolist.push({"ADD", "BOX", ed().feature<Boxes>()->snapshot(*b)});
    return b;
  }
  std::string entry_state(const std::string& label) {
    ed().pre_menu_bar();
    return tk().str({Editor::edit_menu, "entrycget", label, "-state"});
  }
};

TEST_F(RedoTest, ADeletedBoxComesBackWithCtrlZAndGoesAgainWithCtrlY) {
  start();
  auto b = box_with_record(1, 1);
  const Absid aid = b->absid;
  EXPECT_EQ(entry_state("やり直し"), "disabled");
  ed().cur_insta = b;
  ed().ops.at("popdelete")();
  ASSERT_EQ(ed().doc.registry.find(aid), nullptr);

  real_key("ctrl+z");
  settle();
  ASSERT_NE(ed().doc.registry.find(aid), nullptr);
  EXPECT_EQ(entry_state("やり直し"), "normal");
  real_key("ctrl+y");
  settle();
  EXPECT_EQ(ed().doc.registry.find(aid), nullptr);
  EXPECT_EQ(entry_state("やり直し"), "disabled");
  EXPECT_TRUE(ed().is_modified());

  real_key("ctrl+z");
  settle();
  ASSERT_NE(ed().doc.registry.find(aid), nullptr);
  real_key("ctrl+shift+z");
  settle();
  EXPECT_EQ(ed().doc.registry.find(aid), nullptr);
  // Undo twice (the deletion, then the addition), redo once: the box is there again.
  real_key("ctrl+z");
  real_key("ctrl+z");
  settle();
  EXPECT_TRUE(ed().doc.registry.empty());
  real_key("ctrl+y");
  settle();
  EXPECT_NE(ed().doc.registry.find(aid), nullptr);
  EXPECT_EQ(entry_state("やり直し"), "normal");
  // Any new step ends what can be redone.
  box_with_record(3, 1);
  EXPECT_EQ(entry_state("やり直し"), "disabled");
  EXPECT_TRUE(background_errors.empty());
}

TEST_F(RedoTest, EachKindOfStepIsRedoneToTheDocumentItWasUndoneFrom) {
  start();
  auto a = box_with_record(1, 1);
  auto b = box_with_record(3, 1);
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"add a box", [&] { box_with_record(5, 3); }},
      {"delete a box",
       [&] {
         ed().cur_insta = b;
         ed().ops.at("popdelete")();
       }},
      {"insert a row",
       [&] {
         ed().rc_coord = 50 + 230 * 1 - 40;
         ed().ops.at("onercins_row")();
       }},
      {"insert a column",
       [&] {
         ed().rc_coord = 50 + 140 * 1 - 30;
         ed().ops.at("onercins_column")();
       }},
      {"make a box's looks the default style",
       [&] {
         answer_next_dialog([this](const std::string& top) {
           fill(top + VemmoLooks_dialog::size_field(1), "15");
           tk().call({top + VemmoLooks_dialog::setdef_button, "invoke"});
           tk().call({top + VemmoLooks_dialog::cancel_button, "invoke"});
         });
         ed().cur_insta = a;
         ed().ops.at("popstyle")();
       }},
  };
  // Undoing the default style says so in a message box.
  testing::BoxAnswers answers(tk(), {});
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    const Value before = document();
    const size_t depth = ed().undolist.size();
    s.run();
    update();
    ASSERT_EQ(ed().undolist.size(), depth + 1);
    const Value after = document();
    ASSERT_NE(after, before);
    ed().invoke_entry(Editor::edit_menu, "元に戻す");
    EXPECT_EQ(differences(as_undone(document()), as_undone(before)), "");
    ed().invoke_entry(Editor::edit_menu, "やり直し");
    EXPECT_EQ(differences(document(), after), "");
    // And once more, through the same record put back on the stack.
    ed().invoke_entry(Editor::edit_menu, "元に戻す");
    EXPECT_EQ(differences(as_undone(document()), as_undone(before)), "");
    ed().invoke_entry(Editor::edit_menu, "やり直し");
    EXPECT_EQ(differences(document(), after), "");
  }
  // Undo everything, redo everything.
  const Value last = document();
  while (!ed().undolist.empty()) ed().invoke_entry(Editor::edit_menu, "元に戻す");
  EXPECT_TRUE(ed().doc.registry.empty());
  while (!ed().undolist.redo_list().empty()) ed().invoke_entry(Editor::edit_menu, "やり直し");
  EXPECT_EQ(differences(document(), last), "");
  EXPECT_TRUE(background_errors.empty());
}

}  // namespace
}  // namespace vemmo
