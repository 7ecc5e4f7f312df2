// The editor's context: the window, the sheet, the document, the mode and the menus.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/check_platform.h"
#include "app/registry.h"
#include "app/tk/canvas.h"
#include "app/tk/interp.h"
#include "edit/undo_stack.h"
#include "objects/route.h"
#include "styles/box_style.h"

namespace vemmo {

class Grid;
class Undo;
class Boxes;
class Lines;
class Memos;
class DocFiles;

// The document and its settings: what a document file stores.
struct Document {
  Registry registry;
  bool modified = false;
  double xmax = defmax;
  double ymax = defmax;
  std::string tatefont = "IPA明朝";  // the display font family
  BoxStyleRecord default_box_styles = box_init_style();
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

// One entry of a menu table; an entry whose operation is not built is left out.
struct MenuEntry {
  MenuEntry(std::string l, std::function<void()> f, bool sep = false, std::string accel = "")
      : label(std::move(l)), op(std::move(f)), separator(sep), accelerator(std::move(accel)) {}
  std::string label;
  std::function<void()> op;  // empty: the entry is not offered
  bool separator = false;
  std::string accelerator;  // the shortcut shown beside the label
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
  void set_modified() { doc.modified = true; }
  void clear_modified() { doc.modified = false; }
  // A free cell at the sheet position, or nothing (margins, gaps, occupied cells).
  std::optional<Cell> vemmo_zahyo(double x, double y);

  // --- editing state shared by the object kinds ---
  UndoStack undolist;
  bool undo_flg() const { return undolist.undo_flg; }
  std::vector<LineTarget> line_target;   // line ends chosen so far in line mode
  bool boxmemo_flg = false;              // a box-linked memo operation is waiting
  std::function<void()> boxmemo_func;    // calling it once more cancels that operation
  bool enable_paste = false;             // the clipboard holds a box
  std::shared_ptr<DocObject> cur_insta;  // the object whose context menu is open
  // Per object type ("box", "line", "memo"), registered by each kind: draw an object anew from
  // its fields (after load, undo, export), and bring its stored position up to date.
  std::map<std::string, std::function<void(DocObject&)>> redraw_kind;
  std::map<std::string, std::function<void(DocObject&)>> setcoords_kind;
  std::unique_ptr<Undo> undo;
  std::unique_ptr<Boxes> boxes;
  std::shared_ptr<Lines> lines;  // made by install_operations
  std::shared_ptr<Memos> memos;
  std::shared_ptr<DocFiles> files;

  // --- modes ---
  void set_mode(const std::string& value);  // writes the mode variable, as the mode menu does
  std::string mode() const;
  void mode_change();
  void label_set(const std::string& label_name, const std::string& fcolor,
                 const std::string& bcolor);
  long mode_func_id = 0;  // the press handler added by the current mode, 0 = none
  std::string label_str = "M)標準モード";
  HandlerList canvas_press;  // "<Button-1>" on the canvas, in order

  // Operations that later parts of the editor provide; the modes and menus call them when set.
  std::function<void(double, double)> add_vemmo;
  std::function<void(double, double)> add_memotext;
  std::map<std::string, std::function<void()>> ops;
  std::vector<std::function<void()>> escape_hooks;    // key_ev
  std::vector<std::function<void()>> menu_bar_hooks;  // pre_menu_bar, after the undo entry
  std::function<bool()> undo_available;               // enables "元に戻す"
  std::function<bool()> saveas;                       // to_destroy's "Yes"
  std::function<bool()> backup_save;    // to_destroy's "No"; false when no backup could be written
  std::function<void()> on_fatal;       // before the program ends on a fatal error
  std::function<void()> safety_backup;  // a backup that keeps the document open and modified
  // Replaces the message of an unexpected error (tests record it instead).
  std::function<void(const std::string& detail)> report_error;
  std::function<void(double x, double y, long x_root, long y_root)> canbtn3;
  std::function<void(const std::string& kind)> onercins;
  std::function<void(const std::string& kind)> onercrmv;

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

  // Enables or disables a menu entry by its label; entries not offered are skipped.
  void set_entry_state(const std::string& menu, const std::string& label, bool enabled);
  // The event that opens context menus: the middle button's release on macOS, else the right's.
  const char* context_menu_event() const {
    return cursys == "Darwin" ? "<ButtonRelease-2>" : "<ButtonRelease-3>";
  }
  // The registry entry whose main canvas item is under the pointer, or null.
  RegistryEntry* current_entry();
  // Posts a context menu at a screen position with its first entry under the pointer.
  void post_popup(const std::string& menu, long x_root, long y_root);
  // Shows the fatal registry error and ends the event loop.
  void fatal_registry_error();

  // --- toolkit objects ---
  tk::Interp& tk;
  Chkres chkres;
  std::string cursys;
  std::unique_ptr<tk::Canvas> canvas;
  std::unique_ptr<Grid> grid;
  long screenwidth = 0;
  long screenheight = 0;
  double rc_coord = 0;

  // Widget paths.
  static constexpr const char* root = ".";
  static constexpr const char* canvas_path = ".sheet.c";
  static constexpr const char* menu_bar = ".menubar";
  static constexpr const char* file_menu = ".menubar.file";
  static constexpr const char* edit_menu = ".menubar.edit";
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
  static constexpr int memopop_iboxmemo = 3;

  // Whether a File entry is enabled for this environment (fixed for the run).
  static bool pdf_enabled(const Chkres& c);
  static bool psout_enabled(const Chkres& c);

 private:
  void build_menus();
  void build_context_menus();
  void build_sheet();
  void install_bindings();
  void fill_menu(const std::string& menu, const std::vector<MenuEntry>& entries);
  void tidy_menu(const std::string& menu);
  bool has_command_entry(const std::string& menu);
  long last_index(const std::string& menu);  // -1 for an empty menu
  long entry_index(const std::string& menu, const std::string& label);
  std::function<void()> op(const std::string& name);
  std::string cmd(std::function<void(const tk::CallArgs&)> cb, std::string_view hint = "cb");
  void scroll(const char* view, long units);

  std::vector<std::string> commands_;
  bool in_error_ = false;
};

}  // namespace vemmo
