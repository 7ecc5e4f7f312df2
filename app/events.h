// The few notifications that cross features: one typed list of handlers per event.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vemmo {

// Handlers of one event, run in the order added; a handler may add others while it runs.
template <typename... A>
class Event {
 public:
  using Handler = std::function<void(A...)>;
  void on(Handler h) { handlers_.push_back(std::move(h)); }
  // Leaves only this handler (a test standing in for the features).
  void set(Handler h) {
    handlers_.clear();
    on(std::move(h));
  }
  void emit(A... a) const {
    auto current = handlers_;
    for (auto& h : current) h(a...);
  }
  bool empty() const { return handlers_.empty(); }

 private:
  std::vector<Handler> handlers_;
};

struct EditorEvents {
  // The window is still hidden and the menus are not built: settings that shape them settle here.
  Event<> starting;
  // The sheet's canvas exists: the grid is drawn on it.
  Event<> sheet_built;
  // Half-done steps end: a chosen line end, a waiting box-memo operation. Escape, a posted menu
  // bar and a new document send it.
  Event<> waiting_cancelled;
  // After those steps end, whatever the mode: a new document or a redo leaves nothing chosen.
  Event<> waiting_dropped;
  // A document named at start-up is to be opened, as "開く" opens one.
  Event<const std::string&> open_requested;
  // New or Open emptied the document; what belonged to the old one goes (the clipboard).
  Event<> document_replaced;
  // A context click on the sheet (sheet x, y; screen x, y), after the objects' own bindings.
  Event<double, double, long, long> sheet_context;
  // Closing with unsaved changes: "Yes" asks for a save under a chosen name, "No" for a backup;
  // the handler sets the flag when it wrote one.
  Event<bool&> save_requested;
  Event<bool&> backup_requested;
  // Before the program ends on a fatal error: a last backup.
  Event<> fatal_error;
  // After an unexpected error's message: a backup that keeps the document open and modified.
  Event<> unexpected_error;
};

}  // namespace vemmo
