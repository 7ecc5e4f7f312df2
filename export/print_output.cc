// PDF output, opening in Inkscape, and PostScript tiled over A4 sheets.
#include "export/print_output.h"

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <utility>

#include "app/editor.h"
#include "app/process.h"
#include "app/tk/dialog.h"
#include "export/busy.h"
#include "export/external.h"
#include "export/hv_pages.h"
#include "export/svg_format.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "files/file_io.h"

namespace vemmo {

namespace {

constexpr const char* kTempSvgFailed = "一時ファイル(SVG)出力に失敗しました。";

// The margin around the drawing, as the SVG output writes it.
constexpr double kMargin = 30;

// Whether the file's last line is "%%EOF" (line ends and blanks after it aside).
bool ends_with_eof(std::string tail) {
  // Only line feeds, carriage returns and spaces are stripped, so "%%EOF\r\n" still counts; a
  // trailing tab does not.
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' '))
    tail.pop_back();
  // The marker needs five characters, so an empty or all-blank tail fails.
  return tail.size() >= 5 && tail.compare(tail.size() - 5, 5, "%%EOF") == 0;
}

// Makes the private folder and writes the SVG in it; its name, or "" when it could not be
// written.
std::string write_intermediate_svg(const std::string& svg, std::optional<PrivateDir>& work) {
  // The emplace sits inside the try, so a FileError while making the folder also gives "". The
  // caller's optional keeps the folder alive for as long as the external programs read the file.
  try {
    work.emplace();
    const std::string in = work->file("diagram.svg");
    write_new_file(in, svg);
    return in;
  } catch (const FileError&) {
    return "";
  }
}

}  // namespace

PrintOutput::PrintOutput(Editor& ed, SvgOutput& svg) : ed_(ed), svg_(svg) {}

std::vector<std::string> PrintOutput::inkscape_args(int major, const std::string& kind,
                                                    const std::string& in, const std::string& out) {
  // Before 1.0, the input goes by -f and the export by -A (PDF) or -E (EPS); an unknown kind falls
  // through to plain opening. From 1.0 on, any non-empty kind is passed on as --export-type.
  if (major < 1) {
    if (kind == "pdf") return {"inkscape", "-f", in, "-A", out};
    if (kind == "eps") return {"inkscape", "-f", in, "-E", out};
    return {"inkscape", "-f", in};
  }
  if (kind.empty()) return {"inkscape", in};
  return {"inkscape", in, "--export-type=" + kind, "--export-filename=" + out};
}

std::vector<std::string> PrintOutput::poster_args(int down, int across, const std::string& eps,
                                                  const std::string& ps) {
  // poster's sheet n (from 1) lies in row (n - 1) / across from the bottom, column
  // (n - 1) % across from the left.
  std::string order;
  // Rows go from the top (down - 1) to the bottom (0), each as the range of its sheet numbers. For
  // example, down 2 and across 3 give "4-6,1-3". With across 1, first equals last, so each row is
  // a single number: down 3 gives "3,2,1".
  for (int row = down - 1; row >= 0; --row) {
    const int first = row * across + 1, last = row * across + across;
    if (!order.empty()) order += ",";
    order += std::to_string(first);
    if (last != first) order += "-" + std::to_string(last);
  }
  // For example, across 3 and down 2 give "-p3x2A4".
  return {"poster", "-p" + std::to_string(across) + "x" + std::to_string(down) + "A4", "-P" + order,
          eps, "-o" + ps};
}

