// Redo by whole-document states: captured before each undo step, put back by redo.
#include "edit/redo.h"

#include "app/editor.h"
#include "edit/undo.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "sheet/grid.h"

namespace vemmo {

bool Redo::available() const { return !ed_.undolist.redo_list().empty(); }

// Each object whose kind has a setcoords_kind handler gets that handler first, so the saved
// document holds its current canvas place; the settings add the next absid, the font, the sheet
// size and the box styles.
Value Redo::capture() {
  auto& reg = ed_.doc.registry;
  for (auto& e : reg.entries()) {
    auto it = ed_.setcoords_kind.find(e.obj->type);
    if (it != ed_.setcoords_kind.end()) it->second(*e.obj);
  }
  DocumentSettings s;
  s.absidnow = reg.absidnow();
  s.dispfontname = ed_.doc.tatefont;
  s.xmax = ed_.doc.xmax;
  s.ymax = ed_.doc.ymax;
  s.boxstyles = ed_.doc.default_box_styles;
  return document_value(reg.entries(), s);
}

void Redo::undo() {
  auto& stack = ed_.undolist;
  if (stack.empty() || !ed_.feature<Undo>()) return;
  // The state is taken before the undo step changes anything.
  Value before = capture();
  // Copied here, because the undo step takes the record off the stack.
  UndoRecord record = stack.top();
  const size_t depth = stack.size();
  ed_.feature<Undo>()->undo();
  // A redo entry is kept only when the stack actually shrank; an undo that leaves the stack just
  // as deep adds nothing to redo.
  if (stack.size() < depth) stack.redo_list().push_back({std::move(record), std::move(before)});
}

void Redo::restore(const Value& document) {
  LoadedDocument d = document_from_value(document);
  ed_.cancel_waiting();
  auto& c = *ed_.canvas;
  // The old grid and every canvas item go before the size is set, and the grid is drawn before the
  // objects, so their items are created above it.
  ed_.feature<Grid>()->del_gridlines();
  c.remove("all");
  const DocumentSettings s = d.settings();
  ed_.doc.xmax = s.xmax;
  ed_.doc.ymax = s.ymax;
  c.set_scrollregion(0, 0, s.xmax, s.ymax);
  ed_.feature<Grid>()->gridlines();
  // The font is switched only when it differs and the file commands offer a setter.
  if (s.dispfontname != ed_.doc.tatefont && ed_.feature<DocFiles>() && ed_.feature<DocFiles>()->set_font_name)
    ed_.feature<DocFiles>()->set_font_name(s.dispfontname);
  ed_.doc.default_box_styles = s.boxstyles;
  auto& reg = ed_.doc.registry;
  reg.clear();
  for (auto& e : d.vemmolist) reg.append(std::move(e.obj), e.cid, e.absid);
  // The saved counter comes back after the objects are entered, so absids handed out later
  // continue from it.
  reg.set_absidnow(s.absidnow);
  // Each object draws itself anew and enters its new canvas id.
  for (std::size_t i = 0; i < reg.size(); ++i) {
    auto obj = reg.entries()[i].obj;
    auto it = ed_.redraw_kind.find(obj->type);
    if (it != ed_.redraw_kind.end()) it->second(*obj);
  }
}

void Redo::redo() {
  auto& stack = ed_.undolist;
  if (stack.redo_list().empty()) return;
  RedoEntry entry = std::move(stack.redo_list().back());
  stack.redo_list().pop_back();
  restore(entry.document);
  // redo_flg is true only while this one record goes back on the stack; every other push sees it
  // false.
  stack.redo_flg = true;
  stack.push(std::move(entry.record));
  stack.redo_flg = false;
  ed_.set_modified();
}

}  // namespace vemmo
