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
#include "objects/vemmo.h"

namespace vemmo::testing {

// A Chkres as the start-up check would make it on Linux with no external tools.
Chkres linux_chkres();

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the editor; tests may change chkres and ed() hooks first by overriding prepare().
  void start(const Chkres& chkres = linux_chkres(),
             const std::function<void(Editor&)>& prepare = {});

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
  struct Shown {
    std::string title;
    std::string message;
  };
  std::vector<Shown> message_boxes;  // the message boxes answered, in order

  std::vector<std::string> background_errors;

 private:
  std::unique_ptr<tk::Interp> interp_;
  std::unique_ptr<Editor> editor_;
  long event_time_ = 1000;
};

}  // namespace vemmo::testing
