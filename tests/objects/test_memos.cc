// Memos and box-linked memos in the running editor: placement, creation, editing, size and
// style, dragging, linking, and the undo of each.
#include <algorithm>
#include <ostream>

#include "edit/undo.h"
#include "objects/box_ui.h"
#include "objects/memo_dialog.h"
#include "objects/memo_ui.h"
#include "tests/support/editor_fixture.h"
#include "text/tategaki.h"

namespace vemmo::testing {
namespace {

// One canvas text item: the first two values of its coords and its text. operator<< lets gtest
// print a mismatch.
struct Item {
  double x, y;
  std::string text;
  bool operator==(const Item&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "(" << i.x << ", " << i.y << ", \"" << i.text << "\")";
}

class MemoTest : public EditorTest {
 protected:
  tk::Canvas& sheet() { return *ed().canvas; }
  bool exists(const std::string& w) { return tk().integer({"winfo", "exists", w}) != 0; }
  // Picks a colour in the toolkit's colour chooser once it holds the input, noting its title.
  void answer_color_chooser(const std::string& color, std::string* title) {
    // Waits for the next dialog (the chooser), notes its window title through the pointer, then
    // picks the colour.
    answer_next_dialog([this, color, title](const std::string& w) {
      *title = tk().str({"wm", "title", w});
      pick_color(w, color);
    });
  }
  Memos& memos() { return *ed().feature<Memos>(); }
  const UndoStack& undo_stack() { return ed().undolist; }
  // The registered memo of this absid (an undo step may have replaced the object).
  std::shared_ptr<MemoText> memo(Absid aid) { return memos().find(aid); }

  // A registered, drawn memo made as the dialog would make it.
  std::shared_ptr<MemoText> place_memo(double x, double y, const std::string& text,
                                       bool tate = true, std::optional<Absid> boxid = {},
                                       int size = size_me) {
    // Built in the order the editor needs: the absid is taken before the box link so that the
    // box's memoids gets the same id. The memo is drawn and bound before it is put in the registry
    // with cid 0, and update() flushes the drawing.
    auto m = std::make_shared<MemoText>();
    m->coords = {x, y};
    m->memo = text;
    // Columns for vertical layout come from memotatenaka, as the text dialog computes them.
    m->tatememo = Columns{true, memotatenaka(text)};
    m->is_tate = tate;
    m->empty = false;
    m->memo_size = size;
    // Sets memofont from the document's vertical font and memo_size, and must run before memo_show
    // draws with it.
    m->set_font_size_style(ed().doc.tatefont);
    m->absid = ed().doc.registry.getabsid();
    m->boxid = boxid;
    // Both sides of a link are set: the memo's boxid and the box's list of memo ids.
    if (boxid) ed().feature<Boxes>()->find(*boxid)->memoids.push_back(m->absid);
    memos().memo_show(*m);
    memos().set_tag_bind(*m);
    ed().doc.registry.append(m, 0, m->absid);
    update();
    return m;
  }

  std::vector<long> ids(const std::string& tag) { return sheet().find_withtag(tag); }
  // A memo's canvas items carry the tag "<absid>memo", so this collects all of them in canvas
  // order.
  std::vector<Item> items(Absid aid) {
    std::vector<Item> out;
    for (long id : ids(std::to_string(aid) + "memo")) {
      auto c = sheet().coords(id);
      out.push_back({c[0], c[1], sheet().itemcget(id, "-text")});
    }
    return out;
  }
  // {-1, -1, ""} stands for a memo with no items left on the canvas, as after deletion.
  Item first_item(Absid aid) {
    auto all = items(aid);
    return all.empty() ? Item{-1, -1, ""} : all.front();
  }
  std::vector<std::string> fills(Absid aid) {
    std::vector<std::string> out;
    for (long id : ids(std::to_string(aid) + "memo")) out.push_back(sheet().itemcget(id, "-fill"));
    return out;
  }
  // The fill of the box's kuid item, which shows the box-memo mode colour while that mode waits.
  std::string box_fill(const Vemmo& b) { return sheet().itemcget(b.kuid, "-fill"); }

