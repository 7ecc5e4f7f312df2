// "自動配置": the captured document arranged in the core and put back on the sheet.
#include "edit/arrange_all.h"

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "arrange/arrange.h"
#include "arrange/needed.h"
#include "family/family.h"
#include "files/doc_commands.h"
#include "edit/redo.h"
#include "edit/undo.h"
#include "export/busy.h"
#include "files/document.h"
#include "model/vemmo.h"

namespace vemmo {

// Undo records tagged "ARRANGE" "ALL" carry the whole document value captured before the step, and
// undoing one restores that value through the shared Redo. Without an Undo feature, no handler is
// registered.
ArrangeAll::ArrangeAll(Editor& ed, std::shared_ptr<Redo> redo) : ed_(ed), redo_(std::move(redo)) {
  if (!ed_.feature<Undo>()) return;
  // The whole document before the step: the simplest record that undoes every move at once.
  ed_.feature<Undo>()->on("ARRANGE", "ALL", [this](const UndoRecord& r) { redo_->restore(r.data); });
}

void ArrangeAll::arrange_all() {
  bool any = false;
  // A registry that holds only non-box objects counts as empty here, so the message is shown and
  // nothing is captured or pushed.
  for (const auto& e : ed_.doc.registry.entries()) any = any || dynamic_cast<Vemmo*>(e.obj.get());
  if (!any) {
    tk::show_info(ed_.tk, kTitle, "Boxが登録されていません。");
    return;
  }
  WatchCursor busy(ed_.tk);
  // The captured value does two jobs: it is decoded into the copy that gets arranged, and it is
  // then moved into the undo record. Because of that, it must stay untouched until the push.
  Value before = redo_->capture();
  LoadedDocument d = document_from_value(before);
  DocumentSettings s = d.settings();
  // The arranger may enlarge the sheet, and the grown size is copied back into the settings before
  // the document is rebuilt.
  ArrangeSheet sheet{s.xmax, s.ymax};
  arrange(d.vemmolist, sheet);
  s.xmax = sheet.xmax;
  s.ymax = sheet.ymax;
  redo_->restore(document_value(d.vemmolist, s));
  ed_.undolist.push({"ARRANGE", "ALL", std::move(before)});
  ed_.set_modified();
}

void ArrangeAll::needed_only() {
  if (!ed_.feature<DocFiles>()) return;
  // At least one box whose relation or name says 被相続人 is needed, and no more than one.
  LoadedDocument d = document_from_value(redo_->capture());
  const family::Family fam = family::Family::of(d.vemmolist);
  const auto decedents = fam.decedents();
  if (decedents.size() != 1) {
    tk::show_info(ed_.tk, kNeededTitle,
                  decedents.empty()
                      ? "続柄か氏名に「被相続人」と書いたボックスがありません。"
                      : "「被相続人」と書いたボックスが複数あります。一人にしてください。");
    return;
  }
  WatchCursor busy(ed_.tk);
  const DocumentSettings s = d.settings();
  ArrangeSheet sheet{s.xmax, s.ymax};
  // The kept persons are chosen from that one decedent's absid. The sheet size may change in the
  // same way as it does in arrange_all.
  d.vemmolist = needed_persons(d.vemmolist, decedents.front()->absid, sheet);
  d.xmax = sheet.xmax;
  d.ymax = sheet.ymax;
  d.datestyle = ed_.doc.datestyle;
  // The result replaces the open document with an empty name. No undo record is pushed, so this
  // step can't be undone here.
  ed_.feature<DocFiles>()->open_loaded(d, "");
}

}  // namespace vemmo
