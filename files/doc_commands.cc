// New, Open, Save and Save As on the running editor, backups, and the fatal error's backup.
#include "files/doc_commands.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <future>
#include <system_error>
#include <vector>

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "export/busy.h"
#include "files/file_io.h"
#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "sheet/grid.h"

namespace vemmo {

namespace {

constexpr const char* kTitle = "相続関係図";

void nothing_to_save(tk::Interp& tk) {
  tk::show_info(tk, "メッセージ", "保存すべきデータがありません");
}

void save_failed(tk::Interp& tk) {
  tk::show_error(tk, "セーブエラー", "データ保存に失敗しました");
}

// fontconfig knows every name of a family and lists nothing for one that is not installed.
bool fontconfig_has_family(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  bool found = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  if (objects != nullptr) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

DocFiles::DocFiles(Editor& ed) : ed_(ed), backups_(program_dir()) {
  // Open reads on a worker thread. With a heap of its own, the memory of the decoded file would
  // stay there, out of reach of the drawing that follows: a quarter more resident memory after
  // opening a large document. One heap costs nothing here, as the two seldom allocate at once.
  mallopt(M_ARENA_MAX, 1);
  is_font_insystem = fontconfig_has_family;
  set_font_name = [this](const std::string& family) {
    ed_.doc.tatefont = family;
    if (ed_.tk.integer({"winfo", "exists", Editor::font_menu}))
      ed_.tk.call(
          {Editor::font_menu, "entryconfigure", 0, "-label", "「" + family + "」を変更する"});
  };

  // Closing with unsaved changes.
  ed_.events.save_requested.on([this](bool& saved) { saved = saveas(); });
  ed_.events.backup_requested.on([this](bool& written) { written = backup_save(); });
  // The document may be inconsistent here, yet the user's work must outlive the program.
  ed_.events.fatal_error.on([this] {
    if (ed_.doc.registry.empty()) return;
    try {
      if (!write_backup([this](const std::string& p) {
            return write_to(p, {.tolerant = true, .quiet = true, .backup = true});
          }))
        save_failed(ed_.tk);
    } catch (const std::exception&) {
    }
  });
  // After an unexpected error the document stays open; a copy is kept in case it goes worse.
  ed_.events.unexpected_error.on([this] {
    if (ed_.doc.registry.empty()) return;
    try {
      write_backup([this](const std::string& p) {
        return write_to(p, {.tolerant = true, .quiet = true, .keep_flag = true, .backup = true});
      });
    } catch (const std::exception&) {
    }
  });
}

// ---- writing

std::string DocFiles::get_fname_with_fpath(const std::string& fpath, const std::string& ext) {
  return ed_.tk.str({"tk_getSaveFile", "-parent", Editor::root, "-initialdir", path_dirname(fpath),
                     "-initialfile", with_extension(fpath, ext), "-defaultextension", ext});
}

bool DocFiles::saveto(const std::string& savefile) {
  return write_to(savefile.empty() ? filepathname_ : savefile, {});
}

bool DocFiles::write_to(const std::string& path, WriteMode mode) {
  const bool tolerant = mode.tolerant;
  unopenable_.clear();
  if (ed_.doc.registry.empty()) {
    if (!mode.quiet) nothing_to_save(ed_.tk);
    return false;
  }
  try {
    // The canvas is the master copy of positions.
    for (auto& e : ed_.doc.registry.entries()) {
      auto it = ed_.setcoords_kind.find(e.obj->type);
      if (it == ed_.setcoords_kind.end()) continue;
      try {
        it->second(*e.obj);
      } catch (const std::exception&) {
        if (!tolerant) throw;
      }
    }
    DocumentSettings s;
    s.absidnow = ed_.doc.registry.absidnow();
    s.dispfontname = ed_.doc.tatefont;
    s.xmax = ed_.doc.xmax;
    s.ymax = ed_.doc.ymax;
    s.boxstyles = ed_.doc.default_box_styles;
    s.datestyle = ed_.doc.datestyle;
    s.diagram = ed_.doc.diagram;
    write_document(path, ed_.doc.registry.entries(), s, mode.backup);
  } catch (const RegistryError&) {
    if (!tolerant) throw;  // an inconsistent registry is fatal, and the fatal path backs up
    if (!mode.quiet) save_failed(ed_.tk);
    return false;
  } catch (const UnopenableDocument& e) {
    if (!mode.quiet) tk::show_error(ed_.tk, "セーブエラー", e.what());
    unopenable_ = e.what();
    return false;
  } catch (const std::exception&) {
    if (!mode.quiet) save_failed(ed_.tk);
    return false;
  }
  if (!mode.keep_flag) ed_.clear_modified();
  return true;
}

void DocFiles::saveover() {
  if (ed_.doc.registry.empty()) {
    nothing_to_save(ed_.tk);
    return;
  }
  if (!filepathname_.empty()) {
    saveto();
  } else {
    saveas();
  }
}

bool DocFiles::saveas() {
  if (ed_.doc.registry.empty()) {
    nothing_to_save(ed_.tk);
    return false;
  }
  std::string path = filepathname_.empty() ? ed_.tk.str({"tk_getSaveFile", "-parent", Editor::root})
                                           : get_fname_with_fpath(filepathname_, ".sav");
  if (path.empty()) return false;
  // The name becomes the document's only once the file is there: a failed write keeps the
  // previous name, title and folder.
  if (!saveto(path)) return false;
  filepathname_ = path;
  set_title_for(path);
  saved_as_ = {path, true};
  return true;
}

bool DocFiles::write_backup(const std::function<bool(const std::string&)>& writer) {
  if (backups_.backup_save(true, writer) == Backups::Result::kWritten) return true;
  // The folder beside the program may be full or read-only: the per-user folder is next.
  const std::string user = backups_.user_folder ? backups_.user_folder() : "";
  if (user.empty() || backups_.bkfdir == user) return false;
  Backups fallback(path_dirname(user));
  fallback.clock = backups_.clock;
  fallback.user_folder = [user] { return user; };  // made with its parents when missing
  return fallback.backup_save(true, writer) == Backups::Result::kWritten;
}

bool DocFiles::backup_save() {
  if (ed_.canvas->find_withtag("vemmo").empty()) return true;  // nothing drawn, nothing to keep
  if (write_backup([this](const std::string& p) { return write_to(p, {.quiet = true, .backup = true}); }))
    return true;
  if (unopenable_.empty()) {
    save_failed(ed_.tk);
  } else {
    tk::show_error(ed_.tk, "セーブエラー", unopenable_);
  }
  return false;
}

std::string DocFiles::title_for(const std::string& path) {
  return std::string(kTitle) + "：" + path_basename(path) + "（" + path + "）";
}

void DocFiles::set_title_for(const std::string& path) {
  ed_.set_title(title_for(path));
}

// ---- new and open

void DocFiles::clear_sheet() {
  ed_.feature<Grid>()->del_gridlines();
  ed_.canvas->remove("all");
  ed_.doc.xmax = defmax;
  ed_.doc.ymax = defmax;
  ed_.canvas->set_scrollregion(0, 0, defmax, defmax);
  ed_.feature<Grid>()->gridlines();
}

bool DocFiles::init_vemmo() {
  if (ed_.is_modified()) {
    switch (
        tk::ask_yes_no_cancel(ed_.tk, "保存確認", "処理を続行する前に\n変更内容を保存しますか？")) {
      case tk::Answer::kYes:
        if (!saveas() && ed_.is_modified() && !backup_save()) {
          ed_.keep_open_notice();
          return false;
        }
        break;
      case tk::Answer::kNo:
        if (!backup_save()) {
          ed_.keep_open_notice();
          return false;
        }
        break;
      case tk::Answer::kCancel:
        return false;
    }
  }
  // Nothing of the old document may stay waiting: a chosen line end, a box-memo operation.
  ed_.cancel_waiting();
  ed_.doc.registry.clear();
  ed_.doc.registry.set_absidnow(1);
  filepathname_.clear();
  ed_.undolist.clear();
  ed_.cur_insta.reset();
  ed_.doc.datestyle.reset();
  ed_.doc.diagram.reset();
  clear_sheet();
  // The clipboard is emptied; the clipboard part adds its own steps.
  ed_.enable_paste = false;
  ed_.events.document_replaced.emit();
  ed_.set_title(kTitle);
  ed_.clear_modified();
  return true;
}

bool DocFiles::document_drawable(const LoadedDocument& d) {
  for (const std::string& color : d.colors) {
    if (color.empty()) continue;  // the toolkit's "no colour"
    try {
      ed_.tk.call({"winfo", "rgb", Editor::root, color});
    } catch (const tk::TclError&) {
      return false;
    }
  }
  return true;
}

void DocFiles::loadfrom() {
  std::string path = ed_.tk.str({"tk_getOpenFile", "-parent", Editor::root});
  if (path.empty()) return;
  open_file(path);
}

// What Open replaces, kept until the new document is drawn.
struct DocFiles::Previous {
  std::vector<RegistryEntry> entries;
  Absid absidnow = 1;
  std::string filepathname;
  std::string title;
  bool modified = false;
  double xmax = defmax, ymax = defmax;
  std::string tatefont;
  BoxStyleRecord boxstyles;
  std::optional<wareki::DateStyle> datestyle;
  std::optional<DiagramKind> diagram;
  UndoStack undolist;
  bool enable_paste = false;
};

void DocFiles::open_file(const std::string& path) {
  // The reading needs nothing of Tk, so it runs on a worker. When Open will ask nothing before
  // replacing the document, the old objects come off the canvas meanwhile: on a large document
  // Tk takes about as long for that as the reading takes. A refused file has them drawn again
  // before the window can show anything.
  auto read = [path] { return read_document(path); };
  std::future<LoadedDocument> reading;
  try {
    reading = start_reading ? start_reading(read) : std::async(std::launch::async, read);
  } catch (const std::system_error&) {
    reading = std::async(std::launch::deferred, read);  // no thread to be had: read when asked
  }
  const bool ahead = !ed_.is_modified();
  LoadedDocument d;
  try {
    // A large file takes a moment to read; questions may follow, without the watch.
    WatchCursor busy(ed_.tk);
    if (ahead) ed_.canvas->remove("vemmo");
    d = reading.get();
  } catch (const DocumentError& e) {
    if (ahead) draw_again();
    tk::show_error(ed_.tk, kLoadErrorTitle, e.what());
    return;
  } catch (...) {
    if (ahead) draw_again();
    throw;
  }
  if (!open_loaded(d, path) && ahead) draw_again();
}

bool DocFiles::open_loaded(LoadedDocument& d, const std::string& path) {
  // Colours are the toolkit's to judge; a file it cannot draw is refused before anything changes.
  if (!document_drawable(d)) {
    tk::show_error(ed_.tk, kLoadErrorTitle, kWrongShapeText);
    return false;
  }
  Previous before{ed_.doc.registry.entries(),
                  ed_.doc.registry.absidnow(),
                  filepathname_,
                  ed_.title(),
                  ed_.is_modified(),
                  ed_.doc.xmax,
                  ed_.doc.ymax,
                  ed_.doc.tatefont,
                  ed_.doc.default_box_styles,
                  ed_.doc.datestyle,
                  ed_.doc.diagram,
                  ed_.undolist,
                  ed_.enable_paste};
  saved_as_.reset();
  if (!init_vemmo()) return false;
  // Saved under a new name on the way: that is the document to go back to.
  if (saved_as_) {
    before.filepathname = saved_as_->first;
    before.title = title_for(saved_as_->first);
    if (saved_as_->second) before.modified = false;
  }
  try {
    take(path, d);
  } catch (const std::exception&) {
    // Whatever the checks missed, the document on screen is never half of a file.
    put_back(before);
    tk::show_error(ed_.tk, kLoadErrorTitle, kWrongShapeText);
  }
  return true;
}

void DocFiles::draw_objects() {
  tk::Batch batch(*ed_.canvas);
  auto& reg = ed_.doc.registry;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    auto obj = reg.entries()[i].obj;
    auto it = ed_.redraw_kind.find(obj->type);
    if (it != ed_.redraw_kind.end()) it->second(*obj);
  }
  batch.finish();
}

void DocFiles::draw_again() {
  ed_.canvas->remove("vemmo");  // whatever of the objects is still drawn
  draw_objects();
}

void DocFiles::put_back(const Previous& p) {
  ed_.feature<Grid>()->del_gridlines();
  ed_.canvas->remove("all");
  auto& reg = ed_.doc.registry;
  reg.clear();
  for (const auto& e : p.entries) reg.append(e.obj, e.cid, e.absid);
  reg.set_absidnow(p.absidnow);
  ed_.doc.xmax = p.xmax;
  ed_.doc.ymax = p.ymax;
  ed_.canvas->set_scrollregion(0, 0, p.xmax, p.ymax);
  ed_.feature<Grid>()->gridlines();
  if (ed_.doc.tatefont != p.tatefont && set_font_name) set_font_name(p.tatefont);
  ed_.doc.default_box_styles = p.boxstyles;
  ed_.doc.datestyle = p.datestyle;
  ed_.doc.diagram = p.diagram;
  draw_objects();
  filepathname_ = p.filepathname;
  ed_.set_title(p.title);
  ed_.undolist = p.undolist;
  ed_.enable_paste = p.enable_paste;
  if (p.modified) {
    ed_.set_modified();
  } else {
    ed_.clear_modified();
  }
}

void DocFiles::take(const std::string& path, LoadedDocument& d) {
  const bool backup = path.empty() || is_backup_name(path_basename(path));
  if (backup) {
    filepathname_.clear();
    ed_.set_title(std::string(kTitle) + "：");
  } else {
    filepathname_ = path;
    set_title_for(path);
  }

  auto& reg = ed_.doc.registry;
  for (auto& e : d.vemmolist) reg.append(std::move(e.obj), e.cid, e.absid);
  reg.set_absidnow(d.absidnow);

  if (d.dispfontname) {
    const std::string& f = *d.dispfontname;
    bool take = false;
    if (is_font_insystem && is_font_insystem(f)) {
      if (f != ed_.doc.tatefont) {
        tk::show_info(ed_.tk, "表示フォントの変更",
                      "表示用フォントを保存データの" + f + "に変更します。");
        take = true;
      }
    } else {
      take = tk::ask_yes_no(
          ed_.tk, "表示フォントの確認",
          "システムには存在しませんが、表示フォントを\n保存データの" + f + "に変更しますか？");
    }
    if (take && f != ed_.doc.tatefont && set_font_name) set_font_name(f);
  }

  if (d.xmax && d.ymax && (*d.xmax != ed_.doc.xmax || *d.ymax != ed_.doc.ymax)) {
    ed_.doc.xmax = *d.xmax;
    ed_.doc.ymax = *d.ymax;
    ed_.canvas->set_scrollregion(0, 0, ed_.doc.xmax, ed_.doc.ymax);
    ed_.feature<Grid>()->del_gridlines();
    ed_.feature<Grid>()->gridlines();
  }

  if (d.boxstyles) ed_.doc.default_box_styles = *d.boxstyles;
  ed_.doc.datestyle = d.datestyle;
  ed_.doc.diagram = d.diagram;

  // Each object is drawn with the fonts stored in it; the redraw enters its new canvas id. The
  // emptied sheet never shows meanwhile.
  WatchCursor busy(ed_.tk, "", WatchCursor::Repaint::kNot);
  draw_objects();

  if (backup) {
    ed_.set_modified();
  } else {
    ed_.clear_modified();
  }
}

}  // namespace vemmo