  // Types into the memo text dialog, chooses the writing, then presses OK or Cancel.
  void answer_memo_dialog(const std::string& text, bool tate = true, bool ok = true) {
    // Checks the title first, so a wrong dialog fails the test. Then it fills the text, presses
    // the writing button and closes with OK or Cancel.
    answer_next_dialog([this, text, tate, ok](const std::string& top) {
      EXPECT_EQ(tk().str({"wm", "title", top}), "メモ入力");
      fill(top + Memo_dialog::text_field, text);
      tk().call({top + (tate ? Memo_dialog::tate_button : Memo_dialog::yoko_button), "invoke"});
      tk().call({top + (ok ? Memo_dialog::ok_button : Memo_dialog::cancel_button), "invoke"});
    });
  }
  // A menu entry chosen on this target, as after its context menu was posted.
  void choose(const char* menu, const std::shared_ptr<DocObject>& target, const tk::Obj& entry) {
    // cur_insta is what a posted context menu would have set, and the entry command acts on it.
    ed().cur_insta = target;
    tk().call({menu, "invoke", entry});
    update();
  }
  // A right click at a sheet position; a posted menu is closed again with its grab.
  void right_click(double x, double y) {
    event(Editor::canvas_path, "<ButtonPress-3>", {"-x", x, "-y", y});
    event(Editor::canvas_path, "<ButtonRelease-3>", {"-x", x, "-y", y});
    update();
  }
  bool posted(const char* menu) { return tk().integer({"winfo", "ismapped", menu}) != 0; }
  void close_menus() {
    // tk::MenuUnpost also releases the menu's grab. An empty "grab current" proves no grab
    // outlives the menu.
    tk().call({"tk::MenuUnpost", Editor::memo_pop_menu});
    update();
    EXPECT_EQ(tk().str({"grab", "current"}), "");
  }
  std::string link_entry(const char* option) {
    // The entry at index memopop_iboxmemo is the link/unlink entry, whose label and state change
    // with the target.
    return tk().str({Editor::memo_pop_menu, "entrycget", Editor::memopop_iboxmemo, option});
  }
  // Press, motions with button 1, release. Generated events follow each other closely, so a
  // press within 5 pixels of the last release would make a double click: drags start elsewhere.
  void drag(const std::vector<std::pair<double, double>>& path) {
    press(path.front().first, path.front().second);
    for (size_t i = 1; i < path.size(); ++i) motion(path[i].first, path[i].second);
    release(path.back().first, path.back().second);
    update();
  }
};

// ---- placement ----

TEST_F(MemoTest, VerticalAndHorizontalWritingSitAtTheirPlaces) {
  start();
  struct Case {
    std::string text;
    bool tate;
    int size;
    std::vector<Item> items;
  };
  const Case cases[] = {
      // Columns step fh + 1 = 11 leftwards; rows step fh = int(8 * 96 / 72) = 10.
      {"あいう\n12",
       true,
       8,
       {{300, 200, "あ"}, {300, 210, "い"}, {300, 220, "う"}, {289, 200, "12"}}},
      {"あ\nい", true, 12, {{300, 200, "あ"}, {283, 200, "い"}}},
      {"あいう\n12", false, 8, {{300, 200, "あいう"}, {300, 210, "12"}}},
      {"##ＡＢ\nC＃＃D##\n三行目",
       false,
       12,
       {{300, 200, "ＡＢ"}, {300, 216, "CD"}, {300, 232, "三行目"}}},
  };
  // Size 12: fh = int(12 * 96 / 72) = 16, so columns step 17 (300 to 283) and horizontal rows step
  // 16 (200, 216, 232). The "##" and "＃＃" marks appear in no item.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = place_memo(300, 200, c.text, c.tate, {}, c.size);
    EXPECT_EQ(items(m->absid), c.items);
    const std::string own = std::to_string(m->absid) + "memo";
    for (long id : ids(own)) {
      // Tags in exactly this order: the shared "vemmo" and "memo" tags, then the memo's own.
      EXPECT_EQ(sheet().gettags(id), (std::vector<std::string>{"vemmo", "memo", own}));
      EXPECT_EQ(sheet().itemcget(id, "-anchor"), c.tate ? "n" : "nw");
      EXPECT_EQ(sheet().itemcget(id, "-fill"), "black");
      // The font is a Tcl list of the family and the size, with no style while bold and italic are
      // off.
      EXPECT_EQ(sheet().itemcget(id, "-font"), tk::Obj({"IPA明朝", c.size}).str());
    }
    EXPECT_TRUE(m->displayed);
    // deleteme removes both the canvas items and the registry entry.
    memos().deleteme(*m);
    EXPECT_TRUE(ids(own).empty());
    EXPECT_FALSE(ed().doc.registry.find(m->absid));
  }
}

// ---- creation ----

TEST_F(MemoTest, MemoModeCreatesOneRecordedMemoButNotNextToAnother) {
  start();
  // "Tex" is memo mode: a click on empty sheet opens the text dialog and places the memo at the
  // click.
  ed().set_mode("Tex");
  answer_memo_dialog("メモ\n12");
  click(300, 200);
  ASSERT_EQ(ed().doc.registry.size(), 1u);
  const auto& entry = ed().doc.registry.entries()[0];
  auto m = std::dynamic_pointer_cast<MemoText>(entry.obj);
  ASSERT_TRUE(m);
  EXPECT_EQ(entry.cid, 0);
  // The first absid handed out is 1, and the registry entry's cid is 0.
  EXPECT_EQ(m->absid, 1);
  EXPECT_EQ(m->memo, "メモ\n12");
  EXPECT_FALSE(m->empty);
  EXPECT_FALSE(m->boxid);
  EXPECT_EQ(m->coords, (std::vector<double>{300, 200}));
  EXPECT_EQ(first_item(1), (Item{300, 200, "メ"}));
  ASSERT_EQ(undo_stack().size(), 1u);
  // The ADD record holds the memo's to_value snapshot, taken once the memo is complete.
  EXPECT_EQ(undo_stack().top(), (UndoRecord{"ADD", "MEMO", m->to_value()}));
  EXPECT_TRUE(ed().is_modified());

  // The item closest to the click is the memo: no dialog, nothing new.
  click(304, 206);
  // No grab means no modal dialog was opened by the second click.
  EXPECT_EQ(tk().str({"grab", "current"}), "");
  EXPECT_EQ(ed().doc.registry.size(), 1u);
  EXPECT_EQ(undo_stack().size(), 1u);

  ed().feature<Undo>()->undo();
  EXPECT_TRUE(ed().doc.registry.empty());
  EXPECT_TRUE(ids("memo").empty());
}

// Undoing the addition deletes a memo that only the registry holds: the deletion must not
// touch it after taking it out of the registry (found by the soak under AddressSanitizer).
TEST_F(MemoTest, UndoingAnAdditionThatOnlyTheRegistryHolds) {
  start();
  ed().set_mode("Tex");
  answer_memo_dialog("メモ");
  click(300, 200);
  ASSERT_EQ(ed().doc.registry.size(), 1u);
  ed().feature<Undo>()->undo();
  EXPECT_TRUE(ed().doc.registry.empty());
  EXPECT_TRUE(ids("memo").empty());
  // Undoing the ADD also pops its record.
  EXPECT_TRUE(undo_stack().empty());
}

TEST_F(MemoTest, CancelledOrEmptyDialogLeavesNothing) {
  start();
  ed().set_mode("Tex");
  struct Case {
    std::string text;
    bool tate, ok;
  };
  // A cancel, an empty text and a whitespace-only text each create nothing.
  const Case cases[] = {{"メモ", true, false}, {"", true, true}, {" \n　", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    answer_memo_dialog(c.text, c.tate, c.ok);
    click(300, 200);
    EXPECT_TRUE(ed().doc.registry.empty());
    EXPECT_TRUE(undo_stack().empty());
    EXPECT_FALSE(ed().is_modified());
    // absidnow still 1: no absid was used up by a memo that was not created.
    EXPECT_EQ(ed().doc.registry.absidnow(), 1);
    EXPECT_TRUE(ids("memo").empty());
  }
}

TEST_F(MemoTest, EditingRecordsChangesAndEmptyingDeletes) {
  start();
  auto m = place_memo(300, 200, "元のメモ");
  const Absid aid = m->absid;
  struct Case {
    std::string text;
    bool tate;
    const char* record;  // nullptr: none
    Item first;
  };
  // Same text and writing push nothing. A changed text or writing pushes CHG. A whitespace-only
  // text deletes the memo with DEL, and first_item then gives the {-1, -1, ""} sentinel.
  const Case cases[] = {
      {"元のメモ", true, nullptr, {300, 200, "元"}},
      {"新しいメモ", true, "CHG", {300, 200, "新"}},
      {"新しいメモ", false, "CHG", {300, 200, "新しいメモ"}},
      {"  \n", false, "DEL", {-1, -1, ""}},
  };
  size_t records = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    answer_memo_dialog(c.text, c.tate);
    // A double click on the memo in standard mode opens the text dialog prefilled with its current
    // text.
    double_click(302, 205);
    if (c.record) {
      ++records;
      EXPECT_EQ(undo_stack().top().op, c.record);
      EXPECT_EQ(undo_stack().top().target, "MEMO");
    }
    EXPECT_EQ(undo_stack().size(), records);
    EXPECT_EQ(first_item(aid), c.first);
  }
  EXPECT_FALSE(ed().doc.registry.find(aid));

  // Each undo brings back the memo as it was before the step.
  const Item back[] = {{300, 200, "新しいメモ"}, {300, 200, "新"}, {300, 200, "元"}};
  for (const auto& b : back) {
    ed().feature<Undo>()->undo();
    // Looked up again each time, because an undo step may put a new object in the registry.
    ASSERT_TRUE(memo(aid));
    EXPECT_EQ(first_item(aid), b);
    EXPECT_EQ(ed().doc.registry.size(), 1u);
  }
  EXPECT_EQ(memo(aid)->memo, "元のメモ");
  // In memo mode a double click opens nothing.
  ed().set_mode("Tex");
  double_click(302, 205);
  // By now all three records are undone, so the stack is empty and no dialog grab appeared.
  EXPECT_EQ(tk().str({"grab", "current"}), "");
  EXPECT_TRUE(undo_stack().empty());
  ed().set_mode("Nor");
  // The restored memo answers to the mouse: the menu's "編集" opens its dialog again.
  answer_memo_dialog("再編集");
  choose(Editor::memo_pop_menu, memo(aid), "編集");
  EXPECT_EQ(first_item(aid), (Item{300, 200, "再"}));
  // The one record is the CHG from re-editing through the menu.
  EXPECT_EQ(undo_stack().size(), 1u);
}

// ---- size, style and colour ----

TEST_F(MemoTest, SizeDialogThroughItsWidgets) {
  start();
  auto m = place_memo(300, 200, "あい");
  const Absid aid = m->absid;
  const std::string size = MemoFontSize_dialog::size_field;

  // Refused sizes keep the dialog open; Cancel then changes nothing.
  answer_next_dialog([&](const std::string& top) {
    EXPECT_EQ(tk().str({"wm", "title", top}), "フォントサイズ・スタイル設定");
    EXPECT_EQ(tk().str({top + size, "get"}), "8");
    // While the size dialog is open, the memo's items are drawn blue. Cancel turns them back to
    // black.
    EXPECT_EQ(fills(aid), (std::vector<std::string>{"blue", "blue"}));
    for (const char* typed : {"0", "100", "１２", ""}) {
      SCOPED_TRACE(typed);
      message_boxes.clear();
      fill(top + size, typed);
      answer_message_box("ok");
      tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
      ASSERT_EQ(message_boxes.size(), 1u);
      EXPECT_EQ(message_boxes[0].title, "入力エラー");
      EXPECT_EQ(message_boxes[0].message, "1〜99までの値を半角で入力してください");
      EXPECT_TRUE(exists(top));
    }
    tk().call({top + MemoFontSize_dialog::cancel_button, "invoke"});
  });
  choose(Editor::memo_pop_menu, m, "スタイル");
  EXPECT_TRUE(undo_stack().empty());
  // The memo's original black fill is back after the cancel.
  EXPECT_EQ(fills(aid), (std::vector<std::string>{"black", "black"}));

  // Unchanged values push nothing.
  answer_next_dialog([&](const std::string& top) {
    tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
  });
  choose(Editor::memo_pop_menu, m, "スタイル");
  EXPECT_TRUE(undo_stack().empty());
  // Pressing OK with nothing changed neither records nor marks the document modified.
  EXPECT_FALSE(ed().is_modified());

  // An accepted size, bold and a colour: one record, redrawn in place with the new rows.
  std::string chooser_title;
  answer_next_dialog([&](const std::string& top) {
    fill(top + size, "12");
    tk().call({top + MemoFontSize_dialog::bold_button, "invoke"});
    answer_color_chooser("#ff0000", &chooser_title);
    tk().call({top + MemoFontSize_dialog::color_button, "invoke"});
    tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
  });
  choose(Editor::memo_pop_menu, m, "スタイル");
  EXPECT_EQ(chooser_title, "メモ：カラー選択");
  ASSERT_EQ(undo_stack().size(), 1u);
  EXPECT_EQ(undo_stack().top().op, "CHG");
  EXPECT_EQ(m->memo_size, 12);
  EXPECT_EQ(m->memo_bold, 1);
  EXPECT_EQ(m->memo_color, "#ff0000");
  // memofont follows memo_size and memo_bold, with the family taken from the document font.
  EXPECT_EQ(m->memofont, (FontDesc{"IPA明朝", 12, true, false, true}));
  // At size 12 the rows step 16 instead of 10, from the same anchor.
  EXPECT_EQ(items(aid), (std::vector<Item>{{300, 200, "あ"}, {300, 216, "い"}}));
  EXPECT_EQ(fills(aid), (std::vector<std::string>{"#ff0000", "#ff0000"}));
  EXPECT_EQ(sheet().itemcget(ids(std::to_string(aid) + "memo")[0], "-font"),
            tk::Obj({"IPA明朝", 12, "bold"}).str());

  ed().feature<Undo>()->undo();
  EXPECT_EQ(memo(aid)->memo_size, 8);
  // Undo restores size 8 and redraws the rows at 10-pixel steps, in black.
  EXPECT_EQ(items(aid), (std::vector<Item>{{300, 200, "あ"}, {300, 210, "い"}}));
  EXPECT_EQ(fills(aid), (std::vector<std::string>{"black", "black"}));
}

// ---- pressing and dragging ----

TEST_F(MemoTest, OneDragIsOneRecordAndItsUndoKeepsCoordsOnTheCanvas) {
  start();
  auto m = place_memo(300, 200, "あいう");
  const Absid aid = m->absid;

  // Press and release without motion.
  press(302, 205);
  release(302, 205);
  EXPECT_TRUE(undo_stack().empty());
  // The press alone takes the keep snapshot, yet no record is pushed without motion.
  ASSERT_TRUE(m->keep);
  EXPECT_FALSE(m->keep->as_instance().state.find("keep"));

  // The pointer moves 50, 50 overall (302,215 to 352,265), so the anchor goes from 300,200 to
  // 350,250.
  drag({{302, 215}, {312, 225}, {332, 245}, {352, 265}});
  EXPECT_EQ(first_item(aid), (Item{350, 250, "あ"}));
  EXPECT_EQ(m->coords, (std::vector<double>{350, 250}));
  EXPECT_FALSE(m->drag_flg);
  ASSERT_EQ(undo_stack().size(), 1u);
  // The MOV record is the keep snapshot, whose coords are from before the drag.
  EXPECT_EQ(undo_stack().top(), (UndoRecord{"MOV", "MEMO", *m->keep}));
  EXPECT_EQ(*m->keep->as_instance().state.find("coords"),
            Value(List{{Value(300.0), Value(200.0)}}));
  EXPECT_TRUE(ed().is_modified());

  ed().feature<Undo>()->undo();
  EXPECT_EQ(first_item(aid), (Item{300, 200, "あ"}));
  EXPECT_EQ(m->coords, (std::vector<double>{300, 200}));

  // A drag begun in memo mode moves nothing, also when the button comes up in standard mode.
  ed().set_mode("Tex");
  press(302, 205);
  motion(352, 255);
  ed().set_mode("Nor");
  motion(362, 265);
  release(362, 265);
  EXPECT_EQ(first_item(aid), (Item{300, 200, "あ"}));
  EXPECT_TRUE(undo_stack().empty());
  EXPECT_EQ(ed().doc.registry.size(), 1u);
}

TEST_F(MemoTest, HoverDeleteModeAndMenuDeletion) {
  start();
  auto m = place_memo(300, 200, "あい");
  const Absid aid = m->absid;
  // Motion with no button held highlights the memo orange, and moving away turns it black again.
  motion(302, 205, 0);
  EXPECT_EQ(fills(aid), (std::vector<std::string>{"orange", "orange"}));
  motion(600, 600, 0);
  EXPECT_EQ(fills(aid), (std::vector<std::string>{"black", "black"}));

  ed().set_mode("Del");
  click(302, 205);
  EXPECT_FALSE(ed().doc.registry.find(aid));
  EXPECT_TRUE(ids("memo").empty());
  ASSERT_EQ(undo_stack().size(), 1u);
  EXPECT_EQ(undo_stack().top().op, "DEL");
  ed().feature<Undo>()->undo();
  ASSERT_TRUE(memo(aid));
  EXPECT_EQ(items(aid).size(), 2u);

  // Snapshot taken before deletion: the DEL record must equal it.
  const Value before = memo(aid)->to_value();
  choose(Editor::memo_pop_menu, memo(aid), "削除");
  EXPECT_FALSE(ed().doc.registry.find(aid));
  EXPECT_EQ(undo_stack().top(), (UndoRecord{"DEL", "MEMO", before}));
}

// ---- the context menu ----

TEST_F(MemoTest, ContextMenuLabelsAndEnablesTheLinkEntry) {
  start();
  auto b = place_box({50, 50, 130, 200});
  auto plain = place_memo(300, 200, "通常");
  auto linked = place_memo(450, 200, "連動", true, b->absid);
  struct Case {
    const char* mode;
    double x;
    std::shared_ptr<MemoText> target;
    const char* label;
    const char* state;
  };
  // The label follows whether the memo is linked. The entry is enabled only in standard mode,
  // though the menu posts and cur_insta is set in every mode.
  const Case cases[] = {
      {"Tex", 302, plain, "連動メモに変更", "disabled"},
      {"Del", 452, linked, "通常メモに変更", "disabled"},
      {"Nor", 302, plain, "連動メモに変更", "normal"},
      {"Nor", 452, linked, "通常メモに変更", "normal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + c.label);
    ed().set_mode(c.mode);
    ed().cur_insta = nullptr;
    right_click(c.x, 205);
    EXPECT_TRUE(posted(Editor::memo_pop_menu));
    EXPECT_EQ(ed().cur_insta, c.target);
    EXPECT_EQ(link_entry("-label"), c.label);
    EXPECT_EQ(link_entry("-state"), c.state);
    close_menus();
  }
  // While box-memo mode waits, no context menu opens.
  ed().set_mode("Nor");
  // Invoking the link entry on a plain memo in standard mode starts box-memo mode.
  choose(Editor::memo_pop_menu, plain, Editor::memopop_iboxmemo);
  ASSERT_TRUE(ed().boxmemo_flg);
  right_click(452, 205);
  // While box-memo mode waits, a right click posts no menu and leaves cur_insta on the waiting
  // memo.
  EXPECT_FALSE(posted(Editor::memo_pop_menu));
  EXPECT_EQ(ed().cur_insta, plain);
  // key_ev, the same call that ends the mode on Escape below, also ends it here.
  ed().key_ev();
  EXPECT_FALSE(ed().boxmemo_flg);
}

// ---- box-linked memos ----

TEST_F(MemoTest, LinkedMemoIsAddedAndFollowsItsBoxAndItsUndo) {
  start();
  auto b = place_box({50, 50, 130, 200});
  // The box's own menu starts box-memo mode, and the box is tinted #66cccc until the mode ends.
  choose(Editor::popup_menu, b, "連動メモ追加");
  EXPECT_TRUE(ed().boxmemo_flg);
  EXPECT_EQ(box_fill(*b), "#66cccc");
  answer_memo_dialog("連動");
  click(160, 100);
  EXPECT_FALSE(ed().boxmemo_flg);
  EXPECT_FALSE(ed().feature<Memos>()->boxmemo_func);
  EXPECT_EQ(box_fill(*b), b->bg_color);
  ASSERT_EQ(ed().doc.registry.size(), 2u);
  auto m = std::dynamic_pointer_cast<MemoText>(ed().doc.registry.entries()[1].obj);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->boxid, b->absid);
  EXPECT_EQ(b->memoids, std::vector<Absid>{m->absid});
  const std::string boxmemo = std::to_string(b->absid) + "boxmemo";
  // The new memo's items also carry the box's "<boxid>boxmemo" tag, the tag that makes them move
  // with the box.
  EXPECT_EQ(ids(boxmemo), ids(std::to_string(m->absid) + "memo"));
  ASSERT_EQ(undo_stack().size(), 1u);
  EXPECT_EQ(undo_stack().top().op, "ADD");

  // Cell by cell to the right: the memo moves by the same offsets; undo takes both back and
  // the memo's coords follow the canvas.
  drag({{60, 60}, {200, 60}, {340, 60}});
  EXPECT_EQ(first_item(m->absid), (Item{440, 100, "連"}));
  ASSERT_EQ(undo_stack().size(), 3u);
  EXPECT_EQ(undo_stack().top().op, "MOV");
  ed().feature<Undo>()->undo();
  EXPECT_EQ(first_item(m->absid), (Item{300, 100, "連"}));
  EXPECT_EQ(m->coords, (std::vector<double>{300, 100}));
  ed().feature<Undo>()->undo();
  EXPECT_EQ(first_item(m->absid), (Item{160, 100, "連"}));
  EXPECT_EQ(m->coords, (std::vector<double>{160, 100}));

  // Undoing the creation takes the memo out of the box's list too.
  ed().feature<Undo>()->undo();
  // Undoing the ADD also empties the box's memoids and drops the boxmemo tag along with the items.
  EXPECT_TRUE(b->memoids.empty());
  EXPECT_TRUE(ids(boxmemo).empty());
}

TEST_F(MemoTest, AddingALinkedMemoEndsWithoutOne) {
  start();
  auto b = place_box({50, 50, 130, 200});
  // Three ways to leave box-memo mode without a memo: a cancelled text dialog, Escape through
  // key_ev, and the menu bar through pre_menu_bar.
  const std::pair<const char*, std::function<void()>> endings[] = {
      {"cancelled dialog",
       [&] {
         answer_memo_dialog("書かない", true, false);
         click(160, 100);
       }},
      {"Escape", [&] { ed().key_ev(); }},
      {"menu bar", [&] { ed().pre_menu_bar(); }},
  };
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    choose(Editor::popup_menu, b, "連動メモ追加");
    ASSERT_TRUE(ed().boxmemo_flg);
    // Box-memo mode adds one press handler to canvas_press, and each ending must remove it.
    EXPECT_EQ(ed().canvas_press.size(), 1u);
    end();
    EXPECT_FALSE(ed().boxmemo_flg);
    EXPECT_EQ(ed().canvas_press.size(), 0u);
    EXPECT_EQ(box_fill(*b), b->bg_color);
    EXPECT_EQ(ed().doc.registry.size(), 1u);
    EXPECT_TRUE(undo_stack().empty());
  }
}

TEST_F(MemoTest, LinkAndUnlinkWithTheirUndosAndMessages) {
  start();
  auto b = place_box({50, 50, 130, 200});
  auto m = place_memo(160, 100, "メモ");
  const Absid aid = m->absid;
  const std::string boxmemo = std::to_string(b->absid) + "boxmemo";
  // Drags the box one cell (140) right and back, then undoes both drags so the undo stack is as
  // before.
  auto follows_box = [&] {
    // One cell right and back again; whether the memo went along.
    Item before = first_item(aid);
    drag({{70, 70}, {200, 60}});
    bool moved = first_item(aid).x == before.x + 140;
    drag({{215, 75}, {60, 60}});
    ed().feature<Undo>()->undo();
    ed().feature<Undo>()->undo();
    return moved;
  };

  // Link: the memo waits in the mode's colour; a click on a text-free part of the box links it.
  choose(Editor::memo_pop_menu, m, Editor::memopop_iboxmemo);
  EXPECT_TRUE(ed().boxmemo_flg);
  EXPECT_EQ(fills(aid), (std::vector<std::string>{"#66cccc", "#66cccc"}));
  // A click off the box leaves the mode waiting. Only a click on a text-free part of the box links
  // the memo.
  click(160, 300);  // a click elsewhere does not end the mode
  EXPECT_TRUE(ed().boxmemo_flg);
  answer_message_box("ok");
  click(60, 60);
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "メモ");
  EXPECT_EQ(message_boxes[0].message, "連動メモに変更しました。");
  EXPECT_FALSE(ed().boxmemo_flg);
  EXPECT_EQ(fills(aid), (std::vector<std::string>{"black", "black"}));
  EXPECT_EQ(m->boxid, b->absid);
  EXPECT_EQ(b->memoids, std::vector<Absid>{aid});
  EXPECT_EQ(ids(boxmemo).size(), 2u);
  // The BOXIN record holds the memo's absid followed by the box's absid.
  EXPECT_EQ(undo_stack().top(), (UndoRecord{"BOXIN", "MEMO", List{{Value(aid), Value(b->absid)}}}));
  EXPECT_TRUE(follows_box());

