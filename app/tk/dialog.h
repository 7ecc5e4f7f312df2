// The toolkit's modal dialog frame, and the four message boxes.
#pragma once

#include <string>
#include <vector>

#include "app/tk/interp.h"

namespace vemmo::tk {

// Modal dialog: transient for its parent, input grab, a nested wait until it closes.
// Subclasses build the body and may replace the button box; OK runs validate() then apply().
class Dialog {
 public:
  Dialog(Interp& interp, std::string parent, std::string title);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Builds the window, waits until it is closed and returns true when OK was pressed.
  bool run();
  const std::string& path() const { return top_; }

 protected:
  // Fills the body frame; returns the path of the widget that gets the first focus ("" = none).
  virtual std::string body(const std::string& frame) = 0;
  // The standard box: "OK" and "Cancel"; Return presses OK and Escape Cancel.
  virtual void buttonbox();
  // Makes Return on the body's check and radio buttons press OK without changing them.
  void return_presses_ok();
  virtual bool validate() { return true; }
  virtual void apply() {}

  void ok();
  void cancel();
  // A command owned by this dialog, deleted with it.
  std::string cmd(Callback cb);

  Interp& tk_;
  std::string parent_;
  std::string title_;
  std::string top_;
  std::string initial_focus_;
  bool ok_pressed_ = false;

 private:
  std::vector<std::string> commands_;
  static long next_id_;
};

// Gives the toolkit's message boxes Japanese buttons (はい, いいえ, キャンセル, ...): Tk takes their
// labels through msgcat and ships no Japanese catalogue. Set for every locale the user prefers.
void japanese_message_buttons(Interp& tk);

// Message boxes with the given Japanese title and text, on the main window.
void show_info(Interp& tk, const std::string& title, const std::string& message);
void show_error(Interp& tk, const std::string& title, const std::string& message);
bool ask_yes_no(Interp& tk, const std::string& title, const std::string& message);
enum class Answer { kYes, kNo, kCancel };
Answer ask_yes_no_cancel(Interp& tk, const std::string& title, const std::string& message);

}  // namespace vemmo::tk
