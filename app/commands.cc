// The command table.
#include "app/commands.h"

#include <algorithm>
#include <stdexcept>

namespace vemmo {

// A new name is appended to added_ once. Replacing an existing name assigns into the same map
// node, so the name keeps its first place in added_ and references returned earlier now see the
// new command.
Command& CommandTable::add(Command c) {
  auto it = by_name_.find(c.name);
  if (it == by_name_.end()) {
    added_.push_back(c.name);
    it = by_name_.emplace(c.name, Command{}).first;
  }
  it->second = std::move(c);
  return it->second;
}

// A missing name gets a command with only its name set. Its menu is empty and it has no action, so
// it is reached by name and is not offered until an action is assigned.
Command& CommandTable::operator[](const std::string& name) {
  if (auto* c = find(name)) return *c;
  Command c;
  c.name = name;
  return add(std::move(c));
}

Command& CommandTable::at(const std::string& name) {
  if (auto* c = find(name)) return *c;
  throw std::out_of_range("no command " + name);
}

Command* CommandTable::find(const std::string& name) {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &it->second;
}

// added_ supplies insertion order, and stable_sort keeps that order among equal group and order.
// Example: A(0,10), B(2,0) and C(0,10), added in that order, come out as A, C, B.
std::vector<const Command*> CommandTable::in_menu(const std::string& menu) const {
  std::vector<const Command*> out;
  for (const auto& name : added_) {
    const Command& c = by_name_.at(name);
    if (c.menu == menu) out.push_back(&c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Command* a, const Command* b) {
    return a->group != b->group ? a->group < b->group : a->order < b->order;
  });
  return out;
}

void CommandTable::add_bar_menu(BarMenu m) {
  // The replacement goes to the end of bar_, so among menus of equal order it now follows the
  // others.
  std::erase_if(bar_, [&](const BarMenu& b) { return b.path == m.path; });
  bar_.push_back(std::move(m));
}

std::vector<BarMenu> CommandTable::bar_menus() const {
  std::vector<BarMenu> out = bar_;
  std::stable_sort(out.begin(), out.end(),
                   [](const BarMenu& a, const BarMenu& b) { return a.order < b.order; });
  return out;
}

// Unlike in_menu, this is not sorted: the order is only the order of first addition.
std::vector<const Command*> CommandTable::with_keys() const {
  std::vector<const Command*> out;
  for (const auto& name : added_)
    if (!by_name_.at(name).keys.empty()) out.push_back(&by_name_.at(name));
  return out;
}

}  // namespace vemmo
