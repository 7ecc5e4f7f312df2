// The operations the menus, modes and bindings call.
#include "app/operations.h"

#include "app/editor.h"
#include "edit/clipboard.h"
#include "edit/move_all.h"
#include "edit/redo.h"
#include "edit/undo.h"
#include "export/a4_output.h"
#include "export/ichiran_ui.h"
#include "export/print_output.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "files/exchange_commands.h"
#include "fonts/display_font.h"
#include "objects/box_ui.h"
#include "objects/line_ui.h"
#include "objects/memo_ui.h"
#include "styles/style_commands.h"
#include "sheet/rowcol.h"

namespace vemmo {

// The core parts go into the editor's own members first. Later lambdas capture the editor by
// reference and read these members only when they run, so the editor must outlive every operation
// installed here.
void install_operations(Editor& ed) {
  ed.undo = std::make_unique<Undo>(ed);
  ed.boxes = std::make_unique<Boxes>(ed);
  ed.lines = std::make_shared<Lines>(ed);
  ed.memos = std::make_shared<Memos>(ed);
  ed.files = std::make_shared<DocFiles>(ed);

  // A single Redo object serves both "undo" and "redo", so both menu entries go through it. Only
  // these two lambdas own it.
  auto redo = std::make_shared<Redo>(ed);
  ed.ops["undo"] = [redo] { redo->undo(); };
  ed.ops["redo"] = [redo] { redo->redo(); };
  // ed.boxes is looked up each time the lambda runs, not when it is installed.
  ed.add_vemmo = [&ed](double x, double y) { ed.boxes->add_vemmo(x, y); };
  ed.ops["popedit"] = [&ed] { ed.boxes->popedit(); };
  ed.ops["popdelete"] = [&ed] { ed.boxes->popdelete(); };

  // The menus' lambdas own the clipboard; it lives as long as the editor's operations.
  auto clipboard = std::make_shared<Clipboard>(ed);
  ed.ops["copytobuffer"] = [clipboard] { clipboard->copytobuffer(); };
  ed.ops["clear_copybuf"] = [clipboard] { clipboard->clear_copybuf(); };
  // Each of the three options registers two operations named with its suffix. For example,
  // "_no_style" gives "paste_on_box_no_style" and "pastefrombuf_no_style", both passing no_style.
  // That makes six entries in all, each sharing the one clipboard.
  for (auto [suffix, opt] : {std::pair{"_with_style", with_style}, std::pair{"_no_style", no_style},
                             std::pair{"_only_style", only_style}}) {
    ed.ops[std::string("paste_on_box") + suffix] = [clipboard, opt] {
      clipboard->paste_on_box(opt);
    };
    ed.ops[std::string("pastefrombuf") + suffix] = [clipboard, opt] {
      clipboard->pastefrombuf(opt);
    };
  }
  // The sheet's context click reaches the same clipboard object as the copy and paste operations.
  ed.canbtn3 = [clipboard](double x, double y, long x_root, long y_root) {
    clipboard->canbtn3(x, y, x_root, y_root);
  };

  ed.ops["popstyle"] = [&ed] { ed.boxes->popstyle(); };

  auto styles = std::make_shared<BoxStyles>(ed);
  ed.ops["box_style_all"] = [styles] { styles->box_style_all(); };
  ed.ops["edit_box_default_style"] = [styles] { styles->edit_box_default_style(); };
  auto dispfont = std::make_shared<DisplayFont>(ed);
  ed.ops["setup_dispfont"] = [dispfont] { dispfont->setup_dispfont(); };
  ed.ops["changedispfont"] = [dispfont] { dispfont->changedispfont(); };

  auto svg = std::make_shared<SvgOutput>(ed);
  ed.ops["svgout"] = [svg] { svg->svgout("", true); };
  // PrintOutput is built on the SvgOutput object. Each print lambda also captures svg, so that
  // object stays alive as long as any operation built on it.
  auto print = std::make_shared<PrintOutput>(ed, *svg);
  ed.ops["pdfout"] = [svg, print] { print->pdfout(); };
  ed.ops["inkscape"] = [svg, print] { print->inkscape(); };
  ed.ops["psout"] = [svg, print] { print->psout(); };
  auto a4 = std::make_shared<A4Output>(ed, *svg);
  ed.ops["a4pdfout"] = [svg, a4] { a4->a4pdfout(); };
  // IchiranUi is given a4's last member. The a4 object is kept alive by the "a4pdfout" capture,
  // not by these lambdas.
  auto ichiran = std::make_shared<IchiranUi>(ed, a4->last);
  ed.ops["ichiran_check"] = [ichiran] { ichiran->check(); };
  ed.ops["ichiran_frame"] = [ichiran] { ichiran->toggle_frame(); };
  ed.ops["ichiran_frame_restore"] = [ichiran] { ichiran->restore_frame(); };
  ed.ops["ichiran_template"] = [ichiran] { ichiran->open_template(); };
  auto exchange = std::make_shared<ExchangeCommands>(ed);
  ed.ops["json_out"] = [exchange] { exchange->json_out(); };
  ed.ops["json_in"] = [exchange] { exchange->json_in(); };
  ed.ops["csv_out"] = [exchange] { exchange->csv_out(); };
  ed.ops["gedcom_out"] = [exchange] { exchange->gedcom_out(); };
  auto rowcol = std::make_shared<RowCol>(ed);
  // Row and column insertion and removal are separate editor callbacks that take a kind string,
  // rather than entries in ops.
  ed.onercins = [rowcol](const std::string& kind) { rowcol->onercins(kind); };
  ed.onercrmv = [rowcol](const std::string& kind) { rowcol->onercrmv(kind); };
  // "mov_all" and "scroll_region" share one MoveAll object.
  auto move_all = std::make_shared<MoveAll>(ed);
  ed.ops["mov_all"] = [move_all] { move_all->mov_all(); };
  ed.ops["scroll_region"] = [move_all] { move_all->scroll_region(); };
}

}  // namespace vemmo