  answer_message_box("ok");
  ed().feature<Undo>()->undo();
  EXPECT_EQ(message_boxes.back().title, "undo");
  EXPECT_EQ(message_boxes.back().message, "連動メモへの変更を取り消しました。（→通常メモ）");
  EXPECT_FALSE(m->boxid);
  EXPECT_TRUE(b->memoids.empty());
  EXPECT_TRUE(ids(boxmemo).empty());
  EXPECT_FALSE(follows_box());
  // Empty: the BOXIN is undone, and follows_box undid its own drags.
  EXPECT_TRUE(undo_stack().empty());

  // Unlink a linked memo: it stays where it is and no longer follows.
  m->boxid = b->absid;
  b->memoids = {aid};
  sheet().addtag_withtag(boxmemo, std::to_string(aid) + "memo");
  answer_message_box("ok");
  // On a linked memo the entry unlinks at once, without waiting in box-memo mode.
  choose(Editor::memo_pop_menu, m, Editor::memopop_iboxmemo);
  EXPECT_EQ(message_boxes.back().title, "メモ");
  EXPECT_EQ(message_boxes.back().message, "通常メモに変更しました。");
  EXPECT_FALSE(ed().boxmemo_flg);
  EXPECT_FALSE(m->boxid);
  EXPECT_TRUE(b->memoids.empty());
  EXPECT_EQ(first_item(aid), (Item{160, 100, "メ"}));
  EXPECT_EQ(undo_stack().top(),
            (UndoRecord{"BOXOUT", "MEMO", List{{Value(aid), Value(b->absid)}}}));
  EXPECT_FALSE(follows_box());

