// The File menu's SVG output.
#include "export/svg_output.h"

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "export/busy.h"
#include "export/plumvex.h"
#include "export/tk_canvas_source.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "files/file_io.h"
#include "model/vemmo.h"
#include "sheet/grid.h"

namespace vemmo {

SvgOutput::SvgOutput(Editor& ed) : ed_(ed) {}

void SvgOutput::box_fill(const std::string& color, const std::vector<long>& defbx,
                         const std::vector<long>& chgbx, bool flg) {
  for (long id : defbx) ed_.canvas->itemconfigure(id, {"-fill", color});
  if (!flg)
    for (long id : chgbx) ed_.canvas->itemconfigure(id, {"-fill", color});
}

void SvgOutput::box_lists(std::vector<long>& defbx, std::vector<long>& chgbx) const {
  for (const auto& e : ed_.doc.registry.entries()) {
    if (e.obj->type != "box") continue;
    const auto* b = dynamic_cast<const Vemmo*>(e.obj.get());
    // Only the exact text counts as the initial grey; the chooser's "#e4e4e4" is a choice.
    (b != nullptr && b->bg_color == kucolor ? defbx : chgbx).push_back(e.cid);
  }
}

bool SvgOutput::ask_keep_colours() {
  std::vector<long> defbx, chgbx;
  box_lists(defbx, chgbx);
  if (chgbx.empty()) return false;
  return !tk::ask_yes_no(ed_.tk, "Box背景色", "Boxの背景色を白に統一しますか？");
}

bool SvgOutput::write_print_form(const std::string& filename, bool keep_colours) {
  return with_print_form(keep_colours, [&] {
    TkCanvasSource source(ed_.tk, Editor::canvas_path);
    // A link at the name is replaced, never written through.
    replace_file(filename, plumvex::document_text(source, {}, 30), Replace::kNoFollow);
  });
}

std::optional<std::string> SvgOutput::print_form_text(bool keep_colours, double margin) {
  std::string text;
  bool made = with_print_form(keep_colours, [&] {
    TkCanvasSource source(ed_.tk, Editor::canvas_path);
    text = plumvex::document_text(source, {}, margin);
  });
  if (!made) return std::nullopt;
  return text;
}

bool SvgOutput::with_print_form(bool keep_colours, const std::function<void()>& write) {
  // The files are the same at any zoom: the items are read as they are at 100%.
  tk::ActualSize actual(*ed_.canvas);
  auto& reg = ed_.doc.registry;
  std::vector<long> defbx, chgbx;
  box_lists(defbx, chgbx);
  for (auto& e : reg.entries()) {
    auto it = ed_.setcoords_kind.find(e.obj->type);
    if (it != ed_.setcoords_kind.end()) it->second(*e.obj);
  }
  // The document as it stands, to draw it again from: a serialised copy, and the live objects
  // in case the copy cannot be read back.
  DocumentSettings settings;
  settings.absidnow = reg.absidnow();
  std::optional<Value> snapshot;
  try {
    snapshot = document_value(reg.entries(), settings);
  } catch (const std::exception&) {
  }
  const std::vector<RegistryEntry> live = reg.entries();
  const Absid absidnow = reg.absidnow();
  const bool modified = ed_.doc.modified;

  ed_.feature<Grid>()->del_gridlines();
  // Only the drawing is printed: marks shown on the sheet (the page frame, a finding's mark) go.
  ed_.canvas->remove("!vemmo");
  box_fill("white", defbx, chgbx, keep_colours);
  bool written = true;
  try {
    write();
  } catch (const std::exception&) {
    written = false;
  }

  ed_.canvas->remove("all");
  ed_.feature<Grid>()->gridlines();
  std::vector<RegistryEntry> restored;
  if (snapshot) {
    try {
      restored = document_from_value(*snapshot).vemmolist;
    } catch (const std::exception&) {
      restored.clear();
    }
  }
  if (restored.size() != live.size()) restored = live;
  reg.clear();
  for (auto& e : restored) reg.append(std::move(e.obj), e.cid, e.absid);
  reg.set_absidnow(absidnow);
  for (std::size_t i = 0; i < reg.size(); ++i) {
    auto obj = reg.entries()[i].obj;
    auto it = ed_.redraw_kind.find(obj->type);
    if (it != ed_.redraw_kind.end()) it->second(*obj);
  }
  // The context-menu target, if any, is the same object in its new copy.
  if (ed_.cur_insta) {
    RegistryEntry* e = reg.find(ed_.cur_insta->absid);
    ed_.cur_insta = e != nullptr ? e->obj : nullptr;
  }
  if (modified) {
    ed_.set_modified();
  } else {
    ed_.clear_modified();
  }
  return written;
}

std::optional<std::string> SvgOutput::svgout(const std::string& spsvgname, bool report_failure) {
  if (ed_.doc.registry.empty()) {
    tk::show_info(ed_.tk, "メッセージ", "出力するデータがありません。");
    return std::nullopt;
  }
  std::string name = spsvgname;
  if (name.empty()) {
    const std::string& doc_file = ed_.feature<DocFiles>() ? ed_.feature<DocFiles>()->filepathname() : std::string();
    name =
        doc_file.empty()
            ? ed_.tk.str({"tk_getSaveFile", "-parent", Editor::root, "-defaultextension", ".svg"})
            : ed_.feature<DocFiles>()->get_fname_with_fpath(doc_file, ".svg");
  }
  if (name.empty()) return std::nullopt;

  const bool keep_colours = ask_keep_colours();
  bool written = false;
  {
    WatchCursor busy(ed_.tk);
    written = write_print_form(name, keep_colours);
  }
  if (!written) {
    if (report_failure) tk::show_error(ed_.tk, "SVG出力", name + "に出力できませんでした。");
    return std::nullopt;
  }
  tk::show_info(ed_.tk, "SVG出力", name + "に出力しました。");
  return name;
}

}  // namespace vemmo
