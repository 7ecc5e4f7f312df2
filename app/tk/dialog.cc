// Modal dialog frame and message boxes.
#include "app/tk/dialog.h"

namespace vemmo::tk {

long Dialog::next_id_ = 1;

Dialog::Dialog(Interp& interp, std::string parent, std::string title)
    : tk_(interp), parent_(std::move(parent)), title_(std::move(title)) {
  top_ = (parent_ == "." ? std::string() : parent_) + ".vdlg" + std::to_string(next_id_++);
}

Dialog::~Dialog() {
  try {
    if (tk_.integer({"winfo", "exists", top_})) tk_.call({"destroy", top_});
  } catch (...) {
    // The interpreter may already be gone; nothing is left to clean up then.
  }
  for (const auto& c : commands_) tk_.delete_command(c);
}

std::string Dialog::cmd(Callback cb) {
  std::string name = tk_.command(std::move(cb), "dlg");
  commands_.push_back(name);
  return name;
}

bool Dialog::run() {
  tk_.call({"toplevel", top_});
  tk_.call({"wm", "withdraw", top_});
  if (tk_.integer({"winfo", "viewable", parent_})) tk_.call({"wm", "transient", top_, parent_});
  tk_.call({"wm", "title", top_, title_});

  std::string frame = top_ + ".body";
  tk_.call({"frame", frame});
  initial_focus_ = body(frame);
  tk_.call({"pack", frame, "-padx", 5, "-pady", 5});
  buttonbox();

  tk_.call(
      {"wm", "protocol", top_, "WM_DELETE_WINDOW", cmd([this](const CallArgs&) { cancel(); })});
  // Place it near the parent, as the toolkit's own dialogs do.
  if (tk_.integer({"winfo", "viewable", parent_})) {
    long x = tk_.integer({"winfo", "rootx", parent_}) + 50;
    long y = tk_.integer({"winfo", "rooty", parent_}) + 50;
    tk_.call({"wm", "geometry", top_, "+" + std::to_string(x) + "+" + std::to_string(y)});
  }
  tk_.call({"wm", "deiconify", top_});
  tk_.call({"focus", initial_focus_.empty() ? top_ : initial_focus_});
  tk_.call({"tkwait", "visibility", top_});
  tk_.call({"grab", "set", top_});
  tk_.call({"tkwait", "window", top_});
  return ok_pressed_;
}

void Dialog::buttonbox() {
  std::string box = top_ + ".box";
  tk_.call({"frame", box});
  std::string okc = cmd([this](const CallArgs&) { ok(); });
  std::string cancelc = cmd([this](const CallArgs&) { cancel(); });
  tk_.call(
      {"button", box + ".ok", "-text", "OK", "-width", 10, "-command", okc, "-default", "active"});
  tk_.call({"pack", box + ".ok", "-side", "left", "-padx", 5, "-pady", 5});
  tk_.call({"button", box + ".cancel", "-text", "Cancel", "-width", 10, "-command", cancelc});
  tk_.call({"pack", box + ".cancel", "-side", "left", "-padx", 5, "-pady", 5});
  tk_.call({"bind", top_, "<Return>", okc});
  tk_.call({"bind", top_, "<Escape>", cancelc});
  tk_.call({"pack", box});
  return_presses_ok();
}

void Dialog::return_presses_ok() {
  // On X11 Tk's own Return sets the focused check or radio button before the window's Return
  // runs: the button that has the focus (the first one, as a click does not move the focus)
  // would replace the user's choice. There Return presses OK and nothing else.
  std::string ok_only = cmd([this](const CallArgs& a) {
    a.set_break();
    ok();
  });
  std::vector<std::string> todo{top_};
  while (!todo.empty()) {
    const std::string w = std::move(todo.back());
    todo.pop_back();
    for (auto& child : tk_.to_strings(tk_.call({"winfo", "children", w}))) {
      const std::string kind = tk_.str({"winfo", "class", child});
      if (kind == "Radiobutton" || kind == "Checkbutton")
        tk_.call({"bind", child, "<Return>", ok_only});
      todo.push_back(std::move(child));
    }
  }
}

void Dialog::ok() {
  if (!validate()) {
    if (tk_.integer({"winfo", "exists", top_}))
      tk_.call({"focus", initial_focus_.empty() ? top_ : initial_focus_});
    return;
  }
  tk_.call({"wm", "withdraw", top_});
  tk_.update_idletasks();
  ok_pressed_ = true;
  try {
    apply();
  } catch (...) {
    cancel();
    throw;
  }
  cancel();
}

void Dialog::cancel() {
  if (tk_.integer({"winfo", "viewable", parent_})) tk_.call({"focus", parent_});
  if (tk_.integer({"winfo", "exists", top_})) tk_.call({"destroy", top_});
}

namespace {
std::string message_box(Interp& tk, const char* icon, const char* type, const std::string& title,
                        const std::string& message) {
  return tk.str({"tk_messageBox", "-parent", ".", "-icon", icon, "-type", type, "-title", title,
                 "-message", message});
}
}  // namespace

void japanese_message_buttons(Interp& tk) {
  static const std::pair<const char*, const char*> labels[] = {
      // The letter after "&" stays the Alt key of the button, as in Japanese desktop programs.
      {"&Yes", "はい(&Y)"},    {"&No", "いいえ(&N)"},  {"&Cancel", "キャンセル(&C)"},
      {"Cancel", "キャンセル"}, {"&Retry", "再試行(&R)"}, {"&Abort", "中止(&A)"},
      {"&Ignore", "無視(&I)"},  {"&OK", "OK"},
  };
  // The message box looks its labels up in Tk's own namespace.
  for (const auto& locale : tk.to_list(tk.call({"::msgcat::mcpreferences"})))
    for (const auto& [from, to] : labels)
      tk.call({"namespace", "inscope", "::tk", "::msgcat::mcset", locale, from, to});
}

void show_info(Interp& tk, const std::string& title, const std::string& message) {
  message_box(tk, "info", "ok", title, message);
}

void show_error(Interp& tk, const std::string& title, const std::string& message) {
  message_box(tk, "error", "ok", title, message);
}

bool ask_yes_no(Interp& tk, const std::string& title, const std::string& message) {
  return message_box(tk, "question", "yesno", title, message) == "yes";
}

Answer ask_yes_no_cancel(Interp& tk, const std::string& title, const std::string& message) {
  std::string a = message_box(tk, "question", "yesnocancel", title, message);
  if (a == "yes") return Answer::kYes;
  if (a == "no") return Answer::kNo;
  return Answer::kCancel;
}

}  // namespace vemmo::tk
