// vemmo_doc json | fromjson | csv | gedcom: data in and out of documents, without a display.
#include "files/exchange_main.h"

#include <iostream>
#include <string>

#include "files/document.h"
#include "files/exchange.h"
#include "files/file_io.h"

namespace vemmo {

namespace {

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

int from_json(const std::string& in, const std::string& out) {
  LoadedDocument doc;
  try {
    doc = read_json_document(in);
  } catch (const DocumentError& e) {
    return refused(e);
  }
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

}  // namespace

int exchange_main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string cmd = argv[1], in = argv[2], out = argv[3];
  if (cmd == "fromjson") return from_json(in, out);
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
  return write_export(out, make(doc));
}

}  // namespace vemmo