std::string PrintOutput::poster_page(const std::string& doc, int down, int across) {
  // Only the first "<svg " tag is changed. When it is missing, npos carries into close, so the
  // text comes back unchanged, as it does for a self-closed root.
  const std::size_t open = doc.find("<svg ");
  const std::size_t close = open == std::string::npos ? open : doc.find('>', open);
  if (close == std::string::npos || doc[close - 1] == '/') return doc;
  // root is the start tag without its '>', and the attribute offsets index into it.
  std::string root = doc.substr(open, close - open);
  // The value of one of the root's attributes, by where it stands in the start tag.
  auto attribute = [&root](const std::string& name, std::size_t& begin, std::size_t& end) {
    // The leading space keeps "width" from matching inside a longer name such as "stroke-width".
    begin = root.find(" " + name + "=\"");
    if (begin == std::string::npos) return false;
    // This skips the space, the name, '=' and the opening quote, so begin lands on the value.
    begin += name.size() + 3;
    end = root.find('"', begin);
    return end != std::string::npos;
  };
  std::size_t vb0 = 0, vb1 = 0;
  if (!attribute("viewBox", vb0, vb1)) return doc;
  double x = 0, y = 0, w = 0, h = 0;
  std::istringstream in(root.substr(vb0, vb1 - vb0));
  // The classic locale makes '.' the decimal point whatever the global locale is.
  in.imbue(std::locale::classic());
  if (!(in >> x >> y >> w >> h) || !(w > 0) || !(h > 0)) return doc;
  // The poster's width over its height, by the sheets' millimetres.
  const double across_mm = 210.0 * across, down_mm = 297.0 * down;
  // The aspect ratios are compared by cross-multiplying. A drawing that is relatively taller than
  // the poster is widened; otherwise it is heightened. Example: viewBox 0 0 100 100 with down 1
  // and across 2 gives across_mm 420 and down_mm 297. Since 29700 < 42000, wider ≈ 141.414 and x
  // moves by about -20.707, which centres the drawing.
  if (w * down_mm < h * across_mm) {
    const double wider = h * across_mm / down_mm;
    x -= (wider - w) / 2;
    w = wider;
  } else {
    const double higher = w * down_mm / across_mm;
    y -= (higher - h) / 2;
    h = higher;
  }
  const std::string box = svg::fmt_fixed3(x) + " " + svg::fmt_fixed3(y) + " " + svg::fmt_fixed3(w) +
                          " " + svg::fmt_fixed3(h);
  root.replace(vb0, vb1 - vb0, box);
  // width and height take the new box's size, so a user unit keeps its size. An attribute the tag
  // lacks is not added.
  for (const auto& [name, value] : {std::pair<std::string, double>{"width", w}, {"height", h}}) {
    std::size_t b = 0, e = 0;
    if (attribute(name, b, e)) root.replace(b, e - b, svg::fmt_fixed3(value));
  }
  // The page itself is drawn, so that Inkscape's EPS is the page and not the drawing alone.
  const std::string paper = "<rect x=\"" + svg::fmt_fixed3(x) + "\" y=\"" + svg::fmt_fixed3(y) +
                            "\" width=\"" + svg::fmt_fixed3(w) + "\" height=\"" +
                            svg::fmt_fixed3(h) + "\" fill=\"#fff\"/>";
  // The white rect goes in as the root's first child, so everything else is drawn over it.
  return doc.substr(0, open) + root + ">" + paper + doc.substr(close + 1);
}

bool PrintOutput::output_complete(const std::string& path, Kind kind) {
  FileEnds ends;
  try {
    // Only the first and last 1024 bytes are read. A missing or unreadable file counts as not
    // whole.
    ends = read_file_ends(path, 1024);
  } catch (const FileError&) {
    return false;
  }
  const char* header = kind == Kind::kPdf ? "%PDF-" : "%!PS";
  // rfind at position 0 is a prefix test.
  return ends.head.rfind(header, 0) == 0 && ends_with_eof(ends.tail);
}

PrintOutput::Step PrintOutput::convert_pdf(const std::string& svg, const std::string& pdf,
                                           int major, const Runner& run) {
  std::optional<PrivateDir> work;
  const std::string in = write_intermediate_svg(svg, work);
  if (in.empty()) return Step::kTempSvg;
  try {
    // Inkscape chooses the format by the extension and replaces any other one.
    PendingOutput out(pdf, ".pdf");
    // A non-zero exit code and an output that is not whole both give kPdf.
    if (run(inkscape_args(major, "pdf", in, out.path())) != 0 ||
        !output_complete(out.path(), Kind::kPdf))
      return Step::kPdf;
    out.commit();
  } catch (const FileError&) {
    return Step::kPdf;
  }
  return Step::kDone;
}

PrintOutput::Step PrintOutput::convert_ps(const std::string& svg, const std::string& ps, int down,
                                          int across, int major, const Runner& run) {
  std::optional<PrivateDir> work;
  // The page is reshaped before it is written, so the EPS already has the poster's proportions.
  const std::string in = write_intermediate_svg(poster_page(svg, down, across), work);
  if (in.empty()) return Step::kTempSvg;
  // Inkscape 1.x writes a name ending in ".EPS" as ".eps".
  const std::string eps = work->file(major < 1 ? "diagram.EPS" : "diagram.eps");
  if (run(inkscape_args(major, "eps", in, eps)) != 0 || !output_complete(eps, Kind::kPostScript))
    return Step::kEps;
  try {
    PendingOutput out(ps, ".ps");
    // A failed poster run and an output that is not whole both give kPostScript.
    if (run(poster_args(down, across, eps, out.path())) != 0 ||
        !output_complete(out.path(), Kind::kPostScript))
      return Step::kPostScript;
    out.commit();
  } catch (const FileError&) {
    return Step::kPostScript;
  }
  return Step::kDone;
}

int PrintOutput::inkscape_major(const std::function<void()>& waiting) {
  // Asked on the GUI thread only.
  static std::map<std::string, int> known;
  std::string path = detail::find_on_path("inkscape");
  // When Inkscape is not found, 1 is assumed, which selects the 1.x argument style.
  if (path.empty()) return 1;
  auto it = known.find(path);
  if (it != known.end()) return it->second;
  std::string out;
  int major = 1;
  // A failed run, or output without "Inkscape N.", caches 1 as well, so that path is not asked
  // again.
  if (run_and_capture({path, "--version"}, out, waiting) == 0) {
    std::smatch mm;
    static const std::regex re("Inkscape ([0-9]+)\\.");
    // For example, "Inkscape 0.92.4" gives 0, which selects -f, -A and -E.
    if (std::regex_search(out, mm, re)) major = std::atoi(mm[1].str().c_str());
  }
  known[path] = major;
  return major;
}

