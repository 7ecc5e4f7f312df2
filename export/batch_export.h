// vemmo_doc svg|pdf: a document exported without the window showing, by the editor's own code.
#pragma once

#include <ostream>
#include <string>

#include "export/a4_page.h"

namespace vemmo {

// The split PostScript's sheets: down and across, each 1 to 99.
struct Sheets {
  int down = 0;
  int across = 0;
};

// kind "svg", "pdf", "ps" (tiled over sheets) or "a4pdf" (one A4 page laid out by a4). keep_colours
// answers the box background question with No (recoloured boxes keep their colour); without it
// every box is white. Messages go to out. The exit status: 0 written, 1 failed.
int batch_export(const std::string& kind, bool keep_colours, const std::string& in,
                 const std::string& out, std::ostream& msg, const a4::Options& a4 = {},
                 const Sheets& sheets = {});

// Parses "svg|pdf [--keep-colours] IN OUT", "a4pdf IN OUT [--landscape] [--no-cert-margin]
// [--keep-colours]" or "ps IN OUT --down N --across M [--keep-colours]" after the program
// name; 2 for a wrong command line (sheet counts the dialog refuses, with its message).
int batch_export_main(int argc, char** argv);

}  // namespace vemmo
