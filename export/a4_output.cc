// The File menu's one-page A4 PDF and its layout dialog.
#include "export/a4_output.h"

#include "app/editor.h"
#include "export/a4_pdf.h"
#include "export/busy.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "files/file_io.h"

namespace vemmo {

namespace {

// This title serves both the layout dialog and every message box of this output.
constexpr const char* kTitle = "A4一覧図PDF出力";

std::string failed_text(const std::string& pdf) {
  return pdf + "に出力できませんでした。";
}

}  // namespace

A4Dlg::A4Dlg(tk::Interp& tk, std::string parent, std::string title, const a4::Options& shown)
    : Dialog(tk, std::move(parent), std::move(title)),
      orient_(tk, shown.landscape ? "yoko" : "tate"),
      cert_(tk, shown.cert_margin ? 1 : 0) {}

std::string A4Dlg::body(const std::string& frame) {
  return page_choices(frame, 0);
}

// The choices fill rows row to row+2: the label first, then the two orientation buttons in columns
// 0 and 1, then the checkbutton across both columns. The "tate" button's path is returned.
std::string A4Dlg::page_choices(const std::string& frame, int row) {
  const std::string label = frame + ".label";
  tk_.call({"label", label, "-text", "用紙の向き (A4)"});
  tk_.call({"grid", label, "-row", row, "-column", 0, "-columnspan", 2, "-sticky", "w"});
  const std::string cert = frame + ".cert";
  int column = 0;
  // The orientation leaves the blank field as the user set it.
  for (const char* value : {"tate", "yoko"}) {
    const std::string w = frame + "." + value;
    tk_.call({"radiobutton", w, "-text", std::string(value) == "tate" ? "縦" : "横", "-variable",
              orient_.name(), "-value", value});
    tk_.call({"grid", w, "-row", row + 1, "-column", column++, "-sticky", "w", "-padx", 5});
  }
  tk_.call({"checkbutton", cert, "-text", "下部5cmを認証文欄として空ける", "-variable",
            cert_.name(), "-onvalue", 1, "-offvalue", 0});
  tk_.call(
      {"grid", cert, "-row", row + 2, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", 5});
  return frame + ".tate";
}

a4::Options A4Dlg::chosen() const {
  a4::Options opt;
  // Any value other than "yoko" gives portrait, and the margin is on only for "1".
  opt.landscape = orient_.get() == "yoko";
  opt.cert_margin = cert_.get() == "1";
  return opt;
}

void A4Dlg::apply() {
  result = chosen();
}

A4Output::A4Output(Editor& ed, SvgOutput& svg) : ed_(ed), svg_(svg) {}

A4Output::Outcome A4Output::write_a4pdf(const std::string& pdf, bool keep_colours,
                                        const a4::Options& opt,
                                        const std::function<bool(const std::string&)>& confirm) {
  // The braces end the watch cursor before any check or question to the user.
  std::optional<std::string> svg;
  {
    WatchCursor busy(ed_.tk);
    svg = svg_.print_form_text(keep_colours, 0);
  }
  if (!svg) return Outcome::kFailed;
  // refusal keeps the reason, which save_as later shows.
  refusal = a4::too_much_text(*svg);
  if (!refusal.empty()) return Outcome::kRefused;
  try {
    const a4::Size size = a4::svg_size(*svg);
    const a4::Layout l = a4::layout(size.width, size.height, opt);
    const std::string warning = a4::small_text_warning(a4::smallest_text_px(*svg), l.scale);
    // If the user answers no, nothing is rendered or written.
    if (!warning.empty() && !confirm(warning)) return Outcome::kDeclined;
    // This second cursor covers only the rendering and the file replacement, after the question.
    WatchCursor busy(ed_.tk);
    replace_file(pdf, a4::render_pdf(*svg, opt, path_basename(pdf)), Replace::kNoFollow);
  } catch (const std::exception&) {
    // Any std::exception from sizing, layout, rendering or writing reports the whole output as
    // failed.
    return Outcome::kFailed;
  }
  return Outcome::kWritten;
}

void A4Output::a4pdfout() {
  // running_ is set only by the Running guards, so this stops a second invocation while the dialog
  // or the save is in progress.
  if (running_) return;
  if (ed_.doc.registry.empty()) {
    tk::show_info(ed_.tk, "メッセージ", "データがありません");
    return;
  }
  std::optional<a4::Options> chosen;
  {
    // This scope releases running_ before save_as runs; save_as checks the same flag and would
    // otherwise return at once.
    Running running(running_);
    A4Dlg dlg(ed_.tk, Editor::root, kTitle);
    dlg.run();
    chosen = dlg.result;
  }
  if (chosen) save_as(*chosen, Editor::root);
}

void A4Output::save_as(const a4::Options& opt, const std::string& parent,
                       std::optional<bool> keep) {
  if (running_) return;
  Running running(running_);
  *last = opt;
  // Without the DocFiles feature, or with an unsaved document, the save dialog opens with no
  // initial directory or file name.
  const std::string doc_file = ed_.feature<DocFiles>() ? ed_.feature<DocFiles>()->filepathname() : std::string();
  // Beside the document, under its name, when it has one.
  tk::Args ask{"tk_getSaveFile", "-parent", parent};
  if (!doc_file.empty())
    ask.insert(ask.end(), {"-initialdir", path_dirname(doc_file), "-initialfile",
                           with_extension(doc_file, ".pdf")});
  ask.insert(ask.end(), {"-defaultextension", ".pdf"});
  const std::string pdf = ed_.tk.call(ask).str();
  // An empty answer from tk_getSaveFile means Cancel.
  if (pdf.empty()) return;

  // A given keep value skips the colour question.
  const bool keep_colours = keep ? *keep : svg_.ask_keep_colours();

  // Too small to read: the user may rather print on several sheets.
  auto confirm = [this](const std::string& warning) {
    return tk::ask_yes_no(ed_.tk, kTitle, warning);
  };
  switch (write_a4pdf(pdf, keep_colours, opt, confirm)) {
    case Outcome::kWritten:
      tk::show_info(ed_.tk, kTitle, pdf + "に出力しました。");
      break;
    case Outcome::kFailed:
      tk::show_error(ed_.tk, "エラー", failed_text(pdf));
      break;
    case Outcome::kRefused:
      tk::show_error(ed_.tk, kTitle, refusal);
      break;
    // The user chose not to write, so there is no message.
    case Outcome::kDeclined:
      break;
  }
}

}  // namespace vemmo
