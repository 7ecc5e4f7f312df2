// Test fixture: the whole editor on a real Tk under Xvfb, driven by generated events.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/check_platform.h"
#include "app/editor.h"
#include "app/tk/interp.h"
#include "model/value.h"
#include "model/vemmo.h"

namespace vemmo::testing {

// A document value without the canvas ids, which change with every drawing.
Value without_canvas_ids(Value doc);

// A Chkres as the start-up check would make it on Linux with no external tools.
Chkres linux_chkres();

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the editor; tests may change chkres and ed() hooks first by overriding prepare().
  void start(const Chkres& chkres = linux_chkres(),
             const std::function<void(Editor&)>& prepare = {});

  // Ends the editor and its interpreter and makes a fresh interpreter, as the next run of the
  // program has; start() then builds the editor anew.
  void restart_interpreter();

  Editor& ed() { return *editor_; }
  tk::Interp& tk() { return *interp_; }
  tk::Canvas& canvas() { return *editor_->canvas; }

  // A registered box on a cell, made without its dialog. With texts, they are laid out as the
  // dialog would and drawn; without, the box has no text items.
  std::shared_ptr<Vemmo> place_box(const Cell& cell,
                                   const std::optional<std::array<std::string, 5>>& texts = {});
  static Cell cell_of(int col, int row) {
    return {xmargin + col * xttl, ymargin + row * yttl, xmargin + col * xttl + xsize,
            ymargin + row * yttl + ysize};
  }
  // Replaces the content of an entry or text field.
  void fill(const std::string& widget, const std::string& text);

  // Processes pending events.
  void update();
  // Left press and release at a sheet position (the view is at its origin unless scrolled).
  void press(double x, double y, int button = 1);
  void release(double x, double y, int button = 1);
  void click(double x, double y, int button = 1);
  void motion(double x, double y, int button = 1);
  void double_click(double x, double y);
  // Generates an event with options on a widget (e.g. "<MouseWheel>", {"-delta", 240}).
  void event(const std::string& widget, const std::string& event, tk::Args options = {});

  // Runs action(toplevel) once the next modal dialog is shown and holds the grab. A dialog that
  // never appears, or that is still open after the deadline, fails the test.
  void answer_next_dialog(std::function<void(const std::string& top)> action,
                          int deadline_ms = 5000);
  // Presses a message box button ("ok", "yes", "no", "cancel") and records its title and text.
  void answer_message_box(const std::string& button);
  // In the toolkit's colour chooser w: types the colour into its field and presses OK, once the
  // chooser has drawn its colour bars (it lays them out when first shown, and its field cannot
  // take a colour before that).
  void pick_color(const std::string& w, const std::string& color);
  struct Shown {
    std::string title;
    std::string message;
  };
  std::vector<Shown> message_boxes;  // the message boxes answered, in order

  std::vector<std::string> background_errors;
  // Fails the test when the dialog answered is still the same window long afterwards.
  void watch_dialog(const std::string& top, const std::string& id);

  // Real input through the X server (xdotool), as a user's mouse and keyboard give it; the
  // events are processed before it returns.
  void xdo(const std::vector<std::string>& args);
  // Gives a widget the keyboard focus and waits until Tk has it there: a key generated before
  // the focus arrives goes to the window that had it.
  void force_focus(const std::string& widget);
  // Processes events for a while, so that events sent by another program arrive.
  void settle(int ms = 150);
  // The screen point of a sheet position in the current view.
  std::pair<long, long> screen_point(double x, double y);
  // The screen point of the middle of menu-bar entry i on the bar the window shows.
  std::pair<long, long> menubar_point(int i);
  // The copy of a menu-bar menu that the window shows (entry states are kept in step with it).
  std::string shown_menu(const std::string& menu);
  // A real click (button 1 or 3) at a screen point.
  void real_click(std::pair<long, long> p, int button = 1);
  // A real key press (xdotool key names, e.g. "ctrl+z", "alt+e", "Escape"), with the main
  // window focused.
  void real_key(const std::string& keys);
  // Everything the canvas shows, in stacking order, as Tk holds it: type, coordinates and every
  // option.
  std::vector<std::string> canvas_state();
  // The document as a file would hold it, without the canvas ids that change with every drawing.
  Value document_without_canvas_ids();
  // Whether a menu (or its shown copy) is posted.
  bool posted(const std::string& menu);
  // Unposts whatever menu is up and releases its grab.
  void close_menus();

 private:
  void make_interpreter();

  std::unique_ptr<tk::Interp> interp_;
  std::unique_ptr<Editor> editor_;
  long event_time_ = 1000;
};

}  // namespace vemmo::testing
