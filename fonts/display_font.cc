// The display font: start-up decision, registration, the menu's change and its undo.
#include "fonts/display_font.h"

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "edit/undo.h"
#include "files/doc_commands.h"
#include "fonts/select_font.h"
#include "objects/box_ui.h"
#include "model/memo_text.h"
#include "objects/memo_ui.h"
#include "model/vemmo.h"

namespace vemmo {

DisplayFont::DisplayFont(Editor& ed) : ed_(ed) {
  // When the DocFiles feature is present, its font check and its font setter are routed through
  // this object, and the setter also renames the font menu entry so it shows the new family.
  if (ed_.feature<DocFiles>()) {
    ed_.feature<DocFiles>()->is_font_insystem = [this](const std::string& f) {
      return is_font_insystem(ed_.tk, f);
    };
    ed_.feature<DocFiles>()->set_font_name = [this](const std::string& f) {
      set_font_name(f);
      setfntmenulabel();
    };
  }
  // The record's data is the family that was in use before the change (pushed below in
  // changedispfont_sub), so undoing reapplies that earlier family.
  if (ed_.feature<Undo>())
    ed_.feature<Undo>()->on("CHGDSPFONT", "ALL",
                 [this](const UndoRecord& r) { changedispfont_sub(r.data.as_str()); });
}

void DisplayFont::setup_dispfont() {
  const SettingsPlace place = settings_place();
  // The load path can differ from the save path: settings_place may read the current folder's file
  // while writing to the per-user one.
  StartupOutcome o = startup_dispfontset(Editor::root, place.load, deffontname, keyname);
  set_font_name(o.family);
  // Only a family picked in the chooser is offered for registration; "init" and "default" need no
  // writing, and "cancel" keeps the default family without touching the file.
  if (o.outcome == "choice") {
    regist_font(o.family, vemmodic, keyname, place.save);
    tk::show_info(ed_.tk, "表示フォント", o.family + "が表示フォントに選択されました");
  }
}

StartupOutcome DisplayFont::startup_dispfontset(const std::string& parent, const std::string& fdic,
                                                const std::string& deffont,
                                                const std::string& key) {
  auto& tk = ed_.tk;
  Vemmodic dic = vemmodic_load(fdic, [&tk](const std::string& title, const std::string& text) {
    tk::show_error(tk, title, text);
  });
  // The list is fetched once and reused for every check below, rather than letting
  // is_font_insystem fetch a fresh one per call.
  auto fontlist = get_font_list(tk);
  // The first entry under the key whose family is installed wins. For example, a stored "IPAゴシック"
  // that is not installed falls through, and an installed IPA明朝 gives {"IPA明朝", "default"}.
  for (const auto& [k, v] : dic)
    if (k == key && is_font_insystem(tk, v, fontlist)) return {v, "init", dic};
  if (is_font_insystem(tk, deffont, fontlist)) return {deffont, "default", dic};
  // An empty pick means the chooser was cancelled.
  std::string picked = select_font(tk, parent, fontlist, ed_.cursys);
  if (!picked.empty()) return {picked, "choice", dic};
  return {deffont, "cancel", dic};
}

void DisplayFont::regist_font(const std::string& fontname, Vemmodic& dic, const std::string& key,
                              const std::string& fdic) {
  auto& tk = ed_.tk;
  if (!tk::ask_yes_no(tk, "初期フォント", fontname + "を初期フォントとして登録しますか？")) return;
  // Read anew: other parts of the editor keep their choices in the same file meanwhile.
  if (Vemmodic fresh = vemmodic_load(fdic, [](auto&, auto&) {}); !fresh.empty()) dic = fresh;
  // Every entry under the key is overwritten; when there is none, one is appended, so a file
  // without the key gains exactly one entry.
  bool stored = false;
  for (auto& [k, v] : dic)
    if (k == key) {
      v = fontname;
      stored = true;
    }
  if (!stored) dic.emplace_back(key, fontname);
  vemmodic_save(dic, fdic, [&tk](const std::string& title, const std::string& text) {
    tk::show_error(tk, title, text);
  });
  // Said also after a failed save: the font stays chosen for this run.
  tk::show_info(tk, "初期フォント", fontname + "を初期フォントとして登録しました");
}

std::string DisplayFont::menu_dispfontset(const std::string& parent, Vemmodic& dic,
                                          const std::string& fdic, const std::string& key) {
  std::string picked = select_font(ed_.tk, parent, get_font_list(ed_.tk), ed_.cursys);
  // The "" result is ignored by changedispfont_sub, so a cancel changes nothing and records no
  // undo step.
  if (picked.empty()) return "";
  regist_font(picked, dic, key, fdic);
  return picked;
}

void DisplayFont::changedispfont() {
  changedispfont_sub(menu_dispfontset(Editor::root, vemmodic, settings_place().save, keyname));
}

void DisplayFont::changedispfont_sub(const std::string& fntname) {
  if (fntname.empty()) return;
  // Kept as the undo record's data before set_font_name overwrites it.
  std::string before = ed_.doc.tatefont;
  set_font_name(fntname);
  setfntmenulabel();
  // Entries are visited by index: redrawing never adds or removes one.
  auto& reg = ed_.doc.registry;
  for (size_t i = 0; i < reg.size(); ++i) {
    auto obj = reg.entries()[i].obj;
    // Only Vemmo and MemoText entries are redrawn, each only when its feature exists; other
    // entries keep their look.
    if (auto* b = dynamic_cast<Vemmo*>(obj.get()); b && ed_.feature<Boxes>()) {
      ed_.feature<Boxes>()->show_chg_font(*b);
    } else if (auto* m = dynamic_cast<MemoText*>(obj.get()); m && ed_.feature<Memos>()) {
      ed_.feature<Memos>()->show_chg_font(*m);
    }
  }
  // During an undo step, no new record is pushed and the document is not marked modified.
  if (!ed_.undo_flg()) {
    ed_.undolist.push({"CHGDSPFONT", "ALL", Value(before)});
    ed_.set_modified();
  }
}

void DisplayFont::set_font_name(const std::string& fntname) {
  ed_.doc.tatefont = fntname;
}

std::string DisplayFont::mkfntlabel() const {
  return "「" + ed_.doc.tatefont + "」を変更する";
}

void DisplayFont::setfntmenulabel() {
  // The label is set only once the menu widget exists; before that, install_fonts supplies it
  // through mkfntlabel.
  if (ed_.tk.integer({"winfo", "exists", Editor::font_menu}))
    ed_.tk.call({Editor::font_menu, "entryconfigure", 0, "-label", mkfntlabel()});
}

}  // namespace vemmo
