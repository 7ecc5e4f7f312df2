// The File menu's one-page A4 PDF, drawn in process, and the small dialog that asks its layout.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/tk/dialog.h"
#include "export/a4_page.h"
#include "objects/vemmo_dialog.h"

namespace vemmo {

class Editor;
class SvgOutput;

// Orientation 縦 (preselected) or 横, and whether the bottom 5 cm stay blank for the
// certification text (checked at first; the orientation leaves it as the user set it).
// Standard buttons: Return is OK with the choices shown, Escape is Cancel.
//
// Widget paths, after path(): ".body.tate", ".body.yoko" (radio buttons), ".body.cert" (check
// button), ".box.ok", ".box.cancel".
class A4Dlg : public tk::Dialog {
 public:
  static constexpr const char* tate_button = ".body.tate";
  static constexpr const char* yoko_button = ".body.yoko";
  static constexpr const char* cert_button = ".body.cert";
  static constexpr const char* ok_button = ".box.ok";
  static constexpr const char* cancel_button = ".box.cancel";

  // `shown`: the choices it opens with.
  A4Dlg(tk::Interp& tk, std::string parent, std::string title, const a4::Options& shown = {});

  std::optional<a4::Options> result;  // set on OK

 protected:
  std::string body(const std::string& frame) override;
  void apply() override;
  // The heading, 縦 and 横, and the blank field, from grid row `row` of the frame on (three
  // rows); returns the 縦 button.
  std::string page_choices(const std::string& frame, int row);
  a4::Options chosen() const;

 private:
  detail::TkVar orient_;
  detail::TkVar cert_;
};

class A4Output {
 public:
  // Sets the operation "a4pdfout".
  A4Output(Editor& ed, SvgOutput& svg);
  A4Output(const A4Output&) = delete;
  A4Output& operator=(const A4Output&) = delete;

  void a4pdfout();

  // The file dialog (on `parent`), the colour question (unless `keep_colours` answers it),
  // the page written and the message, for a page already chosen; the choice becomes `last`.
  void save_as(const a4::Options& opt, const std::string& parent,
               std::optional<bool> keep_colours = std::nullopt);

  enum class Outcome { kWritten, kDeclined, kFailed, kRefused };
  // Writes the sheet's print form as one A4 PDF page. When its smallest text would shrink below
  // the readable size, confirm gets the warning and the page is written only if it says yes.
  // A drawing with more text than a page can show legibly is refused (kRefused) before that,
  // with the reason for the user in `refusal`. The document is left as it was; the sheet is
  // drawn again.
  Outcome write_a4pdf(const std::string& pdf, bool keep_colours, const a4::Options& opt,
                      const std::function<bool(const std::string&)>& confirm);

  std::string refusal;

  // The page last asked for in the dialog, which the page frame on the sheet shows.
  std::shared_ptr<a4::Options> last = std::make_shared<a4::Options>();

 private:
  Editor& ed_;
  SvgOutput& svg_;
  bool running_ = false;  // a second press while one runs does nothing
};

}  // namespace vemmo