std::string PrintOutput::ask_output_name(const std::string& ext) {
  // With a document file, the name comes from its folder and name with ext. Otherwise the save
  // dialog gives "" on cancel, and callers stop on that.
  const std::string doc_file = ed_.feature<DocFiles>() ? ed_.feature<DocFiles>()->filepathname() : std::string();
  if (!doc_file.empty()) return ed_.feature<DocFiles>()->get_fname_with_fpath(doc_file, ext);
  return ed_.tk.str({"tk_getSaveFile", "-parent", Editor::root, "-defaultextension", ext});
}

int PrintOutput::run_busy(const std::vector<std::string>& argv) {
  BusyWindow busy(ed_.tk);
  // The callback pumps the busy window, so the GUI keeps redrawing while the child runs.
  return run_and_wait(argv, [&busy] { busy.pump(); });
}

int PrintOutput::inkscape_major_busy() {
  BusyWindow busy(ed_.tk);
  return inkscape_major([&busy] { busy.pump(); });
}

std::optional<std::string> PrintOutput::print_svg() {
  // The question comes before the watch cursor, and the cursor lasts only while the text is built.
  const bool keep_colours = svg_.ask_keep_colours();
  std::optional<std::string> text;
  {
    WatchCursor busy(ed_.tk);
    text = svg_.print_form_text(keep_colours, kMargin);
  }
  // The message is shown here, so callers only return when there is no text.
  if (!text) tk::show_error(ed_.tk, "エラー", kTempSvgFailed);
  return text;
}

PrintOutput::Runner PrintOutput::busy_runner() {
  return [this](const std::vector<std::string>& argv) { return run_busy(argv); };
}

void PrintOutput::pdfout() {
  // Pumping events while busy could bring a second menu selection here; running_ turns it away.
  if (running_) return;
  if (ed_.doc.registry.empty()) {
    tk::show_info(ed_.tk, "メッセージ", "データがありません");
    return;
  }
  std::string pdf = ask_output_name(".pdf");
  if (pdf.empty()) return;
  // The flag is taken only after a name is chosen, so cancelling the dialog never touches it.
  Running running(running_);
  const auto svg = print_svg();
  if (!svg) return;
  Step step;
  {
    // Inkscape takes many seconds for a PDF: the window's own cursor tells it, as Open's does.
    WatchCursor watch(ed_.tk);
    // The version is asked first, inside the cursor block, and picks the argument style for the
    // conversion.
    step = convert_pdf(*svg, pdf, inkscape_major_busy(), busy_runner());
  }
  switch (step) {
    case Step::kDone:
      tk::show_info(ed_.tk, "PDF出力", pdf + "に出力しました。");
      break;
    case Step::kTempSvg:
      tk::show_error(ed_.tk, "エラー", kTempSvgFailed);
      break;
    // convert_pdf gives only kDone, kTempSvg or kPdf, so the default here means kPdf.
    default:
      tk::show_error(ed_.tk, "エラー", "PDF出力に失敗しました。");
      break;
  }
}

void PrintOutput::inkscape() {
  if (running_) return;
  Running running(running_);
  tk::show_info(ed_.tk, "注意", "Inkscapeで開くために一旦svg形式で保存します");
  auto svg = svg_.svgout("", true);
  // Nothing more happens when the SVG output gives no path.
  if (!svg) return;
  // An empty kind opens the saved file instead of converting it, and the editor does not wait for
  // Inkscape.
  if (!start_detached(inkscape_args(inkscape_major_busy(), "", *svg, "")))
    tk::show_error(ed_.tk, "エラー", "Inkscapeの起動に失敗しました。");
}

void PrintOutput::psout() {
  if (running_) return;
  if (ed_.doc.registry.empty()) {
    tk::show_info(ed_.tk, "メッセージ", "データがありません");
    return;
  }
  std::string ps = ask_output_name(".ps");
  if (ps.empty()) return;
  HV_pages pages(ed_.tk, Editor::root, "分割枚数指定");
  pages.run();
  // An empty result means the sheet question was cancelled. result[0] is used as down and
  // result[1] as across.
  if (pages.result.empty()) return;
  Running running(running_);
  const auto svg = print_svg();
  if (!svg) return;
  Step step;
  {
    WatchCursor watch(ed_.tk);
    step = convert_ps(*svg, ps, pages.result[0], pages.result[1], inkscape_major_busy(),
                      busy_runner());
  }
  switch (step) {
    case Step::kDone:
      tk::show_info(ed_.tk, "メッセージ", ps + "に出力しました。");
      break;
    case Step::kTempSvg:
      tk::show_error(ed_.tk, "エラー", kTempSvgFailed);
      break;
    case Step::kEps:
      tk::show_error(ed_.tk, "エラー", "EPS出力に失敗しました。");
      break;
    default:
      tk::show_error(ed_.tk, "エラー", "ps出力に失敗しました。");
      break;
  }
}

}  // namespace vemmo
