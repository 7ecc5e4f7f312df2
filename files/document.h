// The document file: the registry and document settings as the file's top-level dictionary.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/registry.h"
#include "model/document_limits.h"
#include "model/value.h"
#include "model/box_style.h"
#include "model/diagram_kind.h"
#include "text/wareki.h"

namespace vemmo {

inline constexpr const char* kLoadErrorTitle = "ロードエラー";
inline constexpr const char* kUnreadableText = "保存データがロードできません";
inline constexpr const char* kWrongShapeText = "保存データ形式が異なります";

// A document file that cannot be taken. what() is the text the user is shown; detail() says
// what exactly was wrong, for the command-line tool and for tests.
class DocumentError : public std::runtime_error {
 public:
  enum class Kind {
    kUnreadable,  // cannot be read, damaged, cut short, or holds a refused construct
    kWrongShape,  // read, but not a document: no dictionary, keys missing, values misshapen
  };
  DocumentError(Kind kind, std::string detail, std::string limit = "");
  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  // The bound the document goes beyond, in the user's words ("" when none is to blame).
  const std::string& limit() const { return limit_; }

 private:
  Kind kind_;
  std::string detail_;
  std::string limit_;
};

inline constexpr const char* kUnopenableText = "開くことのできないファイルになるため、保存しませんでした。";

// A document that write_document will not write, since Open would refuse the file. what() is
// the message for the user: kUnopenableText and the bound it goes beyond.
class UnopenableDocument : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a document file stores beside the registry.
struct DocumentSettings {
  Absid absidnow = 1;
  std::string dispfontname = "IPA明朝";
  double xmax = defmax;
  double ymax = defmax;
  BoxStyleRecord boxstyles = box_init_style();
  // The style the document's dates were last unified to; none: as typed, as before it existed.
  std::optional<wareki::DateStyle> datestyle;
  // What the drawing is made to be; none: never chosen (a 説明図, as before it existed).
  std::optional<DiagramKind> diagram;
};

// A document as read from a file. The optional keys are absent in files that lack them.
struct LoadedDocument {
  std::vector<RegistryEntry> vemmolist;
  Absid absidnow = 1;
  std::optional<std::string> dispfontname;
  std::optional<double> xmax, ymax;
  std::optional<BoxStyleRecord> boxstyles;
  std::optional<wareki::DateStyle> datestyle;
  std::optional<DiagramKind> diagram;
  // Some box had no memoids or some memo no boxid: a file of an earlier version.
  bool earlier_version = false;
  // Every colour text the objects and the box style record use, once each, for the toolkit to
  // judge before anything is drawn.
  std::vector<std::string> colors;

  DocumentSettings settings() const;  // the settings with the defaults of New for absent keys
};

// One object as the file holds it: a memo's keep snapshot becomes the byte string of its
// serialised form. Throws std::invalid_argument for an object of no document class.
Value object_file_value(const DocObject& obj);

// The six keys in order: "vemmolist", "absidnow", "dispfontname", "xmax", "ymax", "boxstyles",
// and "datestyle" after them only when the document has one, so that a document that never
// had its dates unified is written as before; "diagram" last, likewise only when chosen. The sheet size is written as whole numbers.
Value document_value(const std::vector<RegistryEntry>& vemmolist, const DocumentSettings& s);

// The date style as the file holds it: {"calendar": "wareki" | "seireki" | "typed",
// "numerals": "arabic" | "kanji" | "daiji"}. Readers that know nothing of it pass it by; this
// reader passes by a value it cannot take as well, as they would.
Value date_style_value(const wareki::DateStyle& style);
std::optional<wareki::DateStyle> date_style_from_value(const Value& v);

// The bytes of a document file. Throws std::invalid_argument when a value cannot be written.
std::string dumps_document(const std::vector<RegistryEntry>& vemmolist, const DocumentSettings& s);

// The document in a decoded top-level value: objects are rebuilt from their fields alone, and
// everything is checked before the caller touches its open document: every value that reaches
// the canvas lies within DocumentLimits, absids are unique and match their entries, lines join
// objects of the file, links to objects of the wrong kind (or none) are dropped, and absidnow
// is raised above every absid in the file. A memo's keep stays the bytes it was. Text sizes and
// widths beyond what the dialogs offer (DialogLimits) are taken as the largest they offer.
// Throws DocumentError (kWrongShape).
LoadedDocument document_from_value(const Value& top);

// Reads a document from the bytes of a file. Throws DocumentError.
LoadedDocument loads_document(std::string_view bytes);

// Reads and writes document files through the file seam. read_document throws DocumentError
// (an unreadable file is kUnreadable); write_document reads its bytes back with the reader of
// Open before anything is written, throws UnopenableDocument, FileError or std::invalid_argument
// and leaves an existing file whole on failure. A backup is written as a private new file.
LoadedDocument read_document(const std::string& path);
void write_document(const std::string& path, const std::vector<RegistryEntry>& vemmolist,
                    const DocumentSettings& s, bool backup = false);

}  // namespace vemmo