  answer_message_box("ok");
  ed().feature<Undo>()->undo();
  EXPECT_EQ(message_boxes.back().title, "undo");
  EXPECT_EQ(message_boxes.back().message, "通常メモへの変更を取り消しました。（→連動メモ）");
  EXPECT_EQ(m->boxid, b->absid);
  EXPECT_EQ(b->memoids, std::vector<Absid>{aid});
  EXPECT_TRUE(follows_box());
}

TEST_F(MemoTest, DeletingABoxTakesItsLinkedMemosAndUndoLinksThemAgain) {
  start();
  auto b = place_box({50, 50, 130, 200});
  const Absid bid = b->absid;
  auto m1 = place_memo(160, 100, "一", true, bid);
  auto m2 = place_memo(160, 150, "二", true, bid);
  const std::vector<Absid> both{m1->absid, m2->absid};

  // A deleted linked memo comes back into the list once.
  choose(Editor::memo_pop_menu, m1, "削除");
  EXPECT_EQ(b->memoids, std::vector<Absid>{m2->absid});
  ed().feature<Undo>()->undo();
  // Undoing the memo's deletion appends its id at the end, after m2, without duplicating it.
  EXPECT_EQ(b->memoids, (std::vector<Absid>{m2->absid, m1->absid}));
  b->memoids = both;

  ed().set_mode("Del");
  click(60, 60);
  EXPECT_TRUE(ed().doc.registry.empty());
  EXPECT_TRUE(ids("vemmo").empty());
  ASSERT_EQ(undo_stack().size(), 1u);
  // One DEL record holds the two memo snapshots first and the box's last.
  const auto& snaps = undo_stack().top().data.items();
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(snaps[0].as_instance().name, "MemoText");
  EXPECT_EQ(snaps[1].as_instance().name, "MemoText");
  EXPECT_EQ(snaps[2].as_instance().name, "Vemmo");

  ed().feature<Undo>()->undo();
  EXPECT_EQ(ed().doc.registry.size(), 3u);
  auto restored = ed().feature<Boxes>()->find(bid);
  ASSERT_TRUE(restored);
  // The restored order is not checked, only the set of ids.
  auto sorted = restored->memoids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, both);
  for (Absid aid : both) EXPECT_EQ(memo(aid)->boxid, bid);
  EXPECT_EQ(ids(std::to_string(bid) + "boxmemo").size(), 2u);

  ed().set_mode("Nor");
  // The pointer moves 125, but the memos move 140: the box moves by a whole cell.
  drag({{75, 75}, {200, 60}});
  EXPECT_EQ(first_item(m1->absid), (Item{300, 100, "一"}));
  EXPECT_EQ(first_item(m2->absid), (Item{300, 150, "二"}));
}

