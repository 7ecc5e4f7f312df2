// vemmo_doc svg|pdf: opens the document in a hidden editor and exports it.
#include "export/batch_export.h"

#include <iostream>
#include <regex>
#include <sstream>
#include <vector>

#include "app/check_platform.h"
#include "app/editor.h"
#include "app/operations.h"
#include "app/process.h"
#include "app/tk/interp.h"
#include "export/a4_output.h"
#include "export/external.h"
#include "export/print_output.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "files/file_io.h"

namespace vemmo {

namespace {

// Nobody is there to answer a message box: its text goes to the output and it is answered
// with its default (OK, or No for a question). A mere notice (the document's display font) is
// a diagnostic and goes to standard error.
void answer_message_boxes(tk::Interp& tk, std::ostream& msg) {
  tk.command_named("::tk_messageBox", [&msg](const tk::CallArgs& a) {
    std::string text, type = "ok", icon;
    for (int i = 0; i + 1 < a.size(); i += 2) {
      if (a.str(i) == "-message") text = a.str(i + 1);
      if (a.str(i) == "-type") type = a.str(i + 1);
      if (a.str(i) == "-icon") icon = a.str(i + 1);
    }
    (icon == "info" ? std::cerr : msg) << text << '\n';
    a.set_result(type == "ok" || type == "okcancel" ? "ok" : "no");
  });
}

}  // namespace

int batch_export(const std::string& kind, bool keep_colours, const std::string& in,
                 const std::string& out, std::ostream& msg, const a4::Options& a4,
                 const Sheets& sheets) {
  LoadedDocument probe;
  try {
    probe = read_document(in);
  } catch (const DocumentError& e) {
    msg << e.what() << '\n';
    return 1;
  }
  if (probe.vemmolist.empty()) {
    msg << "出力するデータがありません。\n";
    return 1;
  }
  if (kind == "pdf" && detail::find_on_path("inkscape").empty()) {
    msg << "Inkscapeが見つからないため、PDFを出力できません。\n";
    return 1;
  }
  if (kind == "ps" &&
      (detail::find_on_path("inkscape").empty() || detail::find_on_path("poster").empty())) {
    msg << "Inkscapeかposterが見つからないため、PostScriptを出力できません。\n";
    return 1;
  }
  std::unique_ptr<tk::Interp> tk;
  try {
    tk = tk::Interp::create("vemmo_doc");
  } catch (const tk::TclError& e) {
    msg << "画面(X ディスプレイ)に接続できません: " << e.what() << '\n';
    return 1;
  }
  answer_message_boxes(*tk, msg);
  std::ostringstream console;
  Editor ed(*tk, start_check(probe_platform(), console));
  install_operations(ed);
  // The document's own display font, without asking: Tk stands in for a missing family.
  if (probe.dispfontname) ed.doc.tatefont = *probe.dispfontname;
  ed.feature<DocFiles>()->is_font_insystem = [](const std::string&) { return true; };
  ed.build();
  tk->call({"wm", "withdraw", Editor::root});
  ed.feature<DocFiles>()->open_file(in);
  if (ed.doc.registry.empty()) return 1;  // the reason was written by the message box

  SvgOutput svg(ed);
  if (kind == "svg") {
    if (!svg.write_print_form(out, keep_colours)) {
      msg << out << "に出力できませんでした。\n";
      return 1;
    }
    return 0;
  }
  if (kind == "a4pdf") {
    // Nobody to ask: the warning is told and the page written, as the command line asked.
    auto tell = [&msg](const std::string& warning) {
      msg << warning.substr(0, warning.find("続けますか")) << '\n';
      return true;
    };
    A4Output page(ed, svg);
    const A4Output::Outcome outcome = page.write_a4pdf(out, keep_colours, a4, tell);
    if (outcome == A4Output::Outcome::kRefused) {
      msg << page.refusal << '\n';
      return 1;
    }
    if (outcome != A4Output::Outcome::kWritten) {
      msg << out << "に出力できませんでした。\n";
      return 1;
    }
    return 0;
  }
  const auto text = svg.print_form_text(keep_colours, 30);
  auto run = [](const std::vector<std::string>& argv) { return run_and_wait(argv); };
  using Step = PrintOutput::Step;
  Step step = Step::kTempSvg;
  if (text && kind == "ps") {
    step = PrintOutput::convert_ps(*text, out, sheets.down, sheets.across,
                                   PrintOutput::inkscape_major(), run);
  } else if (text) {
    step = PrintOutput::convert_pdf(*text, out, PrintOutput::inkscape_major(), run);
  }
  switch (step) {
    case Step::kDone:
      return 0;
    case Step::kTempSvg:
      msg << "一時ファイル(SVG)出力に失敗しました。\n";
      break;
    case Step::kEps:
      msg << "EPS出力に失敗しました。\n";
      break;
    case Step::kPostScript:
      msg << "ps出力に失敗しました。\n";
      break;
    case Step::kPdf:
      msg << "PDF出力に失敗しました。\n";
      break;
  }
  return 1;
}

namespace {

// "ps IN OUT --down N --across M [--keep-colours]", options anywhere after the kind; the
// counts as the sheet-count dialog takes them.
int ps_main(int argc, char** argv) {
  bool keep_colours = false;
  std::string down, across;
  std::vector<std::string> files;
  for (int k = 2; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--keep-colours") {
      keep_colours = true;
    } else if ((a == "--down" || a == "--across") && k + 1 < argc) {
      (a == "--down" ? down : across) = argv[++k];
    } else if (a.rfind("--", 0) == 0) {
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2 || down.empty() || across.empty()) return 2;
  static const std::regex count("[1-9][0-9]?");
  if (!std::regex_match(down, count) || !std::regex_match(across, count)) {
    std::cerr << "1〜99までの半角数字\n";
    return 2;
  }
  const Sheets sheets{std::stoi(down), std::stoi(across)};
  if (sheets.down == 1 && sheets.across == 1) {
    std::cerr << "分割指定ができていません。\n";
    return 2;
  }
  return batch_export("ps", keep_colours, files[0], files[1], std::cout, {}, sheets);
}

}  // namespace

int batch_export_main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string kind = argv[1];
  if (kind == "ps") return ps_main(argc, argv);
  if (kind == "a4pdf") {
    // Options may stand anywhere after the kind; the two names keep their order.
    a4::Options a4;
    bool keep_colours = false;
    std::vector<std::string> files;
    for (int k = 2; k < argc; ++k) {
      const std::string a = argv[k];
      if (a == "--landscape") {
        a4.landscape = true;
      } else if (a == "--no-cert-margin") {
        a4.cert_margin = false;
      } else if (a == "--keep-colours") {
        keep_colours = true;
      } else if (a.rfind("--", 0) == 0) {
        return 2;
      } else {
        files.push_back(a);
      }
    }
    if (files.size() != 2) return 2;
    return batch_export(kind, keep_colours, files[0], files[1], std::cout, a4);
  }
  bool keep = false;
  int i = 2;
  if (i < argc && std::string(argv[i]) == "--keep-colours") {
    keep = true;
    ++i;
  }
  if ((kind != "svg" && kind != "pdf") || argc - i != 2) return 2;
  return batch_export(kind, keep, argv[i], argv[i + 1], std::cout);
}

}  // namespace vemmo
