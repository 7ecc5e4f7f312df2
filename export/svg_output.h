// The File menu's SVG output: the sheet made ready for print, written, and drawn again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vemmo {

class Editor;

class SvgOutput {
 public:
  // Sets the operation "svgout".
  explicit SvgOutput(Editor& ed);
  SvgOutput(const SvgOutput&) = delete;
  SvgOutput& operator=(const SvgOutput&) = delete;

  // svgout: the name of the file written, or nothing when nothing was written. Without a name
  // the user chooses one. report_failure: a failed write is told to the user here (callers
  // with a message of their own for it pass false).
  std::optional<std::string> svgout(const std::string& spsvgname = "", bool report_failure = false);

  // Writes the sheet in its print form (no grid, white boxes; recoloured boxes keep their
  // colour when keep_colours) and draws the document again. No dialogs. False when the file
  // could not be written; the sheet is drawn again either way.
  bool write_print_form(const std::string& filename, bool keep_colours);
  // The same print form as SVG text, with the given margin around the drawing; nothing when it
  // could not be made. The sheet is drawn again either way.
  std::optional<std::string> print_form_text(bool keep_colours, double margin);

  // Whether recoloured boxes keep their colour: the user is asked "Boxの背景色を白に統一しますか？"
  // only when there are such boxes (No keeps them).
  bool ask_keep_colours();

  // Fills every item of defbx, and those of chgbx unless flg, with the colour.
  void box_fill(const std::string& color, const std::vector<long>& defbx,
                const std::vector<long>& chgbx, bool flg);

  // The rectangles of boxes with the initial background, and of all other boxes.
  void box_lists(std::vector<long>& defbx, std::vector<long>& chgbx) const;

 private:
  // Makes the sheet ready for print, runs write on it, and draws the document again; false
  // when write threw.
  bool with_print_form(bool keep_colours, const std::function<void()>& write);

  Editor& ed_;
};

}  // namespace vemmo