TEST_F(MemoTest, RestylingRedrawsWhereTheLinkedMemoStandsNow) {
  start();
  auto b = place_box({50, 50, 130, 200});
  auto m = place_memo(160, 100, "あい", true, b->absid);
  drag({{60, 60}, {200, 60}});
  // Linked memo coords follow the box's drag, so the restyle below redraws at 300,100 and not at
  // the place it was created.
  EXPECT_EQ(m->coords, (std::vector<double>{300, 100}));  // the anchor follows the box

  answer_next_dialog([&](const std::string& top) {
    fill(top + MemoFontSize_dialog::size_field, "12");
    tk().call({top + MemoFontSize_dialog::ok_button, "invoke"});
  });
  choose(Editor::memo_pop_menu, m, "スタイル");
  EXPECT_EQ(items(m->absid), (std::vector<Item>{{300, 100, "あ"}, {300, 116, "い"}}));
  // The snapshot of the change holds the position it was taken at.
  EXPECT_EQ(*undo_stack().top().data.as_instance().state.find("coords"),
            Value(List{{Value(300.0), Value(100.0)}}));

  // A new display font: the same places, the new family.
  drag({{215, 75}, {340, 60}});
  // show_chg_font redraws with the new family at the same anchor, keeping size 12 and no bold.
  ed().doc.tatefont = "Noto Serif CJK JP";
  memos().show_chg_font(*m);
  EXPECT_EQ(items(m->absid), (std::vector<Item>{{440, 100, "あ"}, {440, 116, "い"}}));
  EXPECT_EQ(m->memofont, (FontDesc{"Noto Serif CJK JP", 12, false, false, true}));
}

}  // namespace
}  // namespace vemmo::testing
