// The clipboard and the context menus in the running editor: copying a box, the three pastes
// onto a box and into a free cell with their undo, the empty-cell menu under real right clicks,
// and deleting a box with everything attached through its menu.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "app/process.h"
#include "edit/undo.h"
#include "files/doc_commands.h"
#include "objects/box_ui.h"
#include "objects/line_dialogs.h"
#include "objects/line_ui.h"
#include "objects/memo_ui.h"
#include "model/route.h"
#include "objects/vemmo_dialog.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/test_files.h"
#include "text/tategaki.h"

namespace vemmo::testing {
namespace {

using Texts = std::array<std::string, 5>;

// Paths of the two paste cascades. The box menu reaches its entry through kBoxPaste and the
// empty-cell menu through kCellPaste. choose invokes entries on these paths directly.
constexpr const char* kBoxPaste = ".popup_menu.paste";   // the box menu's cascade
constexpr const char* kCellPaste = ".paste_menu.paste";  // the empty-cell menu's cascade
// take_posted checks only these six paths. A menu posted under any other path goes unnoticed there
// and stays up.
constexpr const char* kMenus[] = {Editor::popup_menu,    Editor::paste_menu, Editor::memo_pop_menu,
                                  Editor::line_pop_menu, kBoxPaste,          kCellPaste};

// Any value other than with_style and no_style yields the third label, so this also names
// only_style. The labels are the cascades' entry labels, which choose and state look up.
const char* label_of(int opt) {
  return opt == with_style ? "スタイル付き" : opt == no_style ? "スタイルなし" : "スタイルのみ";
}

// A style that differs from the defaults in every group.
BoxStyleRecord distinct_style() {
  // Every group is set away from the defaults, so expect_shows can tell a pasted style from a
  // default one. expect_shows reads colors[1] as the name colour, colors[5] as the outline and
  // colors[6] as the fill.
  BoxStyleRecord s;
  s.texts = {TextStyle{11, 0, 0}, TextStyle{14, 1, 0}, TextStyle{9, 0, 1}, TextStyle{9, 1, 1},
             TextStyle{7, 0, 0}};
  s.dashptn = {4, 2};
  s.outlinewidth = 3;
  s.colors = {"#aa0000", "blue", "#008800", "purple", "brown", "red", "#ffeecc"};
  s.diagline = both_diag;
  s.diagwidth = 2;
  s.diagptrn = {2, 2};
  s.diagcolor = "green";
  return s;
}

// Adds helpers over the editor fixture: boxes and memos placed by code, right clicks made of
// generated events, posting and unposting of menus, a polling watch for modal dialogs, and
// snapshots of a box's fields and canvas items to compare before a paste and after its undo.
class ClipboardTest : public EditorTest {
 protected:
  // stop_watching runs before the base teardown. The polling command captures this and is
  // cancelled while the interpreter still exists, even when a test fails between watch_for_dialogs
  // and stop_watching.
  void TearDown() override {
    stop_watching();
    EditorTest::TearDown();
  }

  // The tests look a box up again by absid after each paste or undo rather than trusting the
  // pointer they already hold.
  std::shared_ptr<Vemmo> box(Absid aid) { return ed().feature<Boxes>()->find(aid); }
  // kukei holds the corners as x1, y1, x2, y2, the same order find_overlapping receives them in
  // below.
  static Rect rect_of(const Vemmo& b) { return {b.kukei[0], b.kukei[1], b.kukei[2], b.kukei[3]}; }
  // A registered memo with its texts drawn, its first column at (x, y).
  std::shared_ptr<MemoText> place_memo(double x, double y, const std::string& text) {
    auto m = std::make_shared<MemoText>();
    m->coords = {x, y};
    m->memo = text;
    m->tatememo = Columns{true, memotatenaka(m->memo)};
    m->empty = false;
    m->set_font_size_style(ed().doc.tatefont);
    // The absid is set before memo_show, and the memo's items are later found by the tag made of
    // it followed by "memo".
    m->absid = ed().doc.registry.getabsid();
    ed().feature<Memos>()->memo_show(*m);
    ed().feature<Memos>()->set_tag_bind(*m);
    // A memo is appended with a canvas id of 0, whereas the line later in this file passes its
    // line item id.
    ed().doc.registry.append(m, 0, m->absid);
    update();
    return m;
  }
  const UndoStack& stack() { return ed().undolist; }

  // style_from copies the record into the box. The redraw by show_chg_style puts it on the canvas
  // items that expect_shows reads.
  std::shared_ptr<Vemmo> styled_box(const Cell& cell, const Texts& t, const BoxStyleRecord& style) {
    auto b = place_box(cell, t);
    b->style_from(style);
    ed().feature<Boxes>()->show_chg_style(*b);
    update();
    return b;
  }

  // The context menus that are posted now; each is closed again as a click elsewhere would.
  std::vector<std::string> take_posted() {
    // Processing pending events first lets a menu posted by the last event be mapped before
    // ismapped is asked.
    update();
    std::vector<std::string> shown;
    for (const char* m : kMenus)
      if (tk().integer({"winfo", "ismapped", m})) shown.push_back(m);
    // The menus are unposted only after all six are checked, so the returned list keeps kMenus
    // order.
    for (const auto& m : shown) tk().call({"::tk::MenuUnpost", m});
    update();
    // A grab left behind would send later events to the menu, so every posted menu must give its
    // grab up here.
    EXPECT_EQ(tk().str({"grab", "current"}), "");
    return shown;
  }

