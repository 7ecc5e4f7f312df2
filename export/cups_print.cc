// Printing the one-page A4 statement through CUPS.
#include "export/cups_print.h"

#include <chrono>

#include "app/editor.h"
#include "app/process.h"
#include "app/tk/dialog.h"
#include "export/busy.h"
#include "export/cups.h"
#include "export/external.h"
#include "export/print_output.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "files/file_io.h"

namespace vemmo {

namespace {

// The lpstat answers are read by their English words.
const std::vector<std::string> kCLocale = {"LC_ALL=C", "LANG=C", "LANGUAGE="};

// File name of the PDF inside the private folder when the document has no file path yet; otherwise
// the document's own name is used with ".pdf" in place of its extension.
constexpr const char* kUntitled = "相続関係図.pdf";

}  // namespace

// The printer names and the index to preselect are kept for body() and apply(); the dialog's title
// is CupsPrint::kTitle.
PrintDlg::PrintDlg(tk::Interp& tk, std::string parent, std::vector<std::string> printers,
                   std::size_t selected, const a4::Options& shown)
    : A4Dlg(tk, std::move(parent), CupsPrint::kTitle, shown),
      printers_(std::move(printers)),
      selected_(selected) {}

std::string PrintDlg::body(const std::string& frame) {
  const std::string label = frame + ".plabel";
  tk_.call({"label", label, "-text", "プリンタ"});
  tk_.call({"grid", label, "-row", 0, "-column", 0, "-columnspan", 2, "-sticky", "w"});
  const std::string list = frame + ".printers";
  const std::string bar = frame + ".pbar";
  // The list is 3 to 8 rows high: 2 printers give 3 rows, 12 printers give 8 rows and the
  // scrollbar reaches the rest.
  const long rows = std::min<long>(8, std::max<long>(3, static_cast<long>(printers_.size())));
  tk_.call({"listbox", list, "-height", rows, "-width", 32, "-selectmode", "browse",
            "-exportselection", 0, "-activestyle", "dotbox", "-yscrollcommand",
            tk::Obj{bar, "set"}});
  tk_.call({"scrollbar", bar, "-orient", "vertical", "-command", tk::Obj{list, "yview"}});
  for (const auto& p : printers_) tk_.call({list, "insert", "end", p});
  // An out-of-range `selected_` falls back to the first printer; selecting, activating and `see`
  // together make the default both chosen and visible, even when it lies below the eighth row.
  const long sel = static_cast<long>(selected_ < printers_.size() ? selected_ : 0);
  tk_.call({list, "selection", "set", sel});
  tk_.call({list, "activate", sel});
  tk_.call({list, "see", sel});
  tk_.call({"grid", list, "-row", 1, "-column", 0, "-columnspan", 2, "-sticky", "nsew", "-pady",
            tk::Obj{0, 8}});
  tk_.call({"grid", bar, "-row", 1, "-column", 2, "-sticky", "ns", "-pady", tk::Obj{0, 8}});
  page_choices(frame, 2);
  // The arrow keys move through the printers from the start.
  return list;
}

void PrintDlg::apply() {
  // The list box is reached by its full path from the dialog's top window; with no selection the
  // preselected index is used, and an index out of range leaves `choice` empty, which print_from
  // treats as cancelled.
  const auto sel = tk_.to_longs(tk_.call({top_ + printer_list, "curselection"}));
  const std::size_t i = sel.empty() ? selected_ : static_cast<std::size_t>(sel.front());
  if (i >= printers_.size()) return;
  choice = Choice{printers_[i], chosen()};
}

CupsPrint::CupsPrint(Editor& ed, SvgOutput& svg, A4Output& a4) : ed_(ed), svg_(svg), a4_(a4) {}

// From the main window, opening with the page last used; the empty `keep_colours` makes print_from
// ask the colour question.
void CupsPrint::print() {
  print_from(Editor::root, *a4_.last, std::nullopt);
}

std::optional<a4::Options> CupsPrint::print_from(const std::string& parent,
                                                 const a4::Options& shown,
                                                 std::optional<bool> keep_colours) {
  // The busy windows pump events while lpstat and lp run, so a second print request can arrive
  // mid-call; it is refused while `running_` is set.
  if (running_) return std::nullopt;
  Running running(running_);
  if (ed_.doc.registry.empty()) {
    tk::show_info(ed_.tk, "メッセージ", "データがありません");
    return std::nullopt;
  }
  // Looked up each time: CUPS may be installed while the editor runs.
  if (detail::find_on_path(cups::kLp).empty() || detail::find_on_path(cups::kLpstat).empty()) {
    tk::show_info(ed_.tk, kTitle, kNoCups);
    return std::nullopt;
  }
  // Empty for the main window; otherwise the caller's own window is kept busy too.
  const std::string also = parent == Editor::root ? "" : parent;
  std::string listed, named;
  int listed_rc = 1;
  {
    BusyWindow busy(ed_.tk, also);
    // Both lpstat runs share the C locale and the time limit; the default lookup's return code is
    // not checked, since a failed run gives output without the key and the first printer is then
    // preselected.
    const RunLimits limits{kCLocale, std::chrono::seconds(kLpstatSeconds)};
    auto pump = [&busy] { busy.pump(); };
    listed_rc = run_and_capture(cups::lpstat_printers_args(), listed, pump, limits);
    run_and_capture(cups::lpstat_default_args(), named, pump, limits);
  }
  const std::vector<std::string> printers =
      listed_rc == 0 ? cups::parse_printers(listed) : std::vector<std::string>{};
  if (printers.empty()) {
    // lpstat's own words say why (no scheduler, a server that cannot be reached).
    const std::string why = listed_rc == 0 ? "" : cups::trimmed(listed);
    tk::show_info(ed_.tk, kTitle,
                  why.empty() ? kNoPrinter : std::string(kNoPrinter) + "\n\n" + why);
    return std::nullopt;
  }
  std::size_t selected = 0;
  // parse_printers keeps each name once, so at most one index matches: printers {a, b, c} with
  // default "b" preselect 1.
  if (auto d = cups::parse_default(named))
    for (std::size_t i = 0; i < printers.size(); ++i)
      if (printers[i] == *d) selected = i;

  PrintDlg dlg(ed_.tk, parent, printers, selected, shown);
  dlg.run();
  if (!dlg.choice) return std::nullopt;
  const PrintDlg::Choice choice = *dlg.choice;
  *a4_.last = choice.page;

  const bool keep = keep_colours ? *keep_colours : svg_.ask_keep_colours();
  send(choice.printer, choice.page, keep, also);
  return choice.page;
}

void CupsPrint::send(const std::string& printer, const a4::Options& page, bool keep_colours,
                     const std::string& also) {
  // The PDF is written in a folder only the user can enter, checked, and only then handed to
  // lp, which copies it to the print server before it ends.
  std::optional<PrivateDir> work;
  std::string pdf;
  // Creating the private folder or naming the file inside it may throw FileError; that is reported
  // as a failed PDF.
  try {
    work.emplace();
    const std::string doc = ed_.feature<DocFiles>() ? ed_.feature<DocFiles>()->filepathname() : std::string();
    pdf = work->file(doc.empty() ? std::string(kUntitled) : with_extension(doc, ".pdf"));
  } catch (const FileError&) {
    tk::show_error(ed_.tk, "エラー", kPdfFailed);
    return;
  }
  // write_a4pdf's warnings become yes/no questions; answering no gives kDeclined, which ends
  // quietly.
  auto confirm = [this](const std::string& warning) {
    return tk::ask_yes_no(ed_.tk, kTitle, warning);
  };
  switch (a4_.write_a4pdf(pdf, keep_colours, page, confirm)) {
    case A4Output::Outcome::kDeclined:
      return;
    case A4Output::Outcome::kFailed:
      tk::show_error(ed_.tk, "エラー", kPdfFailed);
      return;
    case A4Output::Outcome::kRefused:
      tk::show_error(ed_.tk, kTitle, a4_.refusal);
      return;
    case A4Output::Outcome::kWritten:
      break;
  }
  // The written file is checked before lp is handed it.
  if (!PrintOutput::output_complete(pdf, PrintOutput::Kind::kPdf)) {
    tk::show_error(ed_.tk, "エラー", kPdfFailed);
    return;
  }
  std::string said;
  int rc = 1;
  {
    BusyWindow busy(ed_.tk, also);
    // lp speaks the user's language; the job's name is found in any.
    rc = run_and_capture(
        cups::lp_args(printer, pdf), said, [&busy] { busy.pump(); },
        RunLimits{{}, lp_limit, kLpKeepBytes});
  }
  // After a timeout the output may be cut, so no job is looked for; for printer "office/duplex",
  // "request id is office-12 (1 file(s))" gives "office-12".
  const auto job = rc == kTimedOut ? std::nullopt : cups::job_id(said, printer);
  if (rc != 0 || !job) {
    // At most kShownLines lines and kShownBytes bytes of lp's words; on a timeout kLpTimedOut
    // comes first; when lp said nothing, its exit code is shown, which can be 0 when lp exited
    // normally without naming a job.
    std::string why = cups::excerpt(said, kShownLines, kShownBytes);
    if (rc == kTimedOut) {
      why = why.empty() ? kLpTimedOut : std::string(kLpTimedOut) + "\n" + why;
    } else if (why.empty()) {
      why = "lp の終了コード " + std::to_string(rc);
    }
    tk::show_error(ed_.tk, "エラー", std::string(kLpFailed) + "\n" + why);
    return;
  }
  tk::show_info(ed_.tk, kTitle, "「" + printer + "」に印刷を依頼しました（ジョブ " + *job + "）。");
}

}  // namespace vemmo
