// The File menu's 印刷: the one-page A4 statement sent to a printer through CUPS (lp, lpstat),
// and the dialog that asks the printer and the page.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "export/a4_output.h"

namespace vemmo {

class Editor;
class SvgOutput;

// The printers in a list (the default selected) above the page's orientation and blank field.
// Standard buttons: Return is OK with the choices shown, Escape is Cancel.
//
// Widget paths, after path(): ".body.printers" (list box), and those of A4Dlg: ".body.tate",
// ".body.yoko", ".body.cert", ".box.ok", ".box.cancel".
class PrintDlg : public A4Dlg {
 public:
  static constexpr const char* printer_list = ".body.printers";

  PrintDlg(tk::Interp& tk, std::string parent, std::vector<std::string> printers,
           std::size_t selected, const a4::Options& shown);

  struct Choice {
    std::string printer;
    a4::Options page;
  };
  std::optional<Choice> choice;  // set on OK

 protected:
  std::string body(const std::string& frame) override;
  void apply() override;

 private:
  std::vector<std::string> printers_;
  std::size_t selected_;
};

class CupsPrint {
 public:
  CupsPrint(Editor& ed, SvgOutput& svg, A4Output& a4);
  CupsPrint(const CupsPrint&) = delete;
  CupsPrint& operator=(const CupsPrint&) = delete;

  static constexpr const char* kTitle = "印刷";
  static constexpr const char* kNoCups =
      "印刷できません。印刷コマンド（CUPS の lp と lpstat）が見つかりません。\n"
      "パッケージ cups-client をインストールしてください。";
  static constexpr const char* kNoPrinter =
      "プリンタが見つかりません。\nプリンタを追加してから、もう一度印刷してください。";
  static constexpr const char* kPdfFailed = "印刷用のPDFを作成できませんでした。";
  static constexpr const char* kLpFailed = "印刷できませんでした。";

  // The File menu's entry: the page the A4 output last used, the colour question as there.
  void print();
  // The same from a window of its own (the preview): the dialog on `parent`, opening with the
  // page shown there; `keep_colours` when the colour question was answered already. The page
  // chosen in the dialog, or nothing when it was cancelled or nothing could be asked.
  std::optional<a4::Options> print_from(const std::string& parent, const a4::Options& shown,
                                        std::optional<bool> keep_colours);

  // lpstat's answers, read in the C locale, and lp's time: a print server that does not answer
  // must not hold the editor for ever.
  static constexpr int kLpstatSeconds = 20;
  static constexpr int kLpSeconds = 60;
  // What lp says is kept up to a few KB (its job's name comes first), and shown in a few lines.
  static constexpr std::size_t kLpKeepBytes = 4096;
  static constexpr std::size_t kShownLines = 12;
  static constexpr std::size_t kShownBytes = 1000;
  // Told when lp was ended at its time.
  static constexpr const char* kLpTimedOut =
      "lp が時間内に終わらないため、中止しました（時間切れ）。";
  // lp's time; shorter in tests.
  std::chrono::milliseconds lp_limit{std::chrono::seconds(kLpSeconds)};

 private:
  // Sends the PDF of the page and tells the user how it went; `also`: a window of its own kept
  // busy with the main window meanwhile.
  void send(const std::string& printer, const a4::Options& page, bool keep_colours,
            const std::string& also);

  Editor& ed_;
  SvgOutput& svg_;
  A4Output& a4_;
  bool running_ = false;
};

}  // namespace vemmo