  // A right click made of generated events at a sheet position (the view is unscrolled).
  std::vector<std::string> right_click(double x, double y) {
    // Both press and release are generated, so a binding on either one runs. The coordinates are
    // window coordinates.
    event(Editor::canvas_path, "<ButtonPress-3>", {"-x", long(x), "-y", long(y)});
    event(Editor::canvas_path, "<ButtonRelease-3>", {"-x", long(x), "-y", long(y)});
    return take_posted();
  }
  // Opens the box's menu over its upper-left corner, free of texts.
  void box_menu(const Vemmo& b) {
    // ASSERT in a void helper ends only this helper, so a caller goes on after a failure here.
    ASSERT_EQ(right_click(b.kukei[0] + 8, b.kukei[1] + 8),
              std::vector<std::string>{Editor::popup_menu});
  }
  std::string state(const char* menu, const char* label) {
    // Returns the entry's -state option, "normal" or "disabled", found by label.
    return tk().str({menu, "entrycget", label, "-state"});
  }
  void choose(const char* menu, const char* label) {
    // invoke runs the entry's command without the menu being posted, so choose works whether or
    // not the menu is shown.
    tk().call({menu, "invoke", label});
    update();
  }

  // While watching, a modal dialog that opens fails the test and is closed.
  void watch_for_dialogs() {
    // The command reschedules itself every 20 ms and keeps the newest after id in after_, so
    // stop_watching can cancel the pending one. A grab held by a Menu window is a posted menu and
    // is let be.
    watcher_ = tk().command(
        [this](const tk::CallArgs&) {
          std::string g = tk().str({"grab", "current"});
          if (!g.empty() && tk().str({"winfo", "class", g}) != "Menu") {
            ADD_FAILURE() << "a dialog opened: " << tk().str({"wm", "title", g});
            // The check runs from timers in the event loop, so it also fires while a modal dialog
            // waits in its own loop. Destroying the grab window ends that wait.
            tk().call({"destroy", g});
          }
          after_ = tk().str({"after", 20, watcher_});
        },
        "watch");
    after_ = tk().str({"after", 20, watcher_});
  }
  void stop_watching() {
    // Returns at once when nothing is watched, so TearDown may call it after a test has already
    // stopped watching.
    if (watcher_.empty()) return;
    tk().call({"after", "cancel", after_});
    tk().delete_command(watcher_);
    watcher_.clear();
  }

  // The box as drawn: its rectangle, texts and diagonals with the options that show.
  std::vector<std::string> drawn(const Vemmo& b) {
    // kuid is the rectangle item. The texts and diagonals are found by the tags absid + "atrb" and
    // absid + "diag".
    std::vector<long> ids{b.kuid};
    for (const char* word : {"atrb", "diag"})
      for (long id : canvas().find_withtag(std::to_string(b.absid) + word)) ids.push_back(id);
    std::vector<std::string> out;
    for (long id : ids) {
      std::ostringstream s;
      std::string type = canvas().type(std::to_string(id));
      s << type;
      for (double c : canvas().coords(std::to_string(id))) s << ' ' << c;
      std::vector<const char*> opts = {"-fill", "-tags"};
      // Only options the item's type has are read, since Tk raises an error for an option a type
      // lacks.
      if (type == "rectangle") opts = {"-fill", "-outline", "-width", "-dash", "-tags"};
      if (type == "text") opts = {"-text", "-fill", "-font", "-tags"};
      if (type == "line") opts = {"-fill", "-width", "-dash", "-tags"};
      for (const char* o : opts) s << " " << o << "=" << canvas().itemcget(std::to_string(id), o);
      out.push_back(s.str());
    }
    // Sorting makes the comparison ignore the order in which items were found, which a redraw may
    // change.
    std::sort(out.begin(), out.end());
    return out;
  }
  // The box's fields apart from its rectangle's item id, which a redraw renews.
  static Value fields(const Vemmo& b) {
    Value v = b.to_value();
    // A redraw gives the rectangle a new item id, so kuid is zeroed to let two snapshots compare
    // equal.
    v.as_instance().state.set("kuid", Value(0));
    return v;
  }
  std::vector<std::string> field_texts(const Vemmo& b, const char* field) {
    std::vector<std::string> out;
    // Keeps the texts of the box's attribute items whose tags include the given field, for example
    // "name".
    for (long id : canvas().find_withtag(std::to_string(b.absid) + "atrb")) {
      auto tags = canvas().gettags(id);
      if (std::find(tags.begin(), tags.end(), field) != tags.end())
        out.push_back(canvas().itemcget(id, "-text"));
    }
    return out;
  }

  // Checks that the box shows these texts in this style.
  void expect_shows(const Vemmo& b, const Texts& t, const BoxStyleRecord& s,
                    const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(b.human(), t);
    EXPECT_EQ(b.style_record(), s);
    auto rect = std::to_string(b.kuid);
    // For distinct_style the fill is "#ffeecc" and the outline "red".
    EXPECT_EQ(canvas().itemcget(rect, "-fill"), s.colors[6]);
    EXPECT_EQ(canvas().itemcget(rect, "-outline"), s.colors[5]);
    // Tk reports the width as a float, so an outlinewidth of 3 reads "3.0".
    EXPECT_EQ(canvas().itemcget(rect, "-width"), std::to_string(s.outlinewidth) + ".0");
    std::string dash;
    // A dashptn of {4, 2} gives "4 2", and an empty pattern gives "".
    for (int d : s.dashptn) dash += (dash.empty() ? "" : " ") + std::to_string(d);
    EXPECT_EQ(canvas().itemcget(rect, "-dash"), dash);
    // The name shows one row per character; a name never set shows nothing.
    std::string name;
    for (const auto& row : field_texts(b, "name")) name += row;
    EXPECT_EQ(name, t[1]);
    // For distinct_style the name font is tatefont followed by " 14 bold".
    std::string font = ed().doc.tatefont + " " + std::to_string(s.texts[1].size);
    if (s.texts[1].bold) font += " bold";
    for (long id : canvas().find_withtag(std::to_string(b.absid) + "atrb")) {
      auto tags = canvas().gettags(id);
      if (std::find(tags.begin(), tags.end(), "name") != tags.end()) {
        EXPECT_EQ(canvas().itemcget(id, "-font"), font);
        EXPECT_EQ(canvas().itemcget(id, "-fill"), s.colors[1]);
      }
    }
    auto diags = canvas().find_withtag(std::to_string(b.absid) + "diag");
    // both_diag draws two lines, no_diag none, and any other kind one.
    EXPECT_EQ(diags.size(), s.diagline == both_diag ? 2u : s.diagline == no_diag ? 0u : 1u);
    for (long id : diags) EXPECT_EQ(canvas().itemcget(id, "-fill"), s.diagcolor);
  }

