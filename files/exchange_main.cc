// vemmo_doc json | fromjson | csv | gedcom: data in and out of documents, without a display.
#include "files/exchange_main.h"

#include <iostream>
#include <string>

#include "files/document.h"
#include "files/exchange.h"
#include "files/file_io.h"
#include "files/gedcom_import.h"
#include "arrange/arrange.h"
#include "arrange/needed.h"

namespace vemmo {

namespace {

// A refused document prints its short message on standard output and its detail on standard error,
// and the command ends with status 1.
int refused(const DocumentError& e) {
  std::cout << e.what() << '\n';
  std::cerr << e.detail() << '\n';
  return 1;
}

int write_failed(const std::string& path, const std::exception& e) {
  std::cout << path << " に書き出せませんでした\n";
  std::cerr << e.what() << '\n';
  return 1;
}

// Writes an export beside its target and renames it over; a link under the name is replaced,
// never written through.
int write_export(const std::string& path, const std::string& data) {
  try {
    replace_file(path, data, Replace::kNoFollow);
  } catch (const std::exception& e) {
    return write_failed(path, e);
  }
  return 0;
}

// Writes the document, then reads the written file back, so a document that saves but would not
// open counts as a failure. A DocumentError shows its detail and any other exception its what(),
// both with status 1.
int save_new(const LoadedDocument& doc, const std::string& out) {
  try {
    write_document(out, doc.vemmolist, doc.settings());
    read_document(out);  // what is written here must open
  } catch (const DocumentError& e) {
    std::cout << "データ保存に失敗しました\n";
    std::cerr << e.detail() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cout << "データ保存に失敗しました\n";
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}

int from_json(const std::string& in, const std::string& out) {
  LoadedDocument doc;
  try {
    doc = read_json_document(in);
  } catch (const DocumentError& e) {
    return refused(e);
  }
  return save_new(doc, out);
}

// The file's size is checked by stat before reading, so an oversized GEDCOM is refused without
// being loaded; if stat itself fails, read_file reports the error. The GedcomError thrown inside
// the inner try passes that handler by, since it only catches FileError, and reaches the outer
// one.
int from_gedcom(const std::string& in, const std::string& out, const std::string& decedent = "") {
  LoadedDocument doc;
  try {
    std::string bytes;
    try {
      struct stat st {};
      if (file_system().stat(in, st) == 0 &&
          static_cast<std::size_t>(st.st_size) > GedcomLimits::max_bytes)
        throw GedcomError("ファイルが大きすぎます。");
      bytes = read_file(in);
    } catch (const FileError& e) {
      std::cout << in << " を読めませんでした\n";
      std::cerr << e.what() << '\n';
      return 1;
    }
    GedcomPeople people;
    doc = document_from_gedcom(bytes, DocumentSettings{}.dispfontname, &people);
    // With a decedent, the xref must name an INDI of the file; needed_persons then keeps a subset
    // of the arranged boxes and lines, and the sheet it filled sets the new size.
    if (!decedent.empty()) {
      auto it = people.xref.find(decedent);
      if (it == people.xref.end()) throw GedcomError(decedent + " という人物がありません。");
      ArrangeSheet sheet{defmax, defmax};
      doc.vemmolist = needed_persons(doc.vemmolist, it->second, sheet, people.sex);
      doc.xmax = sheet.xmax;
      doc.ymax = sheet.ymax;
    }
  } catch (const GedcomError& e) {
    std::cout << e.what() << '\n';
    return 1;
  }
  return save_new(doc, out);
}

// Arranges an existing document anew, starting from its own sheet size, and saves the result under
// the output name.
int arrange_file(const std::string& in, const std::string& out) {
  LoadedDocument doc;
  try {
    doc = read_document(in);
  } catch (const DocumentError& e) {
    return refused(e);
  }
  const DocumentSettings s = doc.settings();
  ArrangeSheet sheet{s.xmax, s.ymax};
  arrange(doc.vemmolist, sheet);
  doc.xmax = sheet.xmax;
  doc.ymax = sheet.ymax;
  return save_new(doc, out);
}

}  // namespace

int exchange_main(int argc, char** argv) {
  // Only the six-argument form takes an option, and only for fromgedcom with --decedent in the
  // fourth place; every other form needs exactly four arguments.
  if (argc == 6 && std::string(argv[1]) == "fromgedcom" && std::string(argv[4]) == "--decedent")
    return from_gedcom(argv[2], argv[3], argv[5]);
  if (argc != 4) return 2;
  const std::string cmd = argv[1], in = argv[2], out = argv[3];
  if (cmd == "fromjson") return from_json(in, out);
  if (cmd == "fromgedcom") return from_gedcom(in, out);
  if (cmd == "arrange") return arrange_file(in, out);
  // The export commands differ only in the function that makes their text; a command that none of
  // them names gives status 2.
  std::string (*make)(const LoadedDocument&) = nullptr;
  if (cmd == "json") make = document_json;
  if (cmd == "csv") make = persons_csv;
  if (cmd == "gedcom") make = gedcom;
  if (make == nullptr) return 2;
  LoadedDocument doc;
  try {
    doc = read_document(in);
  } catch (const DocumentError& e) {
    return refused(e);
  }
  // Exports go through write_export rather than save_new, as their output is no document that
  // could be read back.
  return write_export(out, make(doc));
}

}  // namespace vemmo
