// Reading a GEDCOM 5.5 or 5.5.1 file (UTF-8 or ASCII) into a new, arranged document (no Tk).
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "files/document.h"

namespace vemmo {

inline constexpr const char* kGedcomImportTitle = "GEDCOMから開く";

// A file that is not taken: what() is the message for the user, in Japanese.
class GedcomError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bounds of what is read: far beyond any family a drawing can show, and small enough that
// reading and arranging stay quick.
struct GedcomLimits {
  static constexpr std::size_t max_bytes = std::size_t{16} << 20;
  static constexpr std::size_t max_line_bytes = 4'096;
  static constexpr std::size_t max_persons = 3'000;
};

// A box per INDI, a marriage line per FAM with two spouses (its DIV: the divorce mark), a
// child line per CHIL hung from it or from the one spouse's box (adopted: the adoption mark),
// then arranged. Nothing the file points to outside itself is opened. Throws GedcomError.
// What the boxes came from: each INDI's xref and the SEX it gives (M or F).
struct GedcomPeople {
  std::map<std::string, Absid> xref;
  std::map<Absid, char> sex;
};
LoadedDocument document_from_gedcom(std::string_view bytes, const std::string& tatefont,
                                    GedcomPeople* people = nullptr);

// A GEDCOM date in the document's words: "2 OCT 1864" -> 1864年10月2日 (和暦 from 明治6年 on),
// "ABT 1900" -> 明治33年頃; what cannot be read is kept as written.
std::string gedcom_date_text(std::string_view date);

}  // namespace vemmo