 private:
  std::string watcher_, after_;
};

// Copies a styled box once, then pastes it in each of the three modes onto a fresh box and into a
// free cell, each case in its own column of row 1. It checks texts, style, drawing and a single
// undo record whose undo restores the state before the paste.
TEST_F(ClipboardTest, ThreeModesOntoABoxAndIntoAFreeCellEachUndoneInOneStep) {
  start();
  const Texts ta{"長男", "山田太郎", "昭和1年2月3日", "令和4年5月6日", "東京都港区"};
  const Texts tb{"妻", "鈴木花子", "", "", "大阪府"};
  const BoxStyleRecord sa = distinct_style();
  auto a = styled_box(cell_of(0, 0), ta, sa);

  box_menu(*a);
  // Nothing has been copied yet, so the paste cascade is disabled.
  EXPECT_EQ(state(Editor::popup_menu, "貼り付け"), "disabled");
  choose(Editor::popup_menu, "コピー");
  // Copying fills the buffer, but it neither marks the document modified nor pushes an undo
  // record.
  EXPECT_TRUE(ed().enable_paste);
  EXPECT_FALSE(ed().is_modified());
  EXPECT_TRUE(stack().empty());

  // Edited after the copy: the buffer keeps the values it copied.
  answer_next_dialog([this](const std::string& top) {
    fill(top + Vemmo_dialog::name_field, "別の名前");
    tk().call({top + Vemmo_dialog::ok_button, "invoke"});
  });
  box_menu(*a);
  choose(Editor::popup_menu, "編集");
  // The dialog's OK may have replaced the box object, so it is looked up again.
  a = box(a->absid);
  EXPECT_EQ(a->name, "別の名前");
  // The name and background change here, but the pastes are still compared with ta and sa, the
  // values at the copy.
  a->bg_color = "white";
  ed().feature<Boxes>()->show_chg_style(*a);
  // A new box takes the default style of the moment of the paste.
  ed().doc.default_box_styles.colors[6] = "#ccffcc";
  const BoxStyleRecord defaults = ed().doc.default_box_styles;
  ed().clear_modified();

  struct Case {
    int opt;
    bool onto_box;
  };
  const Case cases[] = {{with_style, true},  {no_style, true},  {only_style, true},
                        {with_style, false}, {no_style, false}, {only_style, false}};
  int col = 1;
  for (const auto& c : cases) {
    const std::string where = std::string(label_of(c.opt)) + (c.onto_box ? " onto a box" : " cell");
    SCOPED_TRACE(where);
    const Cell cell = cell_of(col++, 1);
    // Sizes taken before each case let the case check exactly one new undo record and, for a cell,
    // one new object.
    const size_t records = stack().size();
    const size_t objects = ed().doc.registry.size();
    ed().clear_modified();

    std::shared_ptr<Vemmo> target;
    Value before;
    std::vector<std::string> before_drawn;
    if (c.onto_box) {
      target = place_box(cell, tb);
      before = fields(*target);
      before_drawn = drawn(*target);
      box_menu(*target);
      EXPECT_EQ(state(Editor::popup_menu, "貼り付け"), "normal");
      // Any modal dialog opened by the paste fails the case and is closed.
      watch_for_dialogs();
      choose(kBoxPaste, label_of(c.opt));
      stop_watching();
      target = box(target->absid);
    } else {
      // The point 40 right of and 75 below the cell's upper-left corner lies inside that free
      // cell.
      ASSERT_EQ(right_click(cell[0] + 40, cell[1] + 75),
                std::vector<std::string>{Editor::paste_menu});
      EXPECT_EQ(state(Editor::paste_menu, "貼り付け"), "normal");
      watch_for_dialogs();
      choose(kCellPaste, label_of(c.opt));
      stop_watching();
      ASSERT_EQ(ed().doc.registry.size(), objects + 1);
      // The pasted box is the last registry entry, and its cid is the rectangle's item id.
      target = std::dynamic_pointer_cast<Vemmo>(ed().doc.registry.entries().back().obj);
      ASSERT_TRUE(target);
      EXPECT_EQ(target->kukei, (std::vector<double>(cell.begin(), cell.end())));
      EXPECT_EQ(ed().doc.registry.entries().back().cid, target->kuid);
      EXPECT_FALSE(target->edit_cancel);
    }
    // A box's own texts are tb. A new box has five empty strings.
    const Texts own = c.onto_box ? tb : Texts{};
    // The test expects both the tb box, placed after the defaults changed, and a new pasted box to
    // carry the current defaults wherever the style is not pasted.
    const BoxStyleRecord own_style = defaults;
    expect_shows(*target, pastes_texts(c.opt) ? ta : own, pastes_style(c.opt) ? sa : own_style,
                 where);
    ASSERT_EQ(stack().size(), records + 1);
    // Pasting onto a box records REPLACE. Pasting into a cell records PASTE.
    EXPECT_EQ(stack().top().op, c.onto_box ? "REPLACE" : "PASTE");
    EXPECT_EQ(stack().top().target, "BOX");
    EXPECT_TRUE(ed().is_modified());

    ed().feature<Undo>()->undo();
    EXPECT_EQ(stack().size(), records);
    if (c.onto_box) {
      auto restored = box(target->absid);
      ASSERT_TRUE(restored);
      EXPECT_EQ(fields(*restored), before);
      EXPECT_EQ(drawn(*restored), before_drawn);
      // After the redraw, the registry's cid follows the restored rectangle's new item id.
      EXPECT_EQ(ed().doc.registry.find(restored->absid)->cid, restored->kuid);
    } else {
      EXPECT_FALSE(ed().doc.registry.find(target->absid));
      EXPECT_EQ(ed().doc.registry.size(), objects);
      EXPECT_TRUE(canvas().find_withtag(std::to_string(target->absid) + "atrb").empty());
      EXPECT_TRUE(canvas().find_withtag(std::to_string(target->absid) + "diag").empty());
      // Once the new box is undone, its cell is free again and offers the paste menu.
      EXPECT_EQ(right_click(cell[0] + 40, cell[1] + 75),
                std::vector<std::string>{Editor::paste_menu});
    }
  }
  // The same copy pastes again and again; pasting never changes it.
  ASSERT_EQ(right_click(cell_of(1, 2)[0] + 40, cell_of(1, 2)[1] + 75),
            std::vector<std::string>{Editor::paste_menu});
  choose(kCellPaste, label_of(with_style));
  expect_shows(*std::dynamic_pointer_cast<Vemmo>(ed().doc.registry.entries().back().obj), ta, sa,
               "again");
}

// Checks the box menu's layout and how its paste and linked-memo entries are enabled across the
// editor modes, before and after a copy.
TEST_F(ClipboardTest, BoxMenuEntriesInOrderAndTheirStatesAtPosting) {
  start();
  std::vector<std::string> expected{"編集", "コピー", "貼り付け"};
  if (ed().ops.count("popstyle")) expected.push_back("スタイル");  // comes with the looks dialog
  for (const char* e : {"-", "連動メモ追加", "-", "削除"}) expected.push_back(e);
  std::vector<std::string> entries;
  // Separators are listed as "-" so the list can be compared with expected.
  for (long i = 0; i <= tk().integer({Editor::popup_menu, "index", "end"}); ++i)
    entries.push_back(tk().str({Editor::popup_menu, "type", i}) == "separator"
                          ? "-"
                          : tk().str({Editor::popup_menu, "entrycget", i, "-label"}));
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(tk().str({Editor::popup_menu, "type", "貼り付け"}), "cascade");
  EXPECT_EQ(tk().str({Editor::paste_menu, "type", 0}), "cascade");
  EXPECT_EQ(tk().str({Editor::paste_menu, "entrycget", 0, "-label"}), "貼り付け");
  // Entries are looked up at index opt - 1, so this holds only if the three modes are numbered
  // from 1 in menu order.
  for (const char* menu : {kBoxPaste, kCellPaste})
    for (int opt : {with_style, no_style, only_style})
      EXPECT_EQ(tk().str({menu, "entrycget", opt - 1, "-label"}), label_of(opt));

  auto b = place_box(cell_of(1, 0));
  struct Case {
    const char* mode;
    bool copied;
  };
  const Case cases[] = {{"Nor", false}, {"Box", false},  {"Lin", false},  {"Tex", true},
                        {"Del", true},  {"RcIns", true}, {"RcRmv", true}, {"Nor", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.copied ? " copied" : ""));
    ed().set_mode(c.mode);
    // enable_paste stays set once a copy is made, so only the first copied case ("Tex") copies. b
    // becomes cur_insta before the copy entry is invoked without a right click on it.
    if (c.copied && !ed().enable_paste) {
      ed().cur_insta = b;
      choose(Editor::popup_menu, "コピー");
    }
    box_menu(*b);
    EXPECT_EQ(state(Editor::popup_menu, "貼り付け"), c.copied ? "normal" : "disabled");
    // The linked-memo entry is enabled only in "Nor" mode. Edit, copy and delete are enabled in
    // every mode listed.
    EXPECT_EQ(state(Editor::popup_menu, "連動メモ追加"),
              std::string(c.mode) == "Nor" ? "normal" : "disabled");
    for (const char* e : {"編集", "コピー", "削除"})
      EXPECT_EQ(state(Editor::popup_menu, e), "normal");
  }
  // Posting the menu in any mode created nothing, so the registry still holds only b.
  EXPECT_EQ(ed().doc.registry.size(), 1u);
}

// A paste chosen from a menu posted over a cell that has since been filled adds no box and records
// no undo.
TEST_F(ClipboardTest, PastingIntoATakenCellDoesNothing) {
  start();
  auto a = place_box(cell_of(0, 0), Texts{"", "太郎", "", "", ""});
  box_menu(*a);
  choose(Editor::popup_menu, "コピー");
  const Cell cell = cell_of(2, 0);
  ASSERT_EQ(right_click(cell[0] + 40, cell[1] + 75), std::vector<std::string>{Editor::paste_menu});
  // The cell is taken between the posting and the choice.
  place_box(cell);
  choose(kCellPaste, label_of(with_style));
  // The registry holds only the copied box and the one placed into the cell.
  EXPECT_EQ(ed().doc.registry.size(), 2u);
  EXPECT_TRUE(stack().empty());
}

// After both New and Open, the copy buffer is empty and both paste entries are disabled.
TEST_F(ClipboardTest, NewAndOpenEmptyTheClipboard) {
  TempDir dir("vemmo_clip");
  start();
  struct Case {
    const char* how;
    std::function<void()> run;
  };
  const std::string file = dir / "家系図.sav";
  const Case cases[] = {
      {"New", [&] { ASSERT_TRUE(ed().feature<DocFiles>()->init_vemmo()); }},
      {"Open", [&] { ed().feature<DocFiles>()->open_file(file); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    auto a = place_box(cell_of(0, 0), Texts{"", "太郎", "", "", ""});
    // Saving first gives Open a file to read, holding this case's box.
    ASSERT_TRUE(ed().feature<DocFiles>()->saveto(file));
    box_menu(*a);
    choose(Editor::popup_menu, "コピー");
    ASSERT_TRUE(ed().enable_paste);
    c.run();
    EXPECT_FALSE(ed().enable_paste);
    auto b = place_box(cell_of(1, 0));
    box_menu(*b);
    EXPECT_EQ(state(Editor::popup_menu, "貼り付け"), "disabled");
    ASSERT_EQ(right_click(cell_of(2, 0)[0] + 40, 120),
              std::vector<std::string>{Editor::paste_menu});
    EXPECT_EQ(state(Editor::paste_menu, "貼り付け"), "disabled");
    // Each case ends on a new document so the next starts from an empty sheet.
    ASSERT_TRUE(ed().feature<DocFiles>()->init_vemmo());
  }
}

// Undoing a paste onto a box that has a memo lying over it must leave the items in their old
// stacking order.
TEST_F(ClipboardTest, UndoingAPasteOntoABoxKeepsWhatLayOverItOnTop) {
  start();
  auto a = styled_box(cell_of(0, 0), Texts{"", "太郎", "", "", ""}, distinct_style());
  auto b = place_box(cell_of(1, 0), Texts{"", "花子", "", "", ""});
  auto m = std::make_shared<MemoText>();
  m->coords = {b->kukei[0] + 15, b->kukei[1] + 20};
  m->memo = "上書き";
  m->tatememo = Columns{true, memotatenaka(m->memo)};
  m->empty = false;
  m->set_font_size_style(ed().doc.tatefont);
  m->absid = ed().doc.registry.getabsid();
  // The memo is linked both ways, by its boxid and by b's memoids.
  m->boxid = b->absid;
  b->memoids.push_back(m->absid);
  ed().feature<Memos>()->memo_show(*m);
  ed().feature<Memos>()->set_tag_bind(*m);
  ed().doc.registry.append(m, 0, m->absid);
  update();
  // Items over the box's area from the lowest to the highest.
  auto order = [&] {
    std::vector<std::string> out;
    // find_overlapping returns items in stacking order, lowest first. Grid lines are skipped, and
    // each item is named by its type and its last tag.
    for (long id : canvas().find_overlapping(b->kukei[0], b->kukei[1], b->kukei[2], b->kukei[3])) {
      auto tags = canvas().gettags(id);
      if (std::find(tags.begin(), tags.end(), "gridline") == tags.end())
        out.push_back(canvas().type(std::to_string(id)) + " " + tags.back());
    }
    return out;
  };
  const auto before = order();
  box_menu(*a);
  choose(Editor::popup_menu, "コピー");
  box_menu(*b);
  choose(kBoxPaste, label_of(with_style));
  ed().feature<Undo>()->undo();
  // After the undo, the same items lie over the box in the same order, with the memo still on top.
  EXPECT_EQ(order(), before);
}

// Deleting a box through its menu removes its two lines and its memo in one DEL record, and one
// undo restores them with their links, route and memo items.
TEST_F(ClipboardTest, DeletingFromTheBoxMenuTakesMemoAndLinesAndOneUndoBringsThemBack) {
  start();
  auto x = place_box(cell_of(1, 1)), w = place_box(cell_of(2, 1)), c = place_box(cell_of(1, 2));
  // Draws a line in "Lin" mode from a click on each box, each preceded by click(5, 5). The dialog
  // answer is queued before the click that opens it, and "oyako" also presses the oyako button.
  // The last registry entry is then the line just made.
  auto join = [&](const Vemmo& from, const Vemmo& to, const char* kind) {
    ed().set_mode("Lin");
    click(5, 5);
    click(from.kukei[0] + 10, from.kukei[1] + 10);
    answer_next_dialog([this, kind](const std::string& top) {
      if (std::string(kind) == "oyako") tk().call({top + KonOyaDlg::oyako_button, "invoke"});
      tk().call({top + KonOyaDlg::ok_button, "invoke"});
    });
    click(5, 5);
    click(to.kukei[0] + 10, to.kukei[1] + 10);
    return ed().doc.registry.entries().back().absid;
  };
  const Absid marriage = join(*x, *w, "fuhu");
  const Absid child_line = join(*x, *c, "oyako");
  ed().set_mode("Nor");
  auto m = std::make_shared<MemoText>();
  m->coords = {300, 380};
  m->memo = "連動";
  m->tatememo = Columns{true, memotatenaka(m->memo)};
  m->empty = false;
  m->set_font_size_style(ed().doc.tatefont);
  m->absid = ed().doc.registry.getabsid();
  m->boxid = x->absid;
  x->memoids.push_back(m->absid);
  ed().feature<Memos>()->memo_show(*m);
  ed().feature<Memos>()->set_tag_bind(*m);
  ed().doc.registry.append(m, 0, m->absid);
  update();
  // The six objects are three boxes, two lines and the memo.
  ASSERT_EQ(ed().doc.registry.size(), 6u);
  // Route and memo item count are kept to check that the undo redraws them the same.
  const auto marriage_route = canvas().coords(std::to_string(ed().feature<Lines>()->find(marriage)->lineid));
  const auto memo_items = canvas().find_withtag(std::to_string(m->absid) + "memo").size();
  const size_t records = stack().size();

  box_menu(*x);
  choose(Editor::popup_menu, "削除");
  // x, its two lines and its memo are removed, leaving w and c. Their line lists are emptied too.
  EXPECT_EQ(ed().doc.registry.size(), 2u);
  EXPECT_TRUE(w->lineids.empty());
  EXPECT_TRUE(c->lineids.empty());
  ASSERT_EQ(stack().size(), records + 1);
  EXPECT_EQ(stack().top().op, "DEL");
  // The single record holds four items, one for each object removed besides x itself.
  EXPECT_EQ(stack().top().data.items().size(), 4u);

  ed().feature<Undo>()->undo();
  EXPECT_EQ(ed().doc.registry.size(), 6u);
  auto rx = box(x->absid);
  ASSERT_TRUE(rx);
  EXPECT_EQ(rx->memoids, std::vector<Absid>{m->absid});
  auto lines = rx->lineids;
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<Absid>{marriage, child_line}));
  // The other boxes get their links back as well as x.
  EXPECT_EQ(w->lineids, std::vector<Absid>{marriage});
  EXPECT_EQ(c->lineids, std::vector<Absid>{child_line});
  ASSERT_TRUE(ed().feature<Lines>()->find(marriage));
  ASSERT_TRUE(ed().feature<Lines>()->find(child_line));
  EXPECT_EQ(canvas().coords(std::to_string(ed().feature<Lines>()->find(marriage)->lineid)), marriage_route);
  EXPECT_EQ(canvas().find_withtag(std::to_string(m->absid) + "memo").size(), memo_items);
  EXPECT_EQ(ed().feature<Memos>()->find(m->absid)->boxid, x->absid);
  EXPECT_EQ(stack().size(), records);
}

// ---- real pointer input through the X server ----

class RealInputTest : public ClipboardTest {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test here runs without xdotool.
  void SetUp() override {
    ClipboardTest::SetUp();
    if (detail::find_on_path("xdotool").empty()) FAIL() << "xdotool is needed for these tests";
  }

