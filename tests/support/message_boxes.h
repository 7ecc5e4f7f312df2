// Answering a run of message boxes in turn, each with its own button, recording what they said.
#pragma once

#include <deque>
#include <string>

#include "tests/support/editor_fixture.h"

namespace vemmo::testing {

// Polls for the main window's message box and presses the next of `buttons` ("ok", "yes",
// "no") on each new one; every box shown is recorded. A box beyond the list is answered with
// "ok" or "yes" and recorded too, so an unexpected box fails by content, not by hanging.
class BoxAnswers {
 public:
  BoxAnswers(tk::Interp& tk, std::deque<std::string> buttons) : tk_(tk), buttons_(buttons) {
    poll_ = tk_.command([this](const tk::CallArgs&) { poll(); }, "boxes");
    after_ = tk_.str({"after", 20, poll_});
  }
  ~BoxAnswers() {
    tk_.call({"after", "cancel", after_});
    tk_.delete_command(poll_);
  }
  BoxAnswers(const BoxAnswers&) = delete;
  BoxAnswers& operator=(const BoxAnswers&) = delete;

  struct Seen {
    std::string title, message;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;

 private:
  void poll() {
    const std::string box = ".__tk__messagebox";
    if (tk_.integer({"winfo", "exists", box}) && tk_.integer({"winfo", "ismapped", box})) {
      std::string id = tk_.str({"winfo", "id", box});
      if (id != last_id_) {
        last_id_ = id;
        seen.push_back({tk_.str({"wm", "title", box}), tk_.str({box + ".msg", "cget", "-text"})});
        std::string button = buttons_.empty() ? "" : buttons_.front();
        if (!buttons_.empty()) buttons_.pop_front();
        if (button.empty() || !tk_.integer({"winfo", "exists", box + "." + button}))
          button = tk_.integer({"winfo", "exists", box + ".ok"}) ? "ok" : "yes";
        button = box + "." + button;
        after_ = tk_.str({"after", 20, poll_});
        tk_.call({button, "invoke"});
        return;
      }
    }
    after_ = tk_.str({"after", 20, poll_});
  }

  tk::Interp& tk_;
  std::deque<std::string> buttons_;
  std::string poll_, after_, last_id_;
};

}  // namespace vemmo::testing
