// The editor's context: the window, the sheet, the document, the mode and the command table.
// The features add their commands, mode presses and event handlers through their own install
// functions; this file knows none of them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/check_platform.h"
#include "app/commands.h"
#include "app/events.h"
#include "model/registry.h"
#include "app/tk/canvas.h"
#include "app/tk/interp.h"
#include "edit/undo_stack.h"
#include "model/box_style.h"
#include "model/diagram_kind.h"
#include "text/wareki.h"

namespace vemmo {

// The document and its settings: what a document file stores.
struct Document {
  Registry registry;
  bool modified = false;
  double xmax = defmax;
  double ymax = defmax;
  std::string tatefont = "IPA明朝";  // the display font family
  BoxStyleRecord default_box_styles = box_init_style();
  std::optional<wareki::DateStyle> datestyle;  // the style dates were last unified to
  std::optional<DiagramKind> diagram;          // 説明図 or 一覧図, when chosen
};

// Canvas-wide handlers of one event, kept in order; removing one leaves the others.
class HandlerList {
 public:
  using Handler = std::function<void(double x, double y)>;  // sheet coordinates
  long add(Handler h);
  void remove(long id);
  void dispatch(double x, double y);
  size_t size() const { return handlers_.size(); }

 private:
  std::vector<std::pair<long, Handler>> handlers_;
  long next_ = 1;
};

class Editor {
 public:
  Editor(tk::Interp& tk, Chkres chkres);
  ~Editor();

  // Start-up steps after the environment check, up to the event loop.
  void build();

  // --- document ---
  Document doc;
  bool is_modified() const { return doc.modified; }
  // The flag is shown in the window title, so it changes only through these two.
  void set_modified() {
    doc.modified = true;
    show_title();
  }
  void clear_modified() {
    doc.modified = false;
    show_title();
  }
  // The window title without the mark of unsaved changes, which is added in front ("*").
  void set_title(const std::string& title) {
    title_ = title;
    show_title();
  }
  const std::string& title() const { return title_; }
  // A free cell at the sheet position, or nothing (margins, gaps, occupied cells).
  std::optional<Cell> vemmo_zahyo(double x, double y);

  // --- editing state shared by the object kinds ---
  UndoStack undolist;
  bool undo_flg() const { return undolist.undo_flg; }
  bool boxmemo_flg = false;              // a box-linked memo operation is waiting
  bool enable_paste = false;             // the clipboard holds a box
  std::shared_ptr<DocObject> cur_insta;  // the object whose context menu is open
  // Per object type ("box", "line", "memo"), registered by each kind: draw an object anew from
  // its fields (after load, undo, export), and bring its stored position up to date.
  std::map<std::string, std::function<void(DocObject&)>> redraw_kind;
  std::map<std::string, std::function<void(DocObject&)>> setcoords_kind;

  // --- the features' objects that other features call ---
  // Found by their type: each feature's install puts its own in, and app/ knows none of them.
  // Null when that feature is not installed.
  template <class T>
  T* feature() const {
    for (const auto& [type, f] : features_)
      if (type == typeid(T)) return static_cast<T*>(f.get());
    return nullptr;
  }
  template <class T>
  void set_feature(std::shared_ptr<T> f) {
    for (auto& [type, held] : features_)
      if (type == typeid(T)) {
        held = std::move(f);
        return;
      }
    features_.emplace_back(typeid(T), std::move(f));
  }

  // --- commands and notifications ---
  // Every menu entry, context-menu entry and shortcut; the menus are built from it.
  CommandTable ops;
  EditorEvents events;

  // --- modes ---
  void set_mode(const std::string& value);  // writes the mode variable, as the mode menu does
  std::string mode() const;
  void mode_change();
  void label_set(const std::string& label_name, const std::string& fcolor,
                 const std::string& bcolor);
  long mode_func_id = 0;  // the press handler added by the current mode, 0 = none
  std::string label_str = "M)標準モード";
  HandlerList canvas_press;  // "<Button-1>" on the canvas, in order
  // What a press on the sheet does in a mode, by mode value; added while that mode is on.
  std::map<std::string, HandlerList::Handler> mode_press;

  // Replaces the message of an unexpected error (tests record it instead).
  std::function<void(const std::string& detail)> report_error;

  // Every menu of the bar is about to be shown: its entries' states, then waiting steps end.
  void pre_menu_bar();
  // Ends every waiting state: a half-chosen line, a waiting box-memo operation, the menu target.
  void cancel_waiting();
  // An error nobody expected: the user is told in Japanese and the editor goes on.
  void unexpected_error(const std::string& detail);
  // Runs a menu entry as a click on it would (nothing when it is disabled or missing).
  void invoke_entry(const std::string& menu, const std::string& label);
  void key_ev();
  void to_destroy();
  // Neither the save nor the backup could be written: the document stays open.
  void keep_open_notice();
  static constexpr const char* kKeepOpenText =
      "文書を保存できず、バックアップファイルも書き出せませんでした。\n"
      "作業内容を失わないよう、文書は閉じずにそのまま残します。\n"
      "保存先を変えて「名前を付けて保存」してください。";
  void verinfo();
  void showenv();

