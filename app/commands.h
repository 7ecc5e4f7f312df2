// The command table: every menu entry, context-menu entry and shortcut of the editor, one row
// each, filled by the features' own install functions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vemmo {

// One command: where it is offered, how it is reached, whether it may run now and what it does.
struct Command {
  std::string name;               // unique; how code and tests reach it
  std::string menu;               // the menu offering it (a widget path); empty: reached by name
  std::string label;              // the entry's label
  int group = 0;                  // a menu's groups, ascending, are parted by separators
  int order = 0;                  // place within the group, ascending
  std::string accelerator;        // the shortcut shown beside the label
  std::vector<std::string> keys;  // key sequences of the main window that invoke the entry
  std::string submenu;            // a cascade: the menu it opens, offered when that has entries
  std::string mode;               // a radio entry: the mode value it selects
  std::string variable;           // a check entry: the Tcl variable (0 or 1) it shows
  std::function<bool()> available;  // asked once, as the menus are built: fixed for the run
  std::function<bool()> enabled;    // asked each time its menu is posted; empty: always
  std::function<void()> action;   // empty: the entry is not offered

  void operator()() const {
    if (action) action();
  }
  // Replaces what the command does (a test standing in for a feature).
  Command& operator=(std::function<void()> f) {
    action = std::move(f);
    return *this;
  }
  // An entry is offered when it does something, selects a mode or opens a menu.
  bool offered() const { return static_cast<bool>(action) || !mode.empty() || !submenu.empty(); }
  bool is_available() const { return !available || available(); }
  bool is_enabled() const { return is_available() && (!enabled || enabled()); }
};

// A menu of the menu bar: its widget path, its label (the letter before ")" underlined), and its
// place along the bar, ascending.
struct BarMenu {
  std::string path;
  std::string label;
  int order = 0;
};

class CommandTable {
 public:
  // Adds a menu to the menu bar (replacing one of the same path).
  void add_bar_menu(BarMenu m);
  // The menu bar's menus in their order along the bar.
  std::vector<BarMenu> bar_menus() const;

  // Adds a command, replacing one of the same name.
  Command& add(Command c);
  // The named command; one reached by name only is made when there is none.
  Command& operator[](const std::string& name);
  // The named command; throws std::out_of_range when there is none.
  Command& at(const std::string& name);
  Command* find(const std::string& name);
  std::size_t count(const std::string& name) const { return by_name_.count(name); }

  // The commands of one menu in their order: by group, then order, then as added.
  std::vector<const Command*> in_menu(const std::string& menu) const;
  // Every command with key sequences, in the order added.
  std::vector<const Command*> with_keys() const;

 private:
  std::map<std::string, Command> by_name_;  // nodes stay in place: references remain valid
  std::vector<std::string> added_;          // names in the order added
  std::vector<BarMenu> bar_;
};

}  // namespace vemmo
