// Data in and out of a document: JSON (the whole document), CSV of persons and GEDCOM 5.5.1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/document.h"

namespace vemmo {

// The most values a JSON document may hold.
inline constexpr std::size_t kJsonMaxValues = 500'000;

// The name and version of the JSON form; a reader refuses a later version.
inline constexpr const char* kJsonFormat = "vemmo_svg document";
inline constexpr int kJsonVersion = 1;

// The whole document as JSON: the settings it keeps and every object with all its fields, as
// the document file holds them (fields keep their order; floats keep a decimal point).
std::string document_json(const LoadedDocument& doc);

// A document from its JSON form, with every check of Open (ids, references, limits).
// Throws DocumentError: kUnreadable for text that is no JSON, kWrongShape for JSON that is no
// document of this form.
LoadedDocument document_from_json(std::string_view text);

// JSON files come from outside: one far larger than any document's JSON is not read.
inline constexpr std::size_t kMaxJsonBytes = std::size_t{64} << 20;

// The document in a JSON file, as Open and `vemmo_doc fromjson` take it: a file over
// kMaxJsonBytes is refused (kWrongShape) before it is read, one that cannot be read is kUnreadable.
LoadedDocument read_json_document(const std::string& path);

// One row per box: 続柄, 氏名, 生年月日, 死亡年月日, 住所, the 西暦 form of each date where it can be
// read, and the box's row and column on the sheet (from 1); when the document has one 被相続人
// whose heirs are all determined, a last column 法定相続分 ("2分の1", empty for the others). UTF-8 with a byte-order mark, rows
// ended by CR LF, fields quoted as RFC 4180 says.
std::string persons_csv(const LoadedDocument& doc);

// GEDCOM 5.5.1 (UTF-8): one INDI per box, one FAM per marriage line, and the children joined to
// a marriage line or to a parent.
std::string gedcom(const LoadedDocument& doc);

}  // namespace vemmo