  // Changes the label a menu of the bar shows (a feature's state shown in the bar).
  void relabel_bar_menu(const std::string& menu, const std::string& label);
  // Enables or disables a menu entry by its label; entries not offered are skipped.
  void set_entry_state(const std::string& menu, const std::string& label, bool enabled);
  // Sets the state of a menu's entries (and its cascades') from their commands: whether they
  // are available for the run, and when posting, whether they are enabled now.
  void apply_states(const std::string& menu, bool posting);
  // The event that opens context menus: the middle button's release on macOS, else the right's.
  const char* context_menu_event() const {
    return cursys == "Darwin" ? "<ButtonRelease-2>" : "<ButtonRelease-3>";
  }
  // The registry entry whose main canvas item is under the pointer, or null.
  RegistryEntry* current_entry();
  // Posts a context menu at a screen position with its first entry under the pointer, its
  // entries enabled as their commands say. While it is posted, the object it acts on (target)
  // is marked on the sheet with items tagged popup_mark_tag: a frame around a box or a memo,
  // a halo beneath each stroke of a line.
  void post_popup(const std::string& menu, long x_root, long y_root,
                  const DocObject* target = nullptr);
  static constexpr const char* popup_mark_tag = "popup_mark";
  // Shows the fatal registry error and ends the event loop.
  void fatal_registry_error();

  // --- toolkit objects ---
  tk::Interp& tk;
  Chkres chkres;
  std::string cursys;
  std::unique_ptr<tk::Canvas> canvas;
  long screenwidth = 0;
  long screenheight = 0;
  double rc_coord = 0;

  // Widget paths.
  static constexpr const char* root = ".";
  static constexpr const char* canvas_path = ".sheet.c";
  static constexpr const char* menu_bar = ".menubar";
  static constexpr const char* file_menu = ".menubar.file";
  static constexpr const char* edit_menu = ".menubar.edit";
  static constexpr const char* view_menu = ".menubar.view";
  static constexpr const char* mode_menu = ".menubar.mode";
  static constexpr const char* help_menu = ".menubar.help";
  static constexpr const char* exchange_menu = ".menubar.file.exchange";
  static constexpr const char* font_menu = ".menubar.edit.font";
  static constexpr const char* popup_menu = ".popup_menu";
  static constexpr const char* paste_menu = ".paste_menu";
  static constexpr const char* memo_pop_menu = ".memo_pop_menu";
  static constexpr const char* line_pop_menu = ".line_pop_menu";
  static constexpr const char* onerow_pop_menu = ".onerow_pop_menu";
  static constexpr const char* onecolumn_pop_menu = ".onecolumn_pop_menu";
  static constexpr const char* mode_var = "::vemmo::mode";
  static constexpr const char* line_mark_var = "::vemmo::line_mark";  // the line menu's check
  static constexpr int memopop_iboxmemo = 3;

  // Whether a File entry is enabled for this environment (fixed for the run).
  static bool pdf_enabled(const Chkres& c);
  static bool psout_enabled(const Chkres& c);

 private:
  void add_own_commands();
  void build_menus();
  void build_context_menus();
  void build_sheet();
  void install_bindings();
  // Makes a menu with the table's entries for it, cascades made first; separators part groups.
  void make_menu(const std::string& menu);
  // Whether the command gives an entry: it acts, selects a mode, or opens a menu with entries.
  bool offered(const Command& c) const;
  bool has_command_entry(const std::string& menu);
  long last_index(const std::string& menu);  // -1 for an empty menu
  long entry_index(const std::string& menu, const std::string& label);
  std::string cmd(std::function<void(const tk::CallArgs&)> cb, std::string_view hint = "cb");
  void scroll(const char* view, long units);
  // to_destroy's "No" and its fallback: true when a backup was written or none is offered.
  bool backup_written();

  std::vector<std::string> commands_;
  // In the order installed; they go in the reverse order, before the window.
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> features_;
  void show_title();
  std::string title_ = "相続関係図";
  std::string shown_title_;  // what the window shows now
  // The command of each entry made from the table, by menu: its entry index and name.
  std::map<std::string, std::vector<std::pair<long, std::string>>> entries_;
  bool in_error_ = false;
  void mark_popup_target(const std::string& menu, const DocObject& target);
  std::string unmark_cmd_;
};

}  // namespace vemmo
