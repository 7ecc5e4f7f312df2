// The outputs' entries of the command table.
#include "export/install.h"

#include <memory>

#include "app/editor.h"
#include "export/a4_output.h"
#include "export/cups_print.h"
#include "export/heirs_ui.h"
#include "export/ichiran_ui.h"
#include "export/print_output.h"
#include "export/print_preview.h"
#include "export/svg_output.h"

namespace vemmo {

void install_export(Editor& ed) {
  auto svg = std::make_shared<SvgOutput>(ed);
  auto print = std::make_shared<PrintOutput>(ed, *svg);
  auto a4 = std::make_shared<A4Output>(ed, *svg);
  auto& t = ed.ops;
  const char* m = Editor::file_menu;
  // The outputs that need external programs stay disabled for the whole run without them.
  auto pdf = [&ed] { return Editor::pdf_enabled(ed.chkres); };
  t.add({.name = "svgout",
         .menu = m,
         .label = "SVG出力",
         .group = 1,
         .order = 10,
         .action = [svg] { svg->svgout("", true); }});
  t.add({.name = "pdfout",
         .menu = m,
         .label = "PDF出力",
         .group = 1,
         .order = 20,
         .available = pdf,
         .action = [svg, print] { print->pdfout(); }});
  t.add({.name = "inkscape",
         .menu = m,
         .label = "Inkscapeで開く",
         .group = 1,
         .order = 30,
         .available = pdf,
         .action = [svg, print] { print->inkscape(); }});
  t.add({.name = "psout",
         .menu = m,
         .label = "分割印刷用PS出力",
         .group = 2,
         .order = 10,
         .available = [&ed] { return Editor::psout_enabled(ed.chkres); },
         .action = [svg, print] { print->psout(); }});
  t.add({.name = "a4pdfout",
         .menu = m,
         .label = "A4一覧図PDF出力",
         .group = 2,
         .order = 20,
         .action = [svg, a4] { a4->a4pdfout(); }});
  // The same page on the screen, and on a printer through CUPS (which it tells about when it
  // is missing, instead of being disabled).
  auto cups = std::make_shared<CupsPrint>(ed, *svg, *a4);
  auto preview = std::make_shared<PrintPreview>(ed, *svg, *a4, *cups);
  t.add({.name = "print_preview",
         .menu = m,
         .label = "印刷プレビュー",
         .group = 2,
         .order = 22,
         .action = [svg, a4, cups, preview] { preview->open(); }});
  t.add({.name = "print",
         .menu = m,
         .label = "印刷",
         .group = 2,
         .order = 24,
         .accelerator = "Ctrl+P",
         .keys = {"<Control-Key-p>", "<Control-Key-P>"},
         .action = [svg, a4, cups] { cups->print(); }});

  // The one-page statement on the sheet: its example, its checker and its page frame.
  auto ichiran = std::make_shared<IchiranUi>(ed, a4->last);
  t.add({.name = "ichiran_template",
         .menu = m,
         .label = "一覧図の雛形",
         .order = 15,
         .action = [ichiran] { ichiran->open_template(); }});
  t.add({.name = "ichiran_check",
         .menu = m,
         .label = "一覧図チェック",
         .group = 2,
         .order = 30,
         .action = [ichiran] { ichiran->check(); }});
  t.add({.name = "ichiran_frame",
         .menu = m,
         .label = "一覧図の用紙枠を表示",
         .group = 2,
         .order = 40,
         .variable = IchiranUi::frame_var,
         .action = [ichiran] { ichiran->toggle_frame(); }});
  ed.events.sheet_built.on([ichiran] { ichiran->restore_frame(); });

  // The heirs of the drawing's 被相続人, their shares as memos, and what the drawing is made to be.
  auto heirs = std::make_shared<HeirsUi>(ed);
  t.add({.name = "heirs",
         .menu = m,
         .label = HeirsUi::kTitle,
         .group = 2,
         .order = 32,
         .action = [heirs] { heirs->open(); }});
  t.add({.name = "heir_memos",
         .menu = Editor::edit_menu,
         .label = HeirsUi::kMemoTitle,
         .group = 1,
         .order = 39,  // the font's cascade stays last, where the keys reach it with Up
         .action = [heirs] { heirs->add_share_memos(); }});
  // A pair of check entries that act as one choice; their marks follow the document each time
  // the menu is posted.
  t.add({.name = "diagram_setsumei",
         .menu = m,
         .label = "図の種類：相続関係説明図",
         .group = 2,
         .order = 34,
         .variable = HeirsUi::setsumei_var,
         .enabled = [heirs] { heirs->show_kind(); return true; },
         .action = [heirs] { heirs->choose_kind(DiagramKind::kSetsumei); }});
  t.add({.name = "diagram_ichiran",
         .menu = m,
         .label = "図の種類：法定相続情報一覧図",
         .group = 2,
         .order = 35,
         .variable = HeirsUi::ichiran_var,
         .enabled = [heirs] { heirs->show_kind(); return true; },
         .action = [heirs] { heirs->choose_kind(DiagramKind::kIchiran); }});
}

}  // namespace vemmo
