// PDF output, opening in Inkscape, and PostScript tiled over A4 sheets for printing.
#pragma once

#include <ctime>
#include <functional>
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

  // The temporary SVG name for a moment: folder + "/tmp" + "_%S%M%H_%d%m%Y_".
  static std::string temp_svg_name(const std::string& folder, std::time_t t);
  // The folder beside the executable, or the system's temporary folder when that cannot be
  // written (an installed program).
  static std::string temp_folder();

  // Inkscape's arguments for a conversion ("pdf" or "eps") or for opening a file ("" as kind),
  // by the major version of the Inkscape on the PATH (1.x refuses -f, -A and -E).
  static std::vector<std::string> inkscape_args(int major, const std::string& kind,
                                                const std::string& in, const std::string& out);
  static std::vector<std::string> poster_args(int down, int across, const std::string& eps,
                                              const std::string& ps);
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
  // Writes the temporary SVG; false (with its message shown) when it could not.
  bool write_temp_svg(const std::string& name);

  Editor& ed_;
  SvgOutput& svg_;
  bool running_ = false;  // an output is running: its menu entries do nothing meanwhile
};

}  // namespace vemmo
