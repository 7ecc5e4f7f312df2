// vemmo_doc svg|pdf: a document exported without the window showing, by the editor's own code.
#pragma once

#include <ostream>
#include <string>

namespace vemmo {

// kind "svg" or "pdf". keep_colours answers the box background question with No (recoloured
// boxes keep their colour); without it every box is white. Messages go to out. The exit
// status: 0 written, 1 failed.
int batch_export(const std::string& kind, bool keep_colours, const std::string& in,
                 const std::string& out, std::ostream& msg);

// Parses "svg|pdf [--keep-colours] IN OUT" after the program name; 2 for a wrong command line.
int batch_export_main(int argc, char** argv);

}  // namespace vemmo
