// The File menu's "エクスポート / インポート": JSON, CSV of persons and GEDCOM from the editor.
#pragma once

#include <string>

#include "files/document.h"

namespace vemmo {

class Editor;

class ExchangeCommands {
 public:
  explicit ExchangeCommands(Editor& ed) : ed_(ed) {}

  void json_out();    // the whole document as JSON
  void json_in();     // a JSON file opened as a new, unnamed document
  void csv_out();     // the persons as CSV
  void gedcom_out();  // persons and families as GEDCOM
  void gedcom_in();   // a GEDCOM file opened as a new, unnamed document, arranged

  static constexpr const char* kTitle = "エクスポート / インポート";

 private:
  // The document as it stands, positions brought up to date from the canvas.
  LoadedDocument current();
  void write_out(const char* ext, const char* type_name,
                 std::string (*make)(const LoadedDocument&));

  Editor& ed_;
};

}  // namespace vemmo
