// The File menu's 印刷プレビュー: the one-page A4 statement as the A4 output writes it, in a
// window of its own, with the page's choices, the PDF and the print at hand.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "export/a4_page.h"
#include "objects/vemmo_dialog.h"

namespace vemmo {

class Editor;
class SvgOutput;
class A4Output;
class CupsPrint;

// The window ".print_preview": a bar of buttons above the page, drawn by the code that writes
// the PDF (a4::render_png) into a Tk photo. Escape or 閉じる closes it; it is not modal, and
// each choice draws the page anew from the document as it is then.
class PrintPreview {
 public:
  PrintPreview(Editor& ed, SvgOutput& svg, A4Output& a4, CupsPrint& print);
  ~PrintPreview();
  PrintPreview(const PrintPreview&) = delete;
  PrintPreview& operator=(const PrintPreview&) = delete;

  static constexpr const char* kTitle = "印刷プレビュー";
  static constexpr const char* window = ".print_preview";
  static constexpr const char* tate_button = ".print_preview.bar.tate";  // ttk radio buttons
  static constexpr const char* yoko_button = ".print_preview.bar.yoko";
  static constexpr const char* cert_button = ".print_preview.bar.cert";  // ttk check button
  static constexpr const char* pdf_button = ".print_preview.bar.pdf";
  static constexpr const char* print_button = ".print_preview.bar.print";
  static constexpr const char* close_button = ".print_preview.bar.close";
  static constexpr const char* page_label = ".print_preview.page";  // shows the photo
  static constexpr const char* status_label = ".print_preview.status";
  static constexpr const char* kFailed = "印刷プレビューを表示できませんでした。";

  // The command: opens the window with the page the A4 output last used (or brings it up and
  // draws it anew).
  void open();
  // Draws the page anew with the choices shown.
  void redraw();
  void close();

  const a4::Options& shown() const { return opt_; }
  // The photo the page is drawn into, and its resolution (dots per inch).
  const std::string& photo() const { return photo_; }
  double dpi() const { return dpi_; }

 private:
  void build();
  void take_choices();
  void show_choices();
  void write_pdf();
  void print();

  Editor& ed_;
  SvgOutput& svg_;
  A4Output& a4_;
  CupsPrint& print_;
  a4::Options opt_;
  std::optional<bool> keep_colours_;  // the colour question, answered once per opening
  detail::TkVar orient_;
  detail::TkVar cert_;
  std::string photo_;
  double dpi_ = 72;
  bool drawing_ = false;
  std::string choice_cmd_, pdf_cmd_, print_cmd_, close_cmd_;
};

}  // namespace vemmo
