// Main window: start-up steps, menus and context menus from the command table, modes, bindings
// and close handling.
#include "app/editor.h"

#include <cmath>

#include "app/info_dialog.h"
#include "app/tk/dialog.h"
#include "app/version.h"
#include "text/kiwaro.h"

namespace vemmo {

// Ids start at 1 and are not reused, so 0 can mean "none", as mode_func_id does.
long HandlerList::add(Handler h) {
  long id = next_++;
  handlers_.emplace_back(id, std::move(h));
  return id;
}

// An unknown or already removed id changes nothing.
void HandlerList::remove(long id) {
  std::erase_if(handlers_, [id](const auto& p) { return p.first == id; });
}

void HandlerList::dispatch(double x, double y) {
  // A handler may add or remove handlers: run over a copy of the list as it was.
  auto current = handlers_;
  // Handlers run in the order added. One removed by an earlier handler still runs this time, and
  // one added during the loop runs from the next press.
  for (auto& [id, h] : current) h(x, y);
}

namespace {

struct ModeLook {
  const char* value;
  const char* label;
  const char* fg;
  const char* bg;
};

// Mode value, bar label and the label's colours. mode_change falls back to the first row for a
// value not listed here.
constexpr ModeLook kModes[] = {
    {"Nor", "M)標準モード", "", ""},
    {"Box", "M)Box追加", "black", "yellow"},
    {"Lin", "M)Line追加", "white", "blue"},
    {"Tex", "M)Memo追加", "white", "green"},
    {"Del", "M)削除モード", "red", "white"},
    {"RcIns", "M)行列挿入モード", "blue", "yellow"},
    {"RcRmv", "M)行列削除モード", "red", "yellow"},
};

}  // namespace

// cursys selects the wheel bindings and the context-menu event. The editor's own commands go in
// first, before the features add theirs and before build turns the table into menus.
Editor::Editor(tk::Interp& interp, Chkres c) : tk(interp), chkres(std::move(c)) {
  cursys = chkres.os;
  add_own_commands();
}

void Editor::add_own_commands() {
  // The bar's own menus; features may add theirs between these.
  ops.add_bar_menu({file_menu, "F)ファイル", 10});
  ops.add_bar_menu({edit_menu, "E)編集", 20});
  // label_str is also the text label_set later matches to find this cascade, so the two must stay
  // equal.
  ops.add_bar_menu({mode_menu, label_str, 40});
  ops.add_bar_menu({help_menu, "H)ヘルプ", 50});
  // Group 9 places quitting after the File menu's lower groups, behind a separator. Both keysyms
  // are bound, so the shortcut fires whether the letter arrives in lower or upper case.
  ops.add({.name = "to_destroy",
           .menu = file_menu,
           .label = "終了",
           .group = 9,
           .accelerator = "Ctrl+Q",
           .keys = {"<Control-Key-q>", "<Control-Key-Q>"},
           .action = [this] { to_destroy(); }});
  // The row and column modes come with their commands, in the group between these.
  int order = 0;
  // "order += 10" assigns and yields the new value, giving 10, 20, 30 and 40 in group 0.
  for (const auto& [value, label] : {std::pair{"Nor", "標準モード"}, std::pair{"Box", "Box追加"},
                                     std::pair{"Lin", "Line追加"}, std::pair{"Tex", "Memo追加"}})
    ops.add({.name = std::string("mode_") + value,
             .menu = mode_menu,
             .label = label,
             .order = order += 10,
             .mode = value});
  // Group 2 with order 0 puts the delete mode behind a separator after any group-1 entries.
  ops.add({.name = "mode_Del", .menu = mode_menu, .label = "削除モード", .group = 2, .mode = "Del"});
  ops.add({.name = "verinfo",
           .menu = help_menu,
           .label = "バージョン",
           .order = 10,
           .action = [this] { verinfo(); }});
  ops.add({.name = "showenv",
           .menu = help_menu,
           .label = "実行環境",
           .order = 20,
           .action = [this] { showenv(); }});
}

// Features are destroyed newest first while the Tcl commands made through cmd still exist; only
// then are those commands deleted.
Editor::~Editor() {
  while (!features_.empty()) features_.pop_back();
  for (const auto& c : commands_) tk.delete_command(c);
}

// Each callback is recorded so the destructor can delete its Tcl command. The returned name is
// what Tcl calls.
std::string Editor::cmd(std::function<void(const tk::CallArgs&)> cb, std::string_view hint) {
  std::string name = tk.command(std::move(cb), hint);
  commands_.push_back(name);
  return name;
}

// An unset inkscape (never searched) counts as missing.
bool Editor::pdf_enabled(const Chkres& c) {
  return c.inkscape.value_or(false);
}

bool Editor::psout_enabled(const Chkres& c) {
  // On systems other than Linux, poster is never searched, so value_or makes it false.
  return c.os == "Linux" && c.inkscape.value_or(false) && c.poster.value_or(false);
}

void Editor::build() {
  // Made once with the window, as every other command: a long session adds none.
  unmark_cmd_ = cmd([this](const tk::CallArgs&) {
    if (canvas) canvas->remove(popup_mark_tag);
  }, "unmark");
  // No error may reach the user in English, or end the program with the document unsaved.
  tk.set_exception_handler([this](std::exception_ptr ep) {
    try {
      std::rethrow_exception(ep);
    } catch (const RegistryError&) {
      // A registry error is treated as fatal and closes the window. Any other exception leaves the
      // editor running after a message.
      fatal_registry_error();
    } catch (const std::exception& e) {
      unexpected_error(e.what());
    } catch (...) {
      unexpected_error("unknown error");
    }
    return true;
  });
  // Errors of Tcl code itself (Tk's own bindings) come here instead of Tk's English dialog.
  tk.call({"interp", "bgerror", "",
           cmd([this](const tk::CallArgs& a) { unexpected_error(a.size() > 0 ? a.str(0) : ""); },
               "bgerror")});
  // The window stays hidden while the starting handlers and settings run, and is shown again by
  // the deiconify below.
  tk.call({"wm", "withdraw", root});
  tk::japanese_message_buttons(tk);
  // Settings that shape the menus settle while the window is hidden (the display font may ask
  // for a font).
  events.starting.emit();
  doc.default_box_styles = box_init_style();
  set_title("相続関係図");
  tk.call({"wm", "deiconify", root});
  // The screen size sets the canvas size in build_sheet: 100 pixels less in each direction.
  screenwidth = tk.integer({"winfo", "screenwidth", root});
  screenheight = tk.integer({"winfo", "screenheight", root});

  tk.set_var(mode_var, "Nor");
  // Attached only now, so setting the first value runs nothing.
  tk.call({"trace", "add", "variable", mode_var, "write",
           cmd([this](const tk::CallArgs&) { mode_change(); }, "mode_change")});
  // This matches the Nor row of kModes, so the first label_set finds the mode cascade by this
  // text.
  label_str = "M)標準モード";

  // Menus come first because they need every command the features added. The sheet must exist
  // before sheet_built and the bindings, which use the canvas.
  build_menus();
  build_context_menus();
  build_sheet();
  events.sheet_built.emit();
  install_bindings();
}

// A cascade counts only if some entry of its submenu, searched recursively, is offered; otherwise
// the empty submenu gets no cascade.
bool Editor::offered(const Command& c) const {
  if (c.submenu.empty()) return c.offered();
  for (const Command* e : ops.in_menu(c.submenu))
    if (offered(*e)) return true;
  return false;
}

// entries_ keeps each entry's Tk index with its command name, and apply_states reads it. Clearing
// it first drops records of an earlier build of the same menu.
void Editor::make_menu(const std::string& menu) {
  tk.call({"menu", menu, "-tearoff", 0});
  auto& made = entries_[menu];
  made.clear();
  bool any = false;
  int group = 0;
  for (const Command* c : ops.in_menu(menu)) {
    if (!offered(*c)) continue;
    // A separator goes only between two offered entries of different groups, never first. Example:
    // offered groups 0, 0, 2 give entry, entry, separator, entry.
    if (any && c->group != group) tk.call({menu, "add", "separator"});
    any = true;
    group = c->group;
    tk::Args words{menu, "add"};
    if (!c->submenu.empty()) {
      // The submenu is made before the cascade entry that names it.
      make_menu(c->submenu);
      words.insert(words.end(), {"cascade", "-label", c->label, "-menu", c->submenu});
    } else if (!c->mode.empty()) {
      words.insert(words.end(),
                   {"radiobutton", "-label", c->label, "-variable", mode_var, "-value", c->mode});
    } else if (!c->variable.empty()) {
      std::string name = c->name;
      words.insert(words.end(), {"checkbutton", "-label", c->label, "-variable", c->variable,
                                 "-onvalue", "1", "-offvalue", "0", "-command",
                                 cmd(
                                     [this, name](const tk::CallArgs&) {
                                       // Tk updates the check variable before running -command.
                                       // The command is looked up by name at click time, so a
                                       // replacement made after the menu was built is the one that
                                       // runs.
                                       if (auto* command = ops.find(name)) (*command)();
                                     },
                                     "menu")});
    } else {
      // Found by name when chosen: a feature or a test may replace what it does.
      std::string name = c->name;
      words.insert(words.end(), {"command", "-label", c->label, "-command",
                                 cmd(
                                     [this, name](const tk::CallArgs&) {
                                       if (auto* command = ops.find(name)) (*command)();
                                     },
                                     "menu")});
    }
    if (!c->accelerator.empty()) words.insert(words.end(), {"-accelerator", c->accelerator});
    tk.call(words);
    // Read after the add, so skipped commands and separators never shift the recorded index.
    made.emplace_back(last_index(menu), c->name);
  }
  // At build time only availability is applied; enabled is asked when the menu is posted.
  apply_states(menu, false);
}

void Editor::apply_states(const std::string& menu, bool posting) {
  auto it = entries_.find(menu);
  if (it == entries_.end()) return;
  for (const auto& [index, name] : it->second) {
    const Command* c = ops.find(name);
    if (!c) continue;
    if (!c->submenu.empty()) apply_states(c->submenu, posting);
    // An entry whose command has neither callback is left untouched, so a state set through
    // set_entry_state survives. When not posting, an enabled callback alone does not count.
    if (!c->available && !(posting && c->enabled)) continue;
    const bool on = posting ? c->is_enabled() : c->is_available();
    tk.call({menu, "entryconfigure", index, "-state", on ? "normal" : "disabled"});
  }
}

// Tk answers "none" for an empty menu, which would not parse as an integer, so the index is asked
// for a second time only when there is one.
long Editor::last_index(const std::string& menu) {
  std::string end = tk.str({menu, "index", "end"});
  return end == "none" ? -1 : tk.integer({menu, "index", "end"});
}

// Reads the live widget, not the table, following cascades recursively. Separators alone do not
// count.
bool Editor::has_command_entry(const std::string& menu) {
  for (long i = 0; i <= last_index(menu); ++i) {
    std::string type = tk.str({menu, "type", i});
    if (type == "command" || type == "radiobutton" || type == "checkbutton") return true;
    if (type == "cascade" && has_command_entry(tk.str({menu, "entrycget", i, "-menu"})))
      return true;
  }
  return false;
}

void Editor::build_menus() {
  tk.call({"menu", menu_bar, "-tearoff", 0});
  for (const BarMenu& m : ops.bar_menus()) {
    make_menu(m.path);
    tk.call({menu_bar, "add", "cascade", "-label", m.label, "-underline", 0, "-menu", m.path});
  }
  // A press on the menu bar never reaches a binding of the menu bar itself (the window shows a
  // copy of it), and the keyboard opens menus without any press: every menu of the bar runs
  // pre_menu_bar as it is about to be shown instead.
  std::string pre = cmd([this](const tk::CallArgs&) { pre_menu_bar(); }, "pre_menu_bar");
  // The same command serves every bar menu, so opening any of them refreshes the states of all.
  for (const BarMenu& m : ops.bar_menus()) tk.call({m.path, "configure", "-postcommand", pre});
  tk.call({"bind", menu_bar, "<Button-1>", pre});
  tk.call({root, "configure", "-menu", menu_bar});
}

// The cascade is found by its -menu path, so this works whatever label it shows now. Nothing
// happens before the menu bar exists.
void Editor::relabel_bar_menu(const std::string& menu, const std::string& label) {
  if (!tk.integer({"winfo", "exists", menu_bar})) return;
  long last = last_index(menu_bar);
  for (long i = 0; i <= last; ++i) {
    if (tk.str({menu_bar, "type", i}) != "cascade") continue;
    if (tk.str({menu_bar, "entrycget", i, "-menu"}) != menu) continue;
    tk.call({menu_bar, "entryconfigure", i, "-label", label});
    return;
  }
}

void Editor::build_context_menus() {
  for (const char* m :
       {popup_menu, paste_menu, memo_pop_menu, line_pop_menu, onerow_pop_menu, onecolumn_pop_menu})
    make_menu(m);
}

void Editor::build_sheet() {
  tk.call({"frame", ".sheet", "-relief", "sunken", "-borderwidth", 2});
  tk.call({"pack", ".sheet", "-fill", "both", "-expand", 1});
  // The scroll region spans the document's full size, 0,0 to xmax,ymax.
  tk.call({"canvas", canvas_path, "-width", screenwidth - 100, "-height", screenheight - 100,
           "-borderwidth", 0, "-highlightthickness", 0, "-scrollregion",
           tk::Coords{0, 0, doc.xmax, doc.ymax}, "-xscrollcommand",
           cmd([this](const tk::CallArgs& a) {
             // The canvas's view fractions are passed on to the scrollbar unchanged as Tcl
             // objects.
             tk.call({".sheet.h", "set", tk::Obj(a.raw(0)), tk::Obj(a.raw(1))});
           }),
           "-yscrollcommand", cmd([this](const tk::CallArgs& a) {
             tk.call({".sheet.v", "set", tk::Obj(a.raw(0)), tk::Obj(a.raw(1))});
           })});
  // Scrollbars pass their words through to the canvas view commands.
  auto view = [this](const char* which) {
    // Words such as "scroll 1 units" or "moveto 0.25" reach the canvas's xview or yview unchanged.
    return cmd([this, which](const tk::CallArgs& a) {
      tk::Args words{canvas_path, which};
      for (int i = 0; i < a.size(); ++i) words.emplace_back(a.raw(i));
      tk.call(words);
    });
  };
  tk.call({"scrollbar", ".sheet.v", "-orient", "vertical", "-command", view("yview")});
  tk.call({"scrollbar", ".sheet.h", "-orient", "horizontal", "-command", view("xview")});
  tk.call({"grid", canvas_path, "-row", 0, "-column", 0, "-sticky", "nsew"});
  tk.call({"grid", ".sheet.v", "-row", 0, "-column", 1, "-sticky", "ns"});
  tk.call({"grid", ".sheet.h", "-row", 1, "-column", 0, "-sticky", "ew"});
  tk.call({"grid", "rowconfigure", ".sheet", 0, "-weight", 1});
  tk.call({"grid", "columnconfigure", ".sheet", 0, "-weight", 1});
  // The wrapper is made only once the widget exists.
  canvas = std::make_unique<tk::Canvas>(tk, canvas_path);
}

void Editor::scroll(const char* view, long units) {
  // A zero step issues no Tk call.
  if (units != 0) tk.call({canvas_path, view, "scroll", units, "units"});
}

void Editor::install_bindings() {
  tk.call({"bind", root, "<Escape>", cmd([this](const tk::CallArgs&) { key_ev(); }, "key_ev")});
  // Shortcuts act as their menu entries do: the menu bar's steps first, then the entry, if enabled.
  auto shortcut = [this](const std::string& menu, const std::string& label) {
    // The shortcut keeps the menu and label, not the command, and goes through invoke_entry, so a
    // disabled or missing entry does nothing.
    return cmd([this, menu, label](const tk::CallArgs&) { invoke_entry(menu, label); }, "shortcut");
  };
  for (const Command* c : ops.with_keys()) {
    // Keys of a command with no menu are not bound here.
    if (c->menu.empty()) continue;
    for (const auto& sequence : c->keys)
      tk.call({"bind", root, sequence, shortcut(c->menu, c->label)});
  }
  // One canvas press binding dispatches to the ordered list of the modes' handlers.
  tk.call({"bind", canvas_path, "<Button-1>",
           cmd(
               [this](const tk::CallArgs& a) {
                 // %x %y are window coordinates; canvasx and canvasy add the scroll offset to give
                 // sheet coordinates.
                 canvas_press.dispatch(canvas->canvasx(a.number(0)), canvas->canvasy(a.number(1)));
               },
               "press") +
               " %x %y"});
  const char* ctx_event = context_menu_event();
  // The leading "+" appends to the canvas's existing bindings for this event instead of replacing
  // them.
  tk.call({"bind", canvas_path, ctx_event,
           "+" +
               cmd(
                   [this](const tk::CallArgs& a) {
                     events.sheet_context.emit(canvas->canvasx(a.number(0)),
                                               canvas->canvasy(a.number(1)), a.integer(2),
                                               a.integer(3));
                   },
                   "canbtn3") +
               " %x %y %X %Y"});
  auto wheel = [this](const char* view, int sign) {
    return cmd([this, view, sign](const tk::CallArgs&) { scroll(view, sign); }, "wheel");
  };
  if (cursys == "Linux") {
    // Buttons 4 and 5 are the X11 wheel: -1 scrolls up or left, +1 down or right.
    tk.call({"bind", canvas_path, "<Button-4>", wheel("yview", -1)});
    tk.call({"bind", canvas_path, "<Button-5>", wheel("yview", 1)});
    tk.call({"bind", canvas_path, "<Shift-Button-4>", wheel("xview", -1)});
    tk.call({"bind", canvas_path, "<Shift-Button-5>", wheel("xview", 1)});
  } else if (cursys == "Windows" || cursys == "Darwin") {
    // Windows reports wheel steps of 120; the quotient truncates toward zero.
    long divisor = cursys == "Windows" ? 120 : 1;
    auto by_delta = [this, divisor](const char* view) {
      return cmd(
                 [this, view, divisor](const tk::CallArgs& a) {
                   scroll(view, static_cast<long>(
                                    std::trunc(a.number(0) / static_cast<double>(divisor))));
                 },
                 "wheel") +
             " %D";
    };
    tk.call({"bind", canvas_path, "<MouseWheel>", by_delta("yview")});
    tk.call({"bind", canvas_path, "<Shift-MouseWheel>", by_delta("xview")});
  }
  // Closing the window from the window manager goes through the same save question as the menu.
  tk.call({"wm", "protocol", root, "WM_DELETE_WINDOW",
           cmd([this](const tk::CallArgs&) { to_destroy(); }, "to_destroy")});
}

std::string Editor::mode() const {
  return tk.get_var(mode_var);
}

void Editor::set_mode(const std::string& value) {
  tk.set_var(mode_var, value);
}

// The previous mode's handler is removed first, so canvas_press holds at most one handler added by
// a mode.
void Editor::mode_change() {
  std::string value = mode();
  if (mode_func_id != 0) {
    canvas_press.remove(mode_func_id);
    mode_func_id = 0;
  }
  const ModeLook* look = &kModes[0];
  for (const auto& m : kModes)
    if (value == m.value) look = &m;
  label_set(look->label, look->fg, look->bg);
  // A mode with no handler, or an empty one, leaves mode_func_id at 0.
  if (auto it = mode_press.find(value); it != mode_press.end() && it->second)
    mode_func_id = canvas_press.add(it->second);
}

// The cascade is found by the label this function last set (label_str). If that text is not on the
// bar, nothing changes and label_str keeps its old value.
void Editor::label_set(const std::string& label_name, const std::string& fcolor,
                       const std::string& bcolor) {
  long last = tk.integer({menu_bar, "index", "end"});
  for (long i = 0; i <= last; ++i) {
    if (tk.str({menu_bar, "type", i}) != "cascade") continue;
    if (tk.str({menu_bar, "entrycget", i, "-label"}) != label_str) continue;
    label_str = label_name;
    tk.call({menu_bar, "entryconfigure", i, "-label", label_name, "-foreground", fcolor,
             "-background", bcolor});
    return;
  }
}

void Editor::pre_menu_bar() {
  // Entry states are refreshed with posting on, so enabled callbacks are asked now, and any
  // waiting step is then cancelled.
  for (const BarMenu& m : ops.bar_menus()) apply_states(m.path, true);
  events.waiting_cancelled.emit();
}

void Editor::key_ev() {
  events.waiting_cancelled.emit();
}

// Asks only when there are unsaved changes and the registry is not empty. Yes tries a save, then a
// backup; No tries a backup. Cancel, or both failing, keeps the window open.
void Editor::to_destroy() {
  if (is_modified() && !doc.registry.empty()) {
    switch (tk::ask_yes_no_cancel(tk, "保存確認", "変更内容を保存しますか？")) {
      case tk::Answer::kCancel:
        return;
      case tk::Answer::kYes: {
        bool saved = false;
        events.save_requested.emit(saved);
        // keep_open_notice returns void, so this shows the notice and leaves without destroying
        // the window.
        if (!saved && !backup_written()) return keep_open_notice();
        break;
      }
      case tk::Answer::kNo:
        if (!backup_written()) return keep_open_notice();
        break;
    }
  }
  tk.call({"destroy", root});
}

void Editor::show_title() {
  // Example: "相続関係図" becomes "*相続関係図". Skipping an unchanged title avoids a Tk call on each
  // set_modified.
  const std::string shown = (doc.modified ? "*" : "") + title_;
  if (shown == shown_title_) return;
  try {
    // After the window is destroyed, the title is neither set nor recorded.
    if (!tk.integer({"winfo", "exists", root})) return;
    tk.call({"wm", "title", root, shown});
    shown_title_ = shown;
  } catch (const tk::TclError&) {
    // The window is being closed: there is no title to show.
  }
}

bool Editor::backup_written() {
  // With no backup handler connected, a backup counts as written.
  if (events.backup_requested.empty()) return true;
  bool written = false;
  events.backup_requested.emit(written);
  return written;
}

void Editor::keep_open_notice() {
  tk::show_error(tk, "バックアップエラー", kKeepOpenText);
}

void Editor::verinfo() {
  Showinfo_withClumns_dialog::show(tk, root, "バージョン表示",
                                   {{"バージョン", version}, {"ライセンス", licence_text}});
}

void Editor::showenv() {
  // vertpl holds three strings, for example "8", "6" and "13", joined to "8.6.13".
  const auto& c = chkres;
  Showinfo_withClumns_dialog::show(tk, root, "実行環境の表示",
                                   {{"os", c.os},
                                    {"Tcl/Tk", c.vertpl[0] + "." + c.vertpl[1] + "." + c.vertpl[2]},
                                    {"plumvex", isinstalled(c.plumvex)},
                                    {"kiwaro", isinstalled(c.kiwaro)},
                                    {"Inkscape", isinstalled(c.inkscape)},
                                    {"xte", isinstalled(c.xte)},
                                    {"poster", isinstalled(c.poster)},
                                    {"lpr", isinstalled(c.lpr)}});
}

void Editor::set_entry_state(const std::string& menu, const std::string& label, bool enabled) {
  long i = entry_index(menu, label);
  // A label not found, or a menu that does not exist, is skipped without error.
  if (i >= 0) tk.call({menu, "entryconfigure", i, "-state", enabled ? "normal" : "disabled"});
}

// Returns the first non-separator entry with this label, or -1 when the menu does not exist.
long Editor::entry_index(const std::string& menu, const std::string& label) {
  if (!tk.integer({"winfo", "exists", menu})) return -1;
  long last = last_index(menu);
  for (long i = 0; i <= last; ++i) {
    if (tk.str({menu, "type", i}) == "separator") continue;
    if (tk.str({menu, "entrycget", i, "-label"}) == label) return i;
  }
  return -1;
}

void Editor::invoke_entry(const std::string& menu, const std::string& label) {
  // A dialog holding the grab keeps shortcuts from the main window.
  pre_menu_bar();
  long i = entry_index(menu, label);
  // Reads Tk's current state, so an entry disabled by apply_states or set_entry_state is not run.
  if (i < 0 || tk.str({menu, "entrycget", i, "-state"}) == "disabled") return;
  tk.call({menu, "invoke", i});
}

// Both events are emitted before the menu target is released.
void Editor::cancel_waiting() {
  events.waiting_cancelled.emit();
  events.waiting_dropped.emit();
  cur_insta.reset();
}

void Editor::unexpected_error(const std::string& detail) {
  // An error while the message is up (or while backing up) must not loop.
  if (in_error_) return;
  in_error_ = true;
  // Anything thrown by the report or the dialog is swallowed so in_error_ is always reset.
  try {
    if (report_error) {
      report_error(detail);
    } else {
      tk::show_error(tk, "エラー",
                     "予期しないエラーが発生したため、操作を中断しました。\n"
                     "文書はそのまま残っています。念のため保存し直してください。\n\n（" +
                         detail + "）");
      // When report_error is set, this event is not emitted.
      events.unexpected_error.emit();
    }
  } catch (...) {
  }
  in_error_ = false;
}

RegistryEntry* Editor::current_entry() {
  // "current" is Tk's tag for the item under the pointer; only the first id is looked up.
  auto ids = canvas->find_withtag("current");
  return ids.empty() ? nullptr : doc.registry.find_by_cid(ids.front());
}

void Editor::post_popup(const std::string& menu, long x_root, long y_root,
                        const DocObject* target) {
  // A menu whose operations are all missing has nothing to offer; an empty posted menu would
  // still take the next click.
  if (!has_command_entry(menu)) return;
  // Marks from an earlier post are removed before new ones are drawn.
  apply_states(menu, true);
  canvas->remove(popup_mark_tag);
  if (target) mark_popup_target(menu, *target);
  // The final 0 places the menu's first entry under the pointer.
  tk.call({"tk_popup", menu, x_root, y_root, 0});
}

void Editor::mark_popup_target(const std::string& menu, const DocObject& target) {
  // Where objects meet, the menu must show which one it acts on. The marks are no part of the
  // drawing (no "vemmo" tag): nothing saves, exports or prints them.
  static constexpr const char* mark_color = "orange";
  std::vector<CanvasId> items;
  target.canvas_items(items);
  std::vector<long> strokes, others;
  long frame_of = 0;
  for (CanvasId id : items) {
    const std::string kind = canvas->type(id);
    // Only the first rectangle frames the target; a target with no rectangle and no lines but with
    // texts is framed by the texts' bounding box.
    if (kind == "rectangle" && frame_of == 0) frame_of = id;
    if (kind == "line") strokes.push_back(id);
    if (kind == "text") others.push_back(id);
  }
  const tk::Obj tags{tk::Obj(popup_mark_tag)};
  if (frame_of != 0 || (strokes.empty() && !others.empty())) {
    // A box by its rectangle (its address stands outside it), a memo by its texts.
    auto r = frame_of != 0 ? canvas->coords(frame_of) : canvas->bbox_items(others);
    if (r.size() == 4) {
      // The frame sits 3 pixels outside each side. Example: 100,50,200,80 gives 97,47,203,83.
      long id = canvas->create_rectangle({r[0] - 3, r[1] - 3, r[2] + 3, r[3] + 3},
                                         {"-outline", mark_color, "-width", 3, "-tags", tags});
      canvas->raise(id);
    }
  } else {
    for (long s : strokes) {
      long id = canvas->create_line(canvas->coords(s),
                                    {"-fill", mark_color, "-width", 7, "-tags", tags});
      // Each halo goes just below its own stroke, so the stroke stays visible above it.
      canvas->lower(id, s);
    }
  }
  // The menu is unmapped when it is unposted, whatever closed it.
  tk.call({"bind", menu, "<Unmap>", unmark_cmd_});
}

void Editor::fatal_registry_error() {
  tk::show_error(tk, "致命的エラー", "相続リストに該当なし！");
  events.fatal_error.emit();
  // Destroying the root window ends the event loop.
  tk.call({"destroy", root});
}

std::optional<Cell> Editor::vemmo_zahyo(double x, double y) {
  // Positions outside the sheet's cells give no cell.
  auto cell = cell_at(x, y, doc.xmax, doc.ymax);
  if (!cell) return std::nullopt;
  auto& c = *cell;
  auto items = canvas->find_overlapping(c[0], c[1], c[2], c[3]);
  // With an empty registry, any overlap is ignored. Otherwise only items registered in the
  // registry make the cell occupied, so unregistered items such as the popup marks do not.
  if (items.empty() || doc.registry.empty()) return cell;
  for (long id : items)
    if (doc.registry.has_cid(id)) return std::nullopt;
  return cell;
}

}  // namespace vemmo