  // Starts the editor and counts the right-button releases that the sheet has handled.
  void start_counting() {
    start();
    counter_ = tk().command([this](const tk::CallArgs&) { ++releases_; }, "released");
    // The "+" appends to the editor's own binding, so the counter runs after the sheet's handler
    // for each right-button release.
    tk().call({"bind", Editor::canvas_path, "<ButtonRelease-3>", "+" + counter_});
    // The main window is raised so that real pointer events land on it.
    tk().call({"raise", "."});
    update();
  }

  void xdotool(std::vector<std::string> words) {
    words.insert(words.begin(), "xdotool");
    // xdotool runs in its own temporary directory. A non-zero exit status fails with its error
    // output.
    auto r = run(words, dir_);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  void pointer_to(long sx, long sy) {
    // --sync waits until the pointer has reached the position.
    xdotool({"mousemove", "--sync", std::to_string(sx), std::to_string(sy)});
  }
  // Screen position of a sheet position.
  std::pair<long, long> screen(double x, double y) {
    // Adds the window's root position to the sheet position less the scroll offset. With the view
    // scrolled so canvasx(0) is 200, sheet x 250 maps to rootx + 50.
    return {tk().integer({"winfo", "rootx", Editor::canvas_path}) + long(x - canvas().canvasx(0)),
            tk().integer({"winfo", "rooty", Editor::canvas_path}) + long(y - canvas().canvasy(0))};
  }
  template <typename F>
  void wait_for(F done, const std::string& what) {
    // Processes events and polls every 10 ms for up to 5 s. A timeout records a failure but
    // returns, so the caller goes on.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      update();
      if (done()) return;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << what;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // A right click through the X server; returns once the sheet has handled the release.
  void real_right_click(double x, double y) {
    auto [sx, sy] = screen(x, y);
    pointer_to(sx, sy);
    // The count is taken before the click, so the wait ends only on this click's release.
    const int seen = releases_;
    xdotool({"click", "3"});
    wait_for([&] { return releases_ > seen; }, "the release never reached the sheet");
  }
  // A left click on a posted menu's entry through the X server.
  void real_choose(const std::string& menu, const std::string& label) {
    // A menu posted by a real click may be mapped only a little later, so its mapping is awaited.
    wait_for([&] { return tk().integer({"winfo", "ismapped", menu}) == 1; }, menu + " not posted");
    long i = tk().integer({menu, "index", label});
    long top = tk().integer({menu, "yposition", i});
    long last = tk().integer({menu, "index", "end"});
    // The entry spans from its own y position to the next entry's. With top 20 and the next at 44,
    // the pointer goes to y 32. The last entry ends at the menu's height less 2.
    long bottom = i < last ? tk().integer({menu, "yposition", i + 1})
                           : tk().integer({"winfo", "height", menu}) - 2;
    // The pointer goes to the horizontal middle of the menu.
    pointer_to(tk().integer({"winfo", "rootx", menu}) + tk().integer({"winfo", "width", menu}) / 2,
               tk().integer({"winfo", "rooty", menu}) + (top + bottom) / 2);
    xdotool({"click", "1"});
    update();
  }

  int releases_ = 0;
  std::string counter_;
  TempDir dir_{"vemmo_xdo"};
};

// Real right clicks post the empty-cell menu only over a free cell, not in the gap, the margin,
// beside a memo or while a line is half drawn. A box still posts its own menu.
TEST_F(RealInputTest, EmptyCellMenuOpensOnlyOverAFreeCellAwayFromObjects) {
  start_counting();
  auto b = place_box(cell_of(1, 0), Texts{"長男", "太郎", "", "", ""});
  const Cell memo_cell = cell_of(3, 1);
  auto m = std::make_shared<MemoText>();
  m->coords = {memo_cell[0] + 20.0, memo_cell[1] + 20.0};
  m->memo = "メモ";
  m->tatememo = Columns{true, memotatenaka(m->memo)};
  m->empty = false;
  m->set_font_size_style(ed().doc.tatefont);
  m->absid = ed().doc.registry.getabsid();
  ed().feature<Memos>()->memo_show(*m);
  ed().feature<Memos>()->set_tag_bind(*m);
  ed().doc.registry.append(m, 0, m->absid);
  update();
  auto memo_box = canvas().bbox(std::to_string(m->absid) + "memo");
  ASSERT_EQ(memo_box.size(), 4u);
  // Three pixels right of the memo's items, at their vertical middle, the point still lies inside
  // the memo's free cell.
  const double beside_x = memo_box[2] + 3, beside_y = (memo_box[1] + memo_box[3]) / 2;
  ASSERT_LT(beside_x, memo_cell[2]);  // still inside the free cell

  struct Case {
    const char* where;
    double x, y;
    bool half_drawn_line;
    std::vector<std::string> menus;
  };
  // With no copy made, the free cell's paste entry is expected to be disabled.
  const Case cases[] = {
      {"gap", 150, 120, false, {}},
      {"margin", 20, 120, false, {}},
      {"free cell", 360, 120, false, {Editor::paste_menu}},
      {"box", b->kukei[0] + 8, b->kukei[1] + 8, false, {Editor::popup_menu}},
      {"beside a memo", beside_x, beside_y, false, {}},
      {"free cell, a line half drawn", 360, 120, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // The line is started on the box, so it has one target and is half drawn at the right click.
    if (c.half_drawn_line) {
      ed().set_mode("Lin");
      click(5, 5);
      click(b->kukei[0] + 8, b->kukei[1] + 8);
      ASSERT_EQ(ed().feature<Lines>()->line_target.size(), 1u);
    }
    real_right_click(c.x, c.y);
    if (c.menus == std::vector<std::string>{Editor::paste_menu}) {
      EXPECT_EQ(state(Editor::paste_menu, "貼り付け"), "disabled");
    }
    EXPECT_EQ(take_posted(), c.menus);
    if (c.half_drawn_line) {
      // key_ev and a switch back to "Nor" end the line mode before the next case.
      ed().key_ev();
      ed().set_mode("Nor");
    }
  }
  // No case left an undo record.
  EXPECT_TRUE(stack().empty());
}

// Copies a styled box and pastes only its style into a free cell, using real pointer clicks on the
// menus.
TEST_F(RealInputTest, CopyAndPasteStyleOnlyThroughTheMenusWithThePointer) {
  start_counting();
  const BoxStyleRecord sa = distinct_style();
  auto a = styled_box(cell_of(1, 0), Texts{"長男", "山田太郎", "", "", "東京都"}, sa);

  real_right_click(a->kukei[0] + 8, a->kukei[1] + 8);
  real_choose(Editor::popup_menu, "コピー");
  wait_for([&] { return ed().enable_paste; }, "nothing was copied");

  const Cell cell = cell_of(3, 1);
  real_right_click(cell[0] + 40, cell[1] + 75);
  // The empty-cell menu's entry is a cascade. Choosing it opens kCellPaste, whose entry is chosen
  // next.
  real_choose(Editor::paste_menu, "貼り付け");
  watch_for_dialogs();
  real_choose(kCellPaste, "スタイルのみ");
  // Real clicks are handled through the event loop, so the new box is awaited rather than checked
  // at once.
  wait_for([&] { return ed().doc.registry.size() == 2; }, "no box was pasted");
  stop_watching();
  auto pasted = std::dynamic_pointer_cast<Vemmo>(ed().doc.registry.entries().back().obj);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->kukei, (std::vector<double>(cell.begin(), cell.end())));
  // Style only gives empty texts drawn in the copied style.
  expect_shows(*pasted, Texts{}, sa, "style only");
  EXPECT_EQ(stack().top().op, "PASTE");
  EXPECT_EQ(tk().str({"grab", "current"}), "");
}

// With the sheet scrolled, each context menu acts where the pointer is: the pointer's window
// position is turned into a sheet position. The view is scrolled by two columns and two rows,
// so that a window position taken for a sheet position lies in another free cell.
TEST_F(RealInputTest, OnAScrolledSheetTheMenusActWhereThePointerIs) {
  // On a view scrolled by two columns and two rows, each right click, and a left click on a row
  // line, must act on the object under the pointer.
  start_counting();
  // Left-button releases are counted too, for the row-line case, which clicks with button 1.
  tk().call({"bind", Editor::canvas_path, "<ButtonRelease-1>", "+" + counter_});
  auto source = styled_box(cell_of(0, 0), Texts{"長男", "山田太郎", "", "", ""}, distinct_style());
  ed().cur_insta = source;
  choose(Editor::popup_menu, "コピー");
  auto box = place_box(cell_of(6, 3));
  auto husband = place_box(cell_of(8, 4)), wife = place_box(cell_of(9, 4));
  // The marriage line is built by code. Both boxes record its absid, and it is registered with its
  // line item as cid.
  auto marriage = ed().feature<Lines>()->make_line(
      "fuhu", calclinecoords("fuhu", LineTarget::box(husband->absid, rect_of(*husband)),
                             LineTarget::box(wife->absid, rect_of(*wife))));
  marriage->frtoids = {husband->absid, wife->absid};
  husband->addlineid(marriage->absid);
  wife->addlineid(marriage->absid);
  ed().doc.registry.append(marriage, marriage->lineid, marriage->absid);
  const auto route = canvas().coords(std::to_string(marriage->lineid));
  // Four coordinates form one straight segment, and the marriage case clicks its middle.
  ASSERT_EQ(route.size(), 4u);
  auto memo = place_memo(cell_of(8, 3)[2] - 20.0, cell_of(8, 3)[1] + 20.0, "メモ");
  const auto memo_box = canvas().bbox(std::to_string(memo->absid) + "memo");
  ASSERT_EQ(memo_box.size(), 4u);
  ASSERT_LT(memo_box[2] + 3, cell_of(8, 3)[2]);
  auto below = place_box(cell_of(4, 5));  // the row inserted at its top line pushes it down
  const Cell free_cell = cell_of(4, 3);

  const double sx = 2 * xttl, sy = 2 * yttl;
  // moveto takes a fraction of the scroll region, so sx / xmax brings sheet x = sx to the window's
  // left edge. The asserts below confirm this.
  tk().call({Editor::canvas_path, "xview", "moveto", sx / ed().doc.xmax});
  tk().call({Editor::canvas_path, "yview", "moveto", sy / ed().doc.ymax});
  update();
  ASSERT_EQ(canvas().canvasx(0), sx);
  ASSERT_EQ(canvas().canvasy(0), sy);
  // The rightmost and lowest click targets must lie inside the window for real clicks to reach
  // them.
  ASSERT_GT(tk().integer({"winfo", "width", Editor::canvas_path}), route[2] - sx + 10);
  ASSERT_GT(tk().integer({"winfo", "height", Editor::canvas_path}), below->kukei[1] - sy + 10);

  const std::string row_menu = Editor::onerow_pop_menu;
  auto shown = [&] {
    std::vector<std::string> out;
    // The one-row menu is included because the row-line case posts it.
    for (const std::string m : {Editor::popup_menu, Editor::paste_menu, Editor::memo_pop_menu,
                                Editor::line_pop_menu, Editor::onerow_pop_menu})
      if (tk().integer({"winfo", "ismapped", m})) out.push_back(m);
    return out;
  };
  const size_t objects = ed().doc.registry.size();
  struct Case {
    const char* where;
    double x, y;
    int button;
    std::vector<std::string> menus;                         // posted by the click
    std::vector<std::pair<std::string, std::string>> path;  // the entries then chosen
    std::function<void()> check;
  };
  const Case cases[] = {
      {"free cell",
       free_cell[0] + 40.0,
       free_cell[1] + 75.0,
       3,
       {Editor::paste_menu},
       {{Editor::paste_menu, "貼り付け"}, {kCellPaste, "スタイル付き"}},
       [&] {
         ASSERT_EQ(ed().doc.registry.size(), objects + 1);
         auto pasted = std::dynamic_pointer_cast<Vemmo>(ed().doc.registry.entries().back().obj);
         ASSERT_TRUE(pasted);
         EXPECT_EQ(pasted->kukei, (std::vector<double>(free_cell.begin(), free_cell.end())));
         // The drawn rectangle lies where kukei says, in the free cell under the pointer.
         EXPECT_EQ(canvas().coords(std::to_string(pasted->kuid)), pasted->kukei);
         EXPECT_EQ(pasted->name, "山田太郎");
       }},
      {"box",
       box->kukei[0] + 8,
       box->kukei[1] + 8,
       3,
       {Editor::popup_menu},
       {{Editor::popup_menu, "削除"}},
       [&] {
         EXPECT_FALSE(ed().doc.registry.find(box->absid));
         EXPECT_EQ(ed().doc.registry.size(), objects);
       }},
      {"beside a memo", memo_box[2] + 3, (memo_box[1] + memo_box[3]) / 2, 3, {}, {}, [] {}},
      {"memo",
       (memo_box[0] + memo_box[2]) / 2,
       (memo_box[1] + memo_box[3]) / 2,
       3,
       {Editor::memo_pop_menu},
       {{Editor::memo_pop_menu, "削除"}},
       [&] { EXPECT_FALSE(ed().doc.registry.find(memo->absid)); }},
      {"marriage line",
       (route[0] + route[2]) / 2,
       route[1],
       3,
       {Editor::line_pop_menu},
       {{Editor::line_pop_menu, "削除"}},
       [&] {
         EXPECT_FALSE(ed().doc.registry.find(marriage->absid));
         EXPECT_TRUE(husband->lineids.empty());
       }},
      {"row line",
       cell_of(7, 5)[2] + 40.0,
       below->kukei[1],
       1,
       {row_menu},
       {{row_menu, "１行挿入"}},
       [&] {
         const Cell next = cell_of(4, 6);
         // The inserted row moves below down one row to row 6, keeping its x extent. husband, in
         // row 4, stays put.
         const std::vector<double> moved{below->kukei[0], double(next[1]), below->kukei[2],
                                         double(next[3])};
         EXPECT_EQ(canvas().coords(std::to_string(below->kuid)), moved);
         EXPECT_EQ(below->kukei, moved);
         EXPECT_EQ(canvas().coords(std::to_string(husband->kuid)), husband->kukei);
         EXPECT_EQ(husband->kukei[1], cell_of(8, 4)[1]);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    auto [px, py] = screen(c.x, c.y);
    pointer_to(px, py);
    const int seen = releases_;
    xdotool({"click", std::to_string(c.button)});
    wait_for([&] { return releases_ > seen; }, "the release never reached the sheet");
    update();
    const auto menus = shown();
    EXPECT_EQ(menus, c.menus);
    // On a mismatch, every menu is unposted and the case skipped, so the next case starts with no
    // menu or grab.
    if (menus != c.menus) {
      close_menus();
      for (const auto& m : menus) tk().call({"::tk::MenuUnpost", m});
      update();
      continue;
    }
    for (const auto& [menu, label] : c.path) real_choose(menu, label);
    // Each path must close all its menus, or the next real click would land on a menu.
    wait_for([&] { return shown().empty(); }, "a menu stayed posted");
    update();
    c.check();
  }
  EXPECT_EQ(tk().str({"grab", "current"}), "");
  EXPECT_EQ(canvas().canvasx(0), sx);  // nothing scrolled the view meanwhile
  EXPECT_EQ(canvas().canvasy(0), sy);
}

}  // namespace
}  // namespace vemmo::testing
