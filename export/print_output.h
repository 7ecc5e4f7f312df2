// PDF output, opening in Inkscape, and PostScript tiled over A4 sheets for printing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vemmo {

class Editor;
class SvgOutput;

class PrintOutput {
 public:
  // Sets the operations "pdfout", "inkscape" and "psout".
  PrintOutput(Editor& ed, SvgOutput& svg);
  PrintOutput(const PrintOutput&) = delete;
  PrintOutput& operator=(const PrintOutput&) = delete;

  void pdfout();
  void inkscape();
  void psout();

  // What a conversion ended with: done, or the step that failed.
  enum class Step { kDone, kTempSvg, kEps, kPdf, kPostScript };
  // Runs one external program and gives its exit code.
  using Runner = std::function<int(const std::vector<std::string>&)>;
  // The SVG text to a PDF by Inkscape (of this major version). The intermediate SVG goes in a
  // private folder that is removed afterwards; Inkscape writes a new file beside the PDF, which
  // takes the PDF's exact name only when it is whole. Otherwise a file already there stays.
  static Step convert_pdf(const std::string& svg, const std::string& pdf, int major,
                          const Runner& run);
  // The SVG text to PostScript tiled over A4 sheets: Inkscape's EPS in the private folder, then
  // poster's PostScript beside the target, checked and renamed as for the PDF.
  static Step convert_ps(const std::string& svg, const std::string& ps, int down, int across,
                         int major, const Runner& run);

  enum class Kind { kPdf, kPostScript };  // EPS is checked as PostScript
  // Whether a program's output is whole, by what a write cut short (a full disk) does not
  // leave: a PDF starts with "%PDF-", PostScript with "%!PS", and both end with "%%EOF".
  static bool output_complete(const std::string& path, Kind kind);

  // Inkscape's arguments for a conversion ("pdf" or "eps") or for opening a file ("" as kind),
  // by the major version of the Inkscape on the PATH (1.x refuses -f, -A and -E).
  static std::vector<std::string> inkscape_args(int major, const std::string& kind,
                                                const std::string& in, const std::string& out);
  // poster takes the poster's size as width × height: the sheets across come first. It numbers
  // its sheets from the bottom row up; the pages are put in reading order, the top-left sheet
  // first, then across, then down.
  static std::vector<std::string> poster_args(int down, int across, const std::string& eps,
                                              const std::string& ps);
  // The SVG on a white page of the poster's shape (across × A4 width by down × A4 height), the
  // drawing in its middle: poster turns a drawing that is wider than high on a poster that is
  // higher than wide, or the other way round, on its side, and then every sheet reads sideways.
  // The text unchanged when it has no page to widen.
  static std::string poster_page(const std::string& svg, int down, int across);
  // The major version that "inkscape --version" reports, asked once per executable; 1 when it
  // cannot be told. `waiting` runs while the question is out.
  static int inkscape_major(const std::function<void()>& waiting = {});

 private:
  // The output name: the document's folder and name with ext, or the plain save dialog.
  std::string ask_output_name(const std::string& ext);
  // Runs a program with the window redrawn and a busy cursor, user input held off meanwhile.
  int run_busy(const std::vector<std::string>& argv);
  // inkscape_major with the window kept alive meanwhile.
  int inkscape_major_busy();
  // The print form's SVG text for a conversion, after the box-colour question; nothing (with
  // its message shown) when it could not be made.
  std::optional<std::string> print_svg();
  // Runs a conversion's programs one after the other, busy as run_busy.
  Runner busy_runner();

  Editor& ed_;
  SvgOutput& svg_;
  bool running_ = false;  // an output is running: its menu entries do nothing meanwhile
};

}  // namespace vemmo
