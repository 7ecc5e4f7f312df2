// Main window: start-up steps, menus, context menus, modes, bindings and close handling.
#include "app/editor.h"

#include <cmath>

#include "app/info_dialog.h"
#include "app/tk/dialog.h"
#include "app/version.h"
#include "edit/undo.h"
#include "objects/box_ui.h"
#include "sheet/grid.h"
#include "text/kiwaro.h"

namespace vemmo {

long HandlerList::add(Handler h) {
  long id = next_++;
  handlers_.emplace_back(id, std::move(h));
  return id;
}

void HandlerList::remove(long id) {
  std::erase_if(handlers_, [id](const auto& p) { return p.first == id; });
}

void HandlerList::dispatch(double x, double y) {
  // A handler may add or remove handlers: run over a copy of the list as it was.
  auto current = handlers_;
  for (auto& [id, h] : current) h(x, y);
}

namespace {

struct ModeLook {
  const char* value;
  const char* label;
  const char* fg;
  const char* bg;
};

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

Editor::Editor(tk::Interp& interp, Chkres c) : tk(interp), chkres(std::move(c)) {
  cursys = chkres.os;
}

Editor::~Editor() {
  memos.reset();
  lines.reset();
  boxes.reset();
  undo.reset();
  for (const auto& c : commands_) tk.delete_command(c);
}

std::string Editor::cmd(std::function<void(const tk::CallArgs&)> cb, std::string_view hint) {
  std::string name = tk.command(std::move(cb), hint);
  commands_.push_back(name);
  return name;
}

std::function<void()> Editor::op(const std::string& name) {
  auto it = ops.find(name);
  return it == ops.end() ? std::function<void()>() : it->second;
}

bool Editor::pdf_enabled(const Chkres& c) {
  return c.inkscape.value_or(false);
}

bool Editor::psout_enabled(const Chkres& c) {
  return c.os == "Linux" && c.inkscape.value_or(false) && c.poster.value_or(false);
}

void Editor::build() {
  // No error may reach the user in English, or end the program with the document unsaved.
  tk.set_exception_handler([this](std::exception_ptr ep) {
    try {
      std::rethrow_exception(ep);
    } catch (const RegistryError&) {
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
  tk.call({"wm", "withdraw", root});
  // The display font is settled while the window is hidden; it may ask for a font.
  if (auto setup_dispfont = op("setup_dispfont")) setup_dispfont();
  doc.default_box_styles = box_init_style();
  tk.call({"wm", "title", root, "相続関係図"});
  tk.call({"wm", "deiconify", root});
  screenwidth = tk.integer({"winfo", "screenwidth", root});
  screenheight = tk.integer({"winfo", "screenheight", root});

  tk.set_var(mode_var, "Nor");
  // Attached only now, so setting the first value runs nothing.
  tk.call({"trace", "add", "variable", mode_var, "write",
           cmd([this](const tk::CallArgs&) { mode_change(); }, "mode_change")});
  label_str = "M)標準モード";

  build_menus();
  build_context_menus();
  build_sheet();
  grid = std::make_unique<Grid>(*this);
  grid->gridlines();
  install_bindings();
  if (auto restore = op("ichiran_frame_restore")) restore();
}

void Editor::fill_menu(const std::string& menu, const std::vector<MenuEntry>& entries) {
  for (const auto& e : entries) {
    if (e.separator) {
      tk.call({menu, "add", "separator"});
    } else if (e.op) {
      auto f = e.op;
      tk::Args words{menu,
                     "add",
                     "command",
                     "-label",
                     e.label,
                     "-command",
                     cmd([f](const tk::CallArgs&) { f(); }, "menu")};
      if (!e.accelerator.empty()) {
        words.emplace_back("-accelerator");
        words.emplace_back(e.accelerator);
      }
      tk.call(words);
    }
  }
}

long Editor::last_index(const std::string& menu) {
  std::string end = tk.str({menu, "index", "end"});
  return end == "none" ? -1 : tk.integer({menu, "index", "end"});
}

void Editor::tidy_menu(const std::string& menu) {
  // Entries of operations not built are left out; their separators must not stand alone.
  bool after_entry = false;
  for (long i = 0; i <= last_index(menu);) {
    if (tk.str({menu, "type", i}) != "separator") {
      after_entry = true;
      ++i;
      continue;
    }
    bool next_is_entry = i < last_index(menu) && tk.str({menu, "type", i + 1}) != "separator";
    if (!after_entry || !next_is_entry) {
      tk.call({menu, "delete", i});
      continue;
    }
    after_entry = false;
    ++i;
  }
}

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

  tk.call({"menu", file_menu, "-tearoff", 0});
  fill_menu(file_menu, {{"新規", op("init_vemmo"), false, "Ctrl+N"},
                        {"一覧図の雛形", op("ichiran_template")},
                        {"開く", op("loadfrom"), false, "Ctrl+O"},
                        {"上書き保存", op("saveover"), false, "Ctrl+S"},
                        {"名前を付けて保存", op("saveas"), false, "Ctrl+Shift+S"},
                        {"", {}, true},
                        {"SVG出力", op("svgout")},
                        {"PDF出力", op("pdfout")},
                        {"Inkscapeで開く", op("inkscape")},
                        {"", {}, true},
                        {"分割印刷用PS出力", op("psout")},
                        {"A4一覧図PDF出力", op("a4pdfout")},
                        {"一覧図チェック", op("ichiran_check")}});
  if (auto toggle = op("ichiran_frame")) {
    tk.call({file_menu, "add", "checkbutton", "-label", "一覧図の用紙枠を表示", "-variable",
             "::vemmo::a4frame", "-onvalue", 1, "-offvalue", 0, "-command",
             cmd([toggle](const tk::CallArgs&) { toggle(); }, "menu")});
  }
  fill_menu(file_menu, {{"", {}, true}});
  if (op("json_out")) {
    tk.call({"menu", exchange_menu, "-tearoff", 0});
    fill_menu(exchange_menu, {{"JSON出力", op("json_out")},
                              {"JSONから開く", op("json_in")},
                              {"", {}, true},
                              {"人物一覧CSV出力", op("csv_out")},
                              {"GEDCOM出力", op("gedcom_out")}});
    tk.call({file_menu, "add", "cascade", "-label", "エクスポート / インポート", "-menu",
             exchange_menu});
    tk.call({file_menu, "add", "separator"});
  }
  fill_menu(file_menu, {{"終了", [this] { to_destroy(); }, false, "Ctrl+Q"}});
  tidy_menu(file_menu);
  // The outputs that need external programs stay disabled for the whole run without them.
  for (const auto& [label, name, enabled] :
       {std::tuple{"PDF出力", "pdfout", pdf_enabled(chkres)},
        std::tuple{"Inkscapeで開く", "inkscape", pdf_enabled(chkres)},
        std::tuple{"分割印刷用PS出力", "psout", psout_enabled(chkres)}}) {
    if (op(name) && !enabled) tk.call({file_menu, "entryconfigure", label, "-state", "disabled"});
  }
  tk.call(
      {menu_bar, "add", "cascade", "-label", "F)ファイル", "-underline", 0, "-menu", file_menu});

  tk.call({"menu", edit_menu, "-tearoff", 0});
  fill_menu(
      edit_menu,
      {{"元に戻す", op("undo"), false, "Ctrl+Z"},
       {"やり直し", op("redo"), false, "Ctrl+Y"},
       {"", {}, true},
       {"全体移動", op("mov_all")}});
  if (op("box_style_all") || op("edit_box_default_style")) {
    std::string styles = std::string(edit_menu) + ".boxstyle";
    tk.call({"menu", styles, "-tearoff", 0});
    fill_menu(styles, {{"スタイル一括変更", op("box_style_all")},
                       {"既定値を変更する", op("edit_box_default_style")}});
    tk.call({edit_menu, "add", "cascade", "-label", "Boxスタイル", "-menu", styles});
  }
  fill_menu(edit_menu, {{"シートサイズ", op("scroll_region")}});
  if (op("changedispfont")) {
    tk.call({"menu", font_menu, "-tearoff", 0});
    fill_menu(font_menu, {{"「" + doc.tatefont + "」を変更する", op("changedispfont")}});
    tk.call({edit_menu, "add", "cascade", "-label", "表示フォント", "-menu", font_menu});
  }
  tidy_menu(edit_menu);
  tk.call({menu_bar, "add", "cascade", "-label", "E)編集", "-underline", 0, "-menu", edit_menu});

  tk.call({"menu", mode_menu, "-tearoff", 0});
  auto radio = [this](const std::string& menu, const char* label, const char* value) {
    tk.call({menu, "add", "radiobutton", "-label", label, "-variable", mode_var, "-value", value});
  };
  radio(mode_menu, "標準モード", "Nor");
  radio(mode_menu, "Box追加", "Box");
  radio(mode_menu, "Line追加", "Lin");
  radio(mode_menu, "Memo追加", "Tex");
  tk.call({mode_menu, "add", "separator"});
  // The row and column modes are offered only when their commands exist.
  if (onercins || onercrmv) {
    std::string rc = std::string(mode_menu) + ".rc";
    tk.call({"menu", rc, "-tearoff", 0});
    if (onercins) radio(rc, "挿入モード", "RcIns");
    if (onercrmv) radio(rc, "削除モード", "RcRmv");
    tk.call({mode_menu, "add", "cascade", "-label", "行・列", "-menu", rc});
  }
  tk.call({mode_menu, "add", "separator"});
  radio(mode_menu, "削除モード", "Del");
  tidy_menu(mode_menu);
  tk.call({menu_bar, "add", "cascade", "-label", label_str, "-underline", 0, "-menu", mode_menu});

  tk.call({"menu", help_menu, "-tearoff", 0});
  fill_menu(help_menu,
            {{"バージョン", [this] { verinfo(); }}, {"実行環境", [this] { showenv(); }}});
  tk.call({menu_bar, "add", "cascade", "-label", "H)ヘルプ", "-underline", 0, "-menu", help_menu});

  // A press on the menu bar never reaches a binding of the menu bar itself (the window shows a
  // copy of it), and the keyboard opens menus without any press: every menu of the bar runs
  // pre_menu_bar as it is about to be shown instead.
  std::string pre = cmd([this](const tk::CallArgs&) { pre_menu_bar(); }, "pre_menu_bar");
  for (const char* m : {file_menu, edit_menu, mode_menu, help_menu})
    tk.call({m, "configure", "-postcommand", pre});
  tk.call({"bind", menu_bar, "<Button-1>", pre});
  tk.call({root, "configure", "-menu", menu_bar});
}

void Editor::build_context_menus() {
  auto paste_cascade = [this](const std::string& menu, const char* opname) {
    if (!op(std::string(opname) + "_with_style")) return;
    std::string sub = menu + ".paste";
    tk.call({"menu", sub, "-tearoff", 0});
    fill_menu(sub, {{"スタイル付き", op(std::string(opname) + "_with_style")},
                    {"スタイルなし", op(std::string(opname) + "_no_style")},
                    {"スタイルのみ", op(std::string(opname) + "_only_style")}});
    tk.call({menu, "add", "cascade", "-label", "貼り付け", "-menu", sub});
  };

  tk.call({"menu", popup_menu, "-tearoff", 0});
  fill_menu(popup_menu, {{"編集", op("popedit")}, {"コピー", op("copytobuffer")}});
  paste_cascade(popup_menu, "paste_on_box");
  fill_menu(popup_menu, {{"スタイル", op("popstyle")},
                         {"", {}, true},
                         {"連動メモ追加", op("addboxmemo")},
                         {"", {}, true},
                         {"削除", op("popdelete")}});

  tk.call({"menu", paste_menu, "-tearoff", 0});
  paste_cascade(paste_menu, "pastefrombuf");

  tk.call({"menu", memo_pop_menu, "-tearoff", 0});
  fill_menu(memo_pop_menu, {{"編集", op("memoedit")},
                            {"スタイル", op("memosize")},
                            {"", {}, true},
                            {"連動メモに変更", op("chgboxmemo")},
                            {"", {}, true},
                            {"削除", op("memodelete")}});

  tk.call({"menu", line_pop_menu, "-tearoff", 0});
  fill_menu(line_pop_menu,
            {{"スタイル", op("linestyle")}, {"", {}, true}, {"削除", op("linedelete")}});

  auto rc_entry = [this](const std::function<void(const std::string&)>& f, const char* kind) {
    return f ? std::function<void()>([f, kind] { f(kind); }) : std::function<void()>();
  };
  tk.call({"menu", onerow_pop_menu, "-tearoff", 0});
  fill_menu(onerow_pop_menu, {{"１行挿入", rc_entry(onercins, "row")},
                              {"", {}, true},
                              {"１行削除", rc_entry(onercrmv, "row")}});
  tk.call({"menu", onecolumn_pop_menu, "-tearoff", 0});
  fill_menu(onecolumn_pop_menu, {{"１列挿入", rc_entry(onercins, "column")},
                                 {"", {}, true},
                                 {"１列削除", rc_entry(onercrmv, "column")}});
  for (const char* m :
       {popup_menu, paste_menu, memo_pop_menu, line_pop_menu, onerow_pop_menu, onecolumn_pop_menu})
    tidy_menu(m);
}

void Editor::build_sheet() {
  tk.call({"frame", ".sheet", "-relief", "sunken", "-borderwidth", 2});
  tk.call({"pack", ".sheet", "-fill", "both", "-expand", 1});
  tk.call({"canvas", canvas_path, "-width", screenwidth - 100, "-height", screenheight - 100,
           "-borderwidth", 0, "-highlightthickness", 0, "-scrollregion",
           tk::Coords{0, 0, doc.xmax, doc.ymax}, "-xscrollcommand",
           cmd([this](const tk::CallArgs& a) {
             tk.call({".sheet.h", "set", tk::Obj(a.raw(0)), tk::Obj(a.raw(1))});
           }),
           "-yscrollcommand", cmd([this](const tk::CallArgs& a) {
             tk.call({".sheet.v", "set", tk::Obj(a.raw(0)), tk::Obj(a.raw(1))});
           })});
  // Scrollbars pass their words through to the canvas view commands.
  auto view = [this](const char* which) {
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
  canvas = std::make_unique<tk::Canvas>(tk, canvas_path);
}

void Editor::scroll(const char* view, long units) {
  if (units != 0) tk.call({canvas_path, view, "scroll", units, "units"});
}

void Editor::install_bindings() {
  tk.call({"bind", root, "<Escape>", cmd([this](const tk::CallArgs&) { key_ev(); }, "key_ev")});
  // Shortcuts act as their menu entries do: the menu bar's steps first, then the entry, if enabled.
  auto shortcut = [this](const char* menu, const char* label) {
    return cmd([this, menu, label](const tk::CallArgs&) { invoke_entry(menu, label); }, "shortcut");
  };
  struct Key {
    const char* sequence;
    const char* menu;
    const char* label;
  };
  // With Caps Lock the plain shortcuts arrive as capitals; Shift+Ctrl+S is Save As.
  for (const Key& k :
       {Key{"<Control-Key-z>", edit_menu, "元に戻す"},
        Key{"<Control-Key-Z>", edit_menu, "元に戻す"}, Key{"<Control-Key-y>", edit_menu, "やり直し"},
        Key{"<Control-Key-Y>", edit_menu, "やり直し"},
        Key{"<Control-Shift-Key-Z>", edit_menu, "やり直し"}, Key{"<Control-Key-n>", file_menu, "新規"},
        Key{"<Control-Key-N>", file_menu, "新規"}, Key{"<Control-Key-o>", file_menu, "開く"},
        Key{"<Control-Key-O>", file_menu, "開く"}, Key{"<Control-Key-s>", file_menu, "上書き保存"},
        Key{"<Control-Key-S>", file_menu, "上書き保存"},
        Key{"<Control-Shift-Key-S>", file_menu, "名前を付けて保存"},
        Key{"<Control-Key-q>", file_menu, "終了"}, Key{"<Control-Key-Q>", file_menu, "終了"}})
    tk.call({"bind", root, k.sequence, shortcut(k.menu, k.label)});
  // One canvas press binding dispatches to the ordered list of the modes' handlers.
  tk.call({"bind", canvas_path, "<Button-1>",
           cmd(
               [this](const tk::CallArgs& a) {
                 canvas_press.dispatch(canvas->canvasx(a.number(0)), canvas->canvasy(a.number(1)));
               },
               "press") +
               " %x %y"});
  const char* ctx_event = context_menu_event();
  tk.call({"bind", canvas_path, ctx_event,
           "+" +
               cmd(
                   [this](const tk::CallArgs& a) {
                     if (canbtn3)
                       canbtn3(canvas->canvasx(a.number(0)), canvas->canvasy(a.number(1)),
                               a.integer(2), a.integer(3));
                   },
                   "canbtn3") +
               " %x %y %X %Y"});
  auto wheel = [this](const char* view, int sign) {
    return cmd([this, view, sign](const tk::CallArgs&) { scroll(view, sign); }, "wheel");
  };
  if (cursys == "Linux") {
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
  tk.call({"wm", "protocol", root, "WM_DELETE_WINDOW",
           cmd([this](const tk::CallArgs&) { to_destroy(); }, "to_destroy")});
}

std::string Editor::mode() const {
  return tk.get_var(mode_var);
}

void Editor::set_mode(const std::string& value) {
  tk.set_var(mode_var, value);
}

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
  if (value == "Box" && add_vemmo) {
    mode_func_id = canvas_press.add(add_vemmo);
  } else if (value == "Tex" && add_memotext) {
    mode_func_id = canvas_press.add(add_memotext);
  }
}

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
  if (op("undo"))
    tk.call({edit_menu, "entryconfigure", 0, "-state", undolist.empty() ? "disabled" : "normal"});
  if (op("redo")) set_entry_state(edit_menu, "やり直し", !undolist.redo_list().empty());
  for (auto& h : menu_bar_hooks) h();
}

void Editor::key_ev() {
  for (auto& h : escape_hooks) h();
}

void Editor::to_destroy() {
  if (is_modified() && !doc.registry.empty()) {
    switch (tk::ask_yes_no_cancel(tk, "保存確認", "変更内容を保存しますか？")) {
      case tk::Answer::kCancel:
        return;
      case tk::Answer::kYes:
        if (!(saveas && saveas()) && backup_save && !backup_save()) return keep_open_notice();
        break;
      case tk::Answer::kNo:
        if (backup_save && !backup_save()) return keep_open_notice();
        break;
    }
  }
  tk.call({"destroy", root});
}

void Editor::keep_open_notice() {
  tk::show_error(tk, "バックアップエラー", kKeepOpenText);
}

void Editor::verinfo() {
  Showinfo_withClumns_dialog::show(tk, root, "バージョン表示",
                                   {{"バージョン", version},
                                    {"ホームページ", kiwaro::z2h(homepage_text, kiwaro::ALL)},
                                    {"連絡先", kiwaro::z2h(contact_text, kiwaro::ALL)}});
}

void Editor::showenv() {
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
  if (i >= 0) tk.call({menu, "entryconfigure", i, "-state", enabled ? "normal" : "disabled"});
}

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
  if (i < 0 || tk.str({menu, "entrycget", i, "-state"}) == "disabled") return;
  tk.call({menu, "invoke", i});
}

void Editor::cancel_waiting() {
  for (auto& h : menu_bar_hooks) h();
  line_target.clear();
  cur_insta.reset();
}

void Editor::unexpected_error(const std::string& detail) {
  // An error while the message is up (or while backing up) must not loop.
  if (in_error_) return;
  in_error_ = true;
  try {
    if (report_error) {
      report_error(detail);
    } else {
      tk::show_error(tk, "エラー",
                     "予期しないエラーが発生したため、操作を中断しました。\n"
                     "文書はそのまま残っています。念のため保存し直してください。\n\n（" +
                         detail + "）");
      if (safety_backup) safety_backup();
    }
  } catch (...) {
  }
  in_error_ = false;
}

RegistryEntry* Editor::current_entry() {
  auto ids = canvas->find_withtag("current");
  return ids.empty() ? nullptr : doc.registry.find_by_cid(ids.front());
}

void Editor::post_popup(const std::string& menu, long x_root, long y_root) {
  // A menu whose operations are all missing has nothing to offer; an empty posted menu would
  // still take the next click.
  if (!has_command_entry(menu)) return;
  tk.call({"tk_popup", menu, x_root, y_root, 0});
}

void Editor::fatal_registry_error() {
  tk::show_error(tk, "致命的エラー", "相続リストに該当なし！");
  if (on_fatal) on_fatal();
  tk.call({"destroy", root});
}

std::optional<Cell> Editor::vemmo_zahyo(double x, double y) {
  auto cell = cell_at(x, y, doc.xmax, doc.ymax);
  if (!cell) return std::nullopt;
  auto& c = *cell;
  auto items = canvas->find_overlapping(c[0], c[1], c[2], c[3]);
  if (items.empty() || doc.registry.empty()) return cell;
  for (long id : items)
    if (doc.registry.has_cid(id)) return std::nullopt;
  return cell;
}

}  // namespace vemmo
