// A seeded soak of the running editor: random editing steps through the entry points that the
// menus, context menus and mouse handlers call, dialogs answered through their widgets, and the
// whole document checked after every step.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/test_files.h"

namespace vemmo::testing {

// A second editor in its own interpreter, for opening what the first one saved.
class SecondEditor {
 public:
  explicit SecondEditor(std::vector<std::string>& errors);
  ~SecondEditor();
  Editor& ed() { return *editor_; }
  tk::Interp& tk() { return *interp_; }

 private:
  std::unique_ptr<tk::Interp> interp_;
  std::unique_ptr<Editor> editor_;
};

// What leaks would show: our commands, named fonts, images and windows.
struct ResourceCounts {
  long commands = 0, fonts = 0, images = 0, windows = 0;
  bool operator==(const ResourceCounts&) const = default;
};
ResourceCounts resource_counts(tk::Interp& tk);

// The document as the user sees it: objects field by field without canvas ids and the working
// values of presses and drags, and the document settings.
std::vector<std::string> document_lines(Editor& ed, bool with_working_values);
// Every canvas item: type, coordinates, tags and the options that show.
std::vector<std::string> canvas_lines(Editor& ed);

class SoakTest : public EditorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `steps` random steps from `seed`; stops at the first broken invariant.
  void soak(std::uint64_t seed, int steps);
  // The invariants of the document now; empty when all hold.
  std::vector<std::string> check_invariants();
  // Saves, opens the file in a second editor and compares the two; empty when equal.
  std::vector<std::string> compare_with_reopened();
  // Undoes every record and compares with the last New or Open, then redoes every record and
  // compares with the document before; empty when equal.
  std::vector<std::string> undo_all_and_compare();

  // The document with its working values and the drawing, the pointer moved off every object.
  struct Shown {
    std::vector<std::string> doc, drawing;
    bool gesture = false;  // a line end was chosen, lit until the line is made or given up
  };
  Shown shown();
  // What differs between two states; empty when equal.
  static std::vector<std::string> compare_shown(const Shown& now, const Shown& then,
                                                const std::string& what);
  // One undo step by the menu or Ctrl+Z; remembers the state it was taken from.
  void undo_once(bool real);
  // One redo step by the menu, Ctrl+Y or Ctrl+Shift+Z; checks it comes back to that state.
  void redo_once(int how);

  // Operations (each one user action, dialogs answered by the responder).
  void op_add_box();
  void op_edit_box();
  void op_drag_box(bool real);
  void op_delete_box();
  void op_add_line();
  void op_line_style();
  void op_line_mark();
  void op_delete_line();
  void op_drag_line();
  void op_add_memo();
  void op_edit_memo();
  void op_memo_size();
  void op_drag_memo();
  void op_delete_memo();
  void op_add_linked_memo();
  void op_link_memo();
  void op_unlink_memo();
  void op_copy();
  void op_paste_on_box();
  void op_paste_cell();
  void op_box_style();
  void op_style_all();
  void op_default_style();
  void op_display_font();
  void op_undo();
  void op_redo();
  void op_save();
  void op_new();
  void op_open();
  void op_escape();
  void op_rowcol();
  void op_move_all();
  void op_sheet_size();
  void op_svg();
  // The selection: picking by click, Shift+click, band or select all, then acting on it.
  void op_select();
  void op_selection_edit();

  // Helpers.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  std::string text();
  void mode(const char* label);
  std::vector<std::shared_ptr<Vemmo>> boxes();
  std::vector<std::shared_ptr<Setsuzoku>> lines();
  std::vector<std::shared_ptr<MemoText>> memos();
  template <typename T>
  std::shared_ptr<T> any(const std::vector<std::shared_ptr<T>>& v) {
    return v.empty() ? nullptr : v[pick(static_cast<int>(v.size()))];
  }
  // Points that hit an object's own items.
  std::pair<double, double> box_point(const Vemmo& b);
  std::pair<double, double> line_point(const Setsuzoku& l);
  std::pair<double, double> memo_point(const MemoText& m);
  std::pair<double, double> random_point();
  // Whether a sheet point lies within the window's view, where the real pointer reaches it.
  bool in_view(double x, double y);
  // A context menu posted by a right click at a sheet point; "" when none opened. With `real`
  // the click comes from the X server (when the point is in view).
  std::string context_menu(double x, double y, bool real = false);
  void menu_entry(const std::string& menu, const std::string& label);
  // Pointer events generated on the canvas at sheet points, with their own clock so that two
  // operations never make a double click by chance.
  void gen(const std::string& event, double x, double y, int state = 0);
  void tap(double x, double y, int button = 1);
  void tap2(double x, double y);
  void drag(double x, double y, const std::vector<std::pair<double, double>>& path);
  // The view at the sheet's origin, no menu up, nothing left of a gesture.
  void settle_view();

  // The responder: answers every modal dialog as it shows, by its title, from the seed.
  void respond();
  void answer(const std::string& top, int attempt);
  void answer_ours(const std::string& top, const std::string& title);

  std::mt19937_64 rng_;
  std::vector<std::string> log_;  // the steps so far, for replaying a failure
  std::string responder_, responder_after_;
  std::map<std::string, int> attempts_;  // answers given per dialog window
  std::map<std::string, std::chrono::steady_clock::time_point> shown_since_;  // first seen up
  std::vector<std::string> seen_;        // the dialogs and messages answered in this step
  std::string next_file_;                // what the next file dialog is given
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<std::filesystem::path> old_cwd_;
  std::unique_ptr<SecondEditor> second_;
  std::string base_file_;  // a copy of the last opened document; "" for the empty one
  // The document and drawing of the last New or Open (display font and default style stay).
  std::vector<std::string> base_doc_, base_canvas_;
  void capture_base();
  int saves_ = 0;
  long time_ = 1000000;
  std::vector<std::string> fonts_;  // display families the chooser may pick
  bool stop_ = false;               // a dialog could not be answered
  // The states the undone steps were taken from, as long as redo can bring them back; the last
  // undone last (the editor's redo list, seen from outside).
  std::vector<Shown> undone_;
  std::vector<std::string> redo_bad_;  // what a redo brought back wrongly in this step
};

}  // namespace vemmo::testing
