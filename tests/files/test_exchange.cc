// Tests of JSON, CSV and GEDCOM: round trips, refusals, and real readers of each format (python3's
// json, jsonschema and csv modules, Gramps).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/document.h"
#include "files/exchange.h"
#include "files/json.h"
#include "files/pickle_reader.h"
#include "tests/files/sample_document.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

namespace fs = std::filesystem;
using testing::read_all;
using testing::run;
using testing::sample_entries;
using testing::sample_settings;
using testing::TempDir;
using testing::write_all;

// Tests the exchange formats built from a document: JSON that must read back into the same
// document, CSV of the persons, and GEDCOM of persons and families. Each test builds its document
// with the helpers here, most often the `family` fixture sent through `dumps_document` and
// `loads_document`, so the input has the shape Open gives. It then checks the text it gets, either
// by direct search or by running an outside reader: python3's json, jsonschema and csv modules,
// Gramps, or the `vemmo_doc` command. Tests that need an outside program fail with a message when
// it is not installed; they are not skipped.
const std::string kVemmoDoc = std::string(VEMMO_BINARY_DIR) + "/files/vemmo_doc";
// The schema file comes from the source tree, while the `vemmo_doc` command above comes from the
// build tree.
const std::string kSchema = std::string(VEMMO_SOURCE_DIR) + "/files/vemmo_document.schema.json";

// Sends the sample through a document file and back, so the test input is already in the shape
// that loading produces.
LoadedDocument sample_loaded() {
  return loads_document(dumps_document(sample_entries(), sample_settings()));
}

// Reduces a loaded document to one Value built from its objects and settings, so two documents can
// be compared with one equality check.
Value file_value(const LoadedDocument& d) { return document_value(d.vemmolist, d.settings()); }

// Replaces only the first match of `from`. If there is no match, the test gets a non-fatal failure
// naming the missing text and the string comes back unchanged. Cases that need two places changed
// call it twice.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  std::size_t p = s.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

// A family: a couple joined by a marriage line, two children hung from it, a grandchild joined
// to one child's box directly; 和暦 and 西暦 dates, a name with a blank, one with a second row.
std::vector<RegistryEntry> family() {
  using testing::sample_box;
  // Places boxes on a grid with a 140 step across and a 230 step down, each 80 wide and 150 high.
  // For example, col 2 and row 1 give the rectangle {330, 280, 410, 430}.
  auto box = [](Absid aid, int col, int row, std::string zoku, std::string name,
                std::string birth, std::string die) {
    double x = 50 + 140 * col, y = 50 + 230 * row;
    // The third argument follows the same 100 + absid scheme as the line ids below and as the
    // first number of each registry entry.
    auto b = sample_box(aid, {x, y, x + 80, y + 150}, 100 + aid);
    b->zoku = std::move(zoku);
    b->name = std::move(name);
    b->birth = std::move(birth);
    b->die = std::move(die);
    return b;
  };
  // A line object joining the two absids `a` and `b` in `frtoids`. `twoof` holds the kind of line,
  // "fuhu" or "oyako" as used below.
  auto line = [](Absid aid, std::string twoof, Absid a, Absid b) {
    auto l = std::make_shared<Setsuzoku>();
    l->absid = aid;
    l->twoof = std::move(twoof);
    l->frtoids = {a, b};
    // The coordinates are placeholders. Every test reads the links from `frtoids` and `lineids`,
    // never from the drawn position.
    l->linecoords = {0, 0, 10, 10};
    l->lineid = 100 + aid;
    return l;
  };
  // The 和暦 dates give the conversions the CSV and GEDCOM tests expect: 昭和25年3月4日 becomes
  // 1950-03-04 and 令和5年1月2日 becomes 2023-01-02. The address has two rows to test the GEDCOM
  // continuation line and the quoted CSV field.
  auto father = box(1, 0, 0, "被相続人", "山田 太郎", "昭和25年3月4日生", "令和5年1月2日死亡");
  father->addr = "東京都千代田区\n千代田1-1";
  // The full-width blank between surname and given name must split the name just as an ASCII blank
  // does.
  auto mother = box(2, 2, 0, "妻", "山田　花子", "1952/6/7", "");
  auto son = box(4, 0, 1, "長男", "山田 一郎\n（申出人）", "S50.1.1", "");
  // The comma and the double quotes make the CSV writer quote this field and double the inner
  // quotes.
  auto daughter = box(5, 2, 1, "長女", "佐藤, \"桜\"", "昭和五十二年二月三日", "");
  auto grandchild = box(7, 0, 2, "孫", "山田 次郎", "平成元年", "");
  auto marriage = line(3, "fuhu", 1, 2);
  marriage->lineids = {6, 8};
  auto hung_son = line(6, "oyako", 3, 4);
  auto hung_daughter = line(8, "oyako", 3, 5);
  auto direct = line(9, "oyako", 4, 7);
  father->lineids = {3};
  mother->lineids = {3};
  son->lineids = {6, 9};
  daughter->lineids = {8};
  grandchild->lineids = {9};
  // The entries mix boxes and lines in absid order. Each entry's first number is 100 plus its
  // absid, and its second is the absid that `box_in` and `line_in` search for.
  return {{father, 101, 1},   {mother, 102, 2},        {marriage, 103, 3}, {son, 104, 4},
          {daughter, 105, 5}, {hung_son, 106, 6},      {grandchild, 107, 7},
          {hung_daughter, 108, 8}, {direct, 109, 9}};
}

// `absidnow` is set to 10, one past the largest absid 9 used in the family.
LoadedDocument family_loaded() {
  DocumentSettings s;
  // Without this the JSON would carry the default counter, and the "absidnow": 10 text that a
  // refusal case replaces would not be found.
  s.absidnow = 10;
  return loads_document(dumps_document(family(), s));
}

// The `dynamic_cast` to a reference throws `std::bad_cast` when the absid belongs to a line rather
// than a box. An absid that is not present at all throws `out_of_range`.
Vemmo& box_in(std::vector<RegistryEntry>& e, Absid aid) {
  for (auto& r : e)
    if (r.absid == aid) return dynamic_cast<Vemmo&>(*r.obj);
  throw std::out_of_range("no box " + std::to_string(aid));
}

// The same lookup as `box_in`, for line objects.
Setsuzoku& line_in(std::vector<RegistryEntry>& e, Absid aid) {
  for (auto& r : e)
    if (r.absid == aid) return dynamic_cast<Setsuzoku&>(*r.obj);
  throw std::out_of_range("no line " + std::to_string(aid));
}

// The family with a change, through a document file.
LoadedDocument family_with(const std::function<void(std::vector<RegistryEntry>&)>& change) {
  // The change is made to the raw entries, and only then does the result pass through a document
  // file. A change that breaks the document's rules is therefore handled the way Open handles it.
  auto entries = family();
  change(entries);
  DocumentSettings s;
  // Set to 20 so that cases adding an object with absid 10 stay below the counter.
  s.absidnow = 20;
  return loads_document(dumps_document(entries, s));
}

// The record of a GEDCOM file that starts "0 XREF ", up to the next record.
std::string record(const std::string& g, const std::string& xref) {
  // The search needs the CR LF before the record, so it cannot find the HEAD record that opens the
  // file. An xref with no record returns "".
  const std::size_t p = g.find("\r\n0 " + xref + " ");
  if (p == std::string::npos) return "";
  // The length runs to the next record start plus two bytes, so the record keeps the CR LF that
  // ends its last line. If there is no later record, the length is npos minus p, which takes the
  // rest of the text.
  return g.substr(p + 2, g.find("\r\n0 ", p + 2) - p);
}

// A python3 that has the module, or "" (the test then fails with the reason).
std::string python_with(const std::string& module, const TempDir& dir) {
  // The first interpreter that imports the module wins. The search uses `python3` on PATH first
  // and the fixed path second.
  for (std::string py : {"python3", "/usr/bin/python3"}) {
    if (run({py, "-c", "import " + module}, dir).status == 0) return py;
  }
  return "";
}

TEST(JsonTest, SavJsonSavJsonGivesTheSameJsonAndTheSameDocument) {
  // Each document goes through JSON and back, then through a document file and back to JSON. Both
  // the values and the final JSON text must match exactly.
  for (const LoadedDocument& doc : {sample_loaded(), family_loaded()}) {
    const std::string first = document_json(doc);
    LoadedDocument back = document_from_json(first);
    EXPECT_EQ(file_value(back), file_value(doc));
    // Through a document file, as `vemmo_doc fromjson` then `json` go.
    LoadedDocument reread = loads_document(dumps_document(back.vemmolist, back.settings()));
    EXPECT_EQ(document_json(reread), first);
  }
  // Floats keep their decimal point, whole numbers have none, the memo's keep is base64.
  const std::string j = document_json(sample_loaded());
  // The sample's box rectangle is written as floats, so the ".0" must appear. The absid pair in
  // `frtoids` is written as integers.
  EXPECT_NE(j.find("\"kukei\": [50.0, 50.0, 130.0, 200.0]"), std::string::npos);
  EXPECT_NE(j.find("\"frtoids\": [1, 2]"), std::string::npos);
  EXPECT_NE(j.find("\"keep\": {\"$bytes\": \""), std::string::npos);
  EXPECT_NE(j.find("\"futuretag\": \"将来の属性\""), std::string::npos);
}

// Every kind a document value has comes back as that kind: JSON has no tuples, byte strings,
// non-finite floats, instances or dictionaries with other keys than texts, so they are tagged.
TEST(JsonTest, EveryKindOfValueComesBack) {
  // Covers three key cases: `text_keys` has plain names, `other_keys` has an integer key that JSON
  // cannot hold as a name, and `dollar_key` has a real key that begins with "$".
  Dict text_keys, other_keys, dollar_key;
  text_keys.set("a", 1);
  other_keys.items.emplace_back(Value(1), Value("one"));
  // If the reader took "$tuple" here for a tag, this dictionary would come back as a tuple and the
  // equality check would fail.
  dollar_key.set("$tuple", 2);  // a plain name that looks like a tag
  Dict inner;
  inner.set("x", 1.0);
  // The byte strings have lengths 3, 0, 2 and 4, so the base64 text takes no padding, is empty,
  // takes one "=", and takes two "=". Both positive and negative infinity are included, and so are
  // instances of two different modules.
  const List every{{Value(), Value(true), Value(false), Value(7), Value(-2), Value(1.5), Value(2.0),
                    Value(HUGE_VAL), Value(-HUGE_VAL), Value("字\n\t\"\\"),
                    Value(Bytes{std::string("\0\xff\x01", 3)}), Value(Bytes{""}),
                    Value(Bytes{"ab"}), Value(Bytes{"abcd"}), Value(List{{1, 2}}),
                    Value(Tuple{{1, Value("t")}}), Value(Tuple{}), Value(text_keys),
                    Value(other_keys), Value(dollar_key), Value(Dict{}),
                    Value(Instance{"__main__", "Inner", inner}),
                    Value(Instance{"other", "Thing", Dict{}})}};
  LoadedDocument d = family_loaded();
  auto& box = static_cast<Vemmo&>(*d.vemmolist[0].obj);
  box.extra.set("every", every);
  // NaN is kept out of the `every` list because NaN never equals itself, so `Value` equality could
  // not check it. It is checked for kind and NaN-ness on its own instead.
  box.extra.set("nan", std::nan(""));
  LoadedDocument back = document_from_json(document_json(d));
  const auto& got = static_cast<Vemmo&>(*back.vemmolist[0].obj).extra;
  ASSERT_NE(got.find("every"), nullptr);
  EXPECT_EQ(*got.find("every"), Value(every));
  ASSERT_NE(got.find("nan"), nullptr);
  ASSERT_TRUE(got.find("nan")->is_float());
  EXPECT_TRUE(std::isnan(got.find("nan")->as_float()));
}

// What python's json module writes by default: every character outside ASCII as \u escapes,
// those beyond the BMP as a surrogate pair.
TEST(JsonTest, PythonsEscapesReadBack) {
  TempDir dir;
  LoadedDocument d = family_loaded();
  static_cast<Vemmo&>(*d.vemmolist[0].obj).name = "𠮷田\n太郎";
  write_all(dir / "ours.json", document_json(d));
  auto r = run({"python3", "-c",
                "import json, sys\n"
                "json.dump(json.load(open(sys.argv[1], encoding='utf-8')), open(sys.argv[2], 'w'))",
                dir / "ours.json", dir / "python.json"},
               dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = read_all(dir / "python.json");
  // Checks that python really wrote escapes, so reading them back tests the surrogate-pair path
  // and not plain UTF-8.
  ASSERT_NE(text.find("\\ud842\\udfb7\\u7530"), std::string::npos);
  LoadedDocument back = document_from_json(text);
  EXPECT_EQ(static_cast<Vemmo&>(*back.vemmolist[0].obj).name, "𠮷田\n太郎");
  EXPECT_EQ(file_value(back), file_value(d));
}

// The style the dates were unified to is kept both ways; a document without one has none.
TEST(JsonTest, TheDateStyleGoesBothWays) {
  TempDir dir;
  LoadedDocument d = family_loaded();
  // With no date style chosen, the member is left out altogether rather than written as null.
  EXPECT_EQ(document_json(d).find("datestyle"), std::string::npos);
  EXPECT_FALSE(document_from_json(document_json(d)).datestyle);
  for (auto style : {wareki::DateStyle{wareki::Calendar::kSeireki, wareki::Numerals::kKanji},
                     wareki::DateStyle{std::nullopt, wareki::Numerals::kDaiji}}) {
    d.datestyle = style;
    const std::string j = document_json(d);
    EXPECT_EQ(document_from_json(j).datestyle, style);
    write_all(dir / "a.json", j);
    // The command-line round trip `fromjson` then `json` must keep the style and give back
    // byte-identical JSON. One of the styles has no calendar (nullopt) and only sets numerals.
    auto r = run({kVemmoDoc, "fromjson", dir / "a.json", dir / "a.sav"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_document(dir / "a.sav").datestyle, style);
    ASSERT_EQ(run({kVemmoDoc, "json", dir / "a.sav", dir / "b.json"}, dir).status, 0);
    EXPECT_EQ(read_all(dir / "b.json"), j);
  }
}

// The kind of diagram goes through JSON when chosen, and is absent when not.
TEST(JsonTest, TheKindOfDiagramGoesThroughJson) {
  LoadedDocument doc = family_loaded();
  // With the diagram kind unchosen, the "diagram" member is absent. The loop then sets each of two
  // kinds and expects `diagram_word` as the written value.
  EXPECT_EQ(document_json(doc).find("\"diagram\""), std::string::npos);
  for (DiagramKind kind : {DiagramKind::kIchiran, DiagramKind::kSetsumei}) {
    doc.diagram = kind;
    const std::string j = document_json(doc);
    EXPECT_NE(j.find(std::string("\"diagram\": \"") + diagram_word(kind) + "\""), std::string::npos);
    EXPECT_EQ(document_from_json(j).diagram, kind);
  }
}

TEST(JsonTest, TheOutputFollowsTheSchemaFile) {
  TempDir dir;
  // Unlike the json and csv tests, jsonschema is not part of a plain python3, so the test looks
  // for an interpreter that has it.
  const std::string py = python_with("jsonschema", dir);
  ASSERT_FALSE(py.empty()) << "python3 with jsonschema is needed (scripts/install-deps.sh --test)";
  write_all(dir / "sample.json", document_json(sample_loaded()));
  write_all(dir / "family.json", [] {
    LoadedDocument d = family_loaded();
    d.datestyle = wareki::DateStyle{wareki::Calendar::kWareki, wareki::Numerals::kArabic};
    return document_json(d);
  }());
  LoadedDocument ichiran = family_loaded();
  ichiran.diagram = DiagramKind::kIchiran;
  write_all(dir / "ichiran.json", document_json(ichiran));
  // The unknown "colour" member must give exactly one schema error, which shows that the schema
  // refuses unknown members rather than passing everything.
  write_all(dir / "bad.json", replaced(document_json(family_loaded()), "\"class\": \"Vemmo\"",
                                       "\"class\": \"Vemmo\", \"colour\": 1"));
  const std::string script =
      "import json, sys, jsonschema\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "for name in sys.argv[2:]:\n"
      "    errors = list(jsonschema.Draft202012Validator(schema).iter_errors(json.load(open(name))))\n"
      "    print(name.rsplit('/', 1)[-1], len(errors))\n";
  auto r = run({py, "-c", script, kSchema, dir / "sample.json", dir / "family.json",
                dir / "ichiran.json", dir / "bad.json"},
               dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The script first checks the schema itself against Draft 2020-12. It then prints each file name
  // with its error count. The three documents written by the program must have 0 errors and the
  // altered one must have 1.
  EXPECT_EQ(r.out, "sample.json 0\nfamily.json 0\nichiran.json 0\nbad.json 1\n");
}

// A JSON file is outside input: it gets every check Open gives a document file.
TEST(JsonTest, RefusedTexts) {
  const std::string good = document_json(family_loaded());
  struct Case {
    const char* what;
    std::string text;
    DocumentError::Kind kind;
  };
  // Malformed JSON, duplicate names, bad surrogates, values past `kJsonMaxValues`, invalid UTF-8
  // and deep nesting are kUnreadable. Well-formed JSON with the wrong format, version, members,
  // classes, ids, ranges or tags is kWrongShape.
  const std::vector<Case> cases = {
      {"not JSON", "{\"format\": ", DocumentError::Kind::kUnreadable},
      {"text after the value", good + "{}", DocumentError::Kind::kUnreadable},
      {"a name given twice", replaced(good, "\"version\": 1", "\"version\": 1, \"version\": 1"),
       DocumentError::Kind::kUnreadable},
      {"a lone surrogate", replaced(good, "\"妻\"", "\"\\ud800\""), DocumentError::Kind::kUnreadable},
      {"a name given twice, once escaped",
       replaced(good, "\"version\": 1", "\"version\": 1, \"vers\\u0069on\": 1"),
       DocumentError::Kind::kUnreadable},
      {"more values than the JSON reader takes",
       replaced(good, "\"skukei\": []", "\"skukei\": [" + [] {
         // Starts with one zero and adds `kJsonMaxValues` more, so this array alone holds one
         // value more than the limit, before the rest of the document is counted.
         std::string zeros = "0";
         for (std::size_t i = 0; i < kJsonMaxValues; ++i) zeros += ",0";
         return zeros;
       }() + "]"),
       DocumentError::Kind::kUnreadable},
      {"not UTF-8", replaced(good, "妻", "\xff"), DocumentError::Kind::kUnreadable},
      {"nested too deeply", std::string(200, '[') + std::string(200, ']'),
       DocumentError::Kind::kUnreadable},
      {"another format", replaced(good, "vemmo_svg document", "something else"),
       DocumentError::Kind::kWrongShape},
      {"a later version", replaced(good, "\"version\": 1", "\"version\": 2"),
       DocumentError::Kind::kWrongShape},
      {"an unknown member", replaced(good, "\"version\": 1", "\"version\": 1, \"x\": 0"),
       DocumentError::Kind::kWrongShape},
      {"an unknown class", replaced(good, "\"class\": \"Vemmo\"", "\"class\": \"os.system\""),
       DocumentError::Kind::kWrongShape},
      {"two objects with one absid",
       replaced(replaced(good, "\"absid\": 2,", "\"absid\": 1,"), "\"absid\": 2,", "\"absid\": 1,"),
       DocumentError::Kind::kWrongShape},
      {"a width beyond the limits", replaced(good, "\"outlinewidth\": 1", "\"outlinewidth\": 100000"),
       DocumentError::Kind::kWrongShape},
      {"a number out of range", replaced(good, "\"absidnow\": 10", "\"absidnow\": 1e999"),
       DocumentError::Kind::kWrongShape},
      {"an unknown tag", replaced(good, "\"skukei\": []", "\"skukei\": {\"$exec\": 1}"),
       DocumentError::Kind::kWrongShape},
      {"bad base64", replaced(good, "\"skukei\": []", "\"skukei\": {\"$bytes\": \"@@@\"}"),
       DocumentError::Kind::kWrongShape},
  };
  // A text that is taken without an exception counts as a failure. A refusal of the wrong kind
  // fails with the reader's detail.
  for (const auto& c : cases) {
    try {
      document_from_json(c.text);
      ADD_FAILURE() << c.what << ": taken";
    } catch (const DocumentError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.detail();
    }
  }
}

// A reference to an object the file does not hold is treated as Open treats it in a document
// file: the same document comes out of both, or both refuse.
TEST(JsonTest, DanglingReferencesAsOpenTreatsThem) {
  // Each change points at an absid not in the family (99, 42, 77, 55) from a box's lines, a box's
  // memos, a line's ends, or a line's hung lines.
  std::vector<std::function<void(std::vector<RegistryEntry>&)>> breaks = {
      [](auto& es) { static_cast<Vemmo&>(*es[0].obj).lineids = {3, 99}; },
      [](auto& es) { static_cast<Vemmo&>(*es[0].obj).memoids = {42}; },
      [](auto& es) { static_cast<Setsuzoku&>(*es[2].obj).frtoids = {1, 77}; },
      [](auto& es) { static_cast<Setsuzoku&>(*es[2].obj).lineids = {6, 8, 55}; },
  };
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    auto entries = family();
    breaks[i](entries);
    DocumentSettings s;
    s.absidnow = 10;
    // `raw` never passes through the document-file reader, so its dangling ids reach
    // `document_json` as they are. The JSON reader alone then decides what to do with them.
    LoadedDocument raw;
    raw.vemmolist = entries;
    raw.absidnow = 10;
    std::string via_file, via_json;
    try {
      via_file = document_json(loads_document(dumps_document(entries, s)));
    } catch (const DocumentError& e) {
      // A refusal becomes text that includes the message, so both paths must refuse with the same
      // words or give the same JSON.
      via_file = std::string("refused ") + e.what();
    }
    try {
      via_json = document_json(document_from_json(document_json(raw)));
    } catch (const DocumentError& e) {
      via_json = std::string("refused ") + e.what();
    }
    EXPECT_EQ(via_json, via_file) << "case " << i;
  }
}

// Each row read back by python3's csv module as a spreadsheet program reads it.
TEST(CsvTest, PersonsAreRowsAsSpreadsheetsReadThem) {
  TempDir dir;
  const std::string csv = persons_csv(family_loaded());
  // The UTF-8 byte order mark opens the file. The python reader strips it through `utf-8-sig`.
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  write_all(dir / "p.csv", csv);
  const std::string script =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
      "    for row in csv.reader(f):\n"
      "        print('|'.join(c.replace('\\n', '\\\\n') for c in row))\n";
  // The script joins each row's cells with "|" and writes a cell's line feeds as a literal \n, so
  // each row prints on one line. The expected text has ten columns. Rows and columns count from 1,
  // so the grid cols 0 and 2 show as columns 1 and 3. 妻 takes 2分の1 and each of the two children
  // 4分の1.
  auto r = run({"python3", "-c", script, dir / "p.csv"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "続柄|氏名|生年月日|死亡年月日|住所|生年月日（西暦）|死亡年月日（西暦）|行|列|法定相続分\n"
            "被相続人|山田 太郎|昭和25年3月4日生|令和5年1月2日死亡|東京都千代田区\\n千代田1-1|"
            "1950-03-04|2023-01-02|1|1|\n"
            "妻|山田　花子|1952/6/7|||1952-06-07||1|3|2分の1\n"
            "長男|山田 一郎\\n（申出人）|S50.1.1|||1975-01-01||2|1|4分の1\n"
            "長女|佐藤, \"桜\"|昭和五十二年二月三日|||1977-02-03||2|3|4分の1\n"
            "孫|山田 次郎|平成元年|||1989||3|1|\n");
  // Rows end in CR LF; a line feed inside a name stays inside its quoted field.
  EXPECT_NE(csv.find("\"山田 一郎\n（申出人）\""), std::string::npos);
  // The 被相続人's row ends with row 1, column 1 and an empty share cell, then CR LF.
  EXPECT_NE(csv.find(",1,1,\r\n"), std::string::npos);
}

// The share column stands only where one 被相続人's heirs are all determined.
TEST(CsvTest, TheShareColumnOnlyForOneDeterminedDecedent) {
  // Returns only the header row, the text up to the first CR LF.
  auto header = [](const std::vector<RegistryEntry>& entries) {
    DocumentSettings s;
    s.absidnow = 10;
    const std::string csv = persons_csv(loads_document(dumps_document(entries, s)));
    return csv.substr(0, csv.find("\r\n"));
  };
  const std::string with = "法定相続分";
  EXPECT_NE(header(family()).find(with), std::string::npos);
  struct Case {
    const char* what;
    std::function<void(std::vector<RegistryEntry>&)> change;
  };
  auto box = [](std::vector<RegistryEntry>& e, Absid a) -> Vemmo& {
    for (auto& x : e)
      if (x.absid == a) return dynamic_cast<Vemmo&>(*x.obj);
    throw std::logic_error("no box");
  };
  // Each change leaves no single 被相続人 whose heirs can be settled. The first removes the 被相続人. The
  // second adds another one with a death date. The third gives a child a death known only to the
  // year 令和5年, which cannot be placed before or after the 被相続人's death in that same year.
  const Case cases[] = {
      {"no 被相続人", [&](auto& e) { box(e, 1).zoku = "父"; }},
      {"two 被相続人", [&](auto& e) { box(e, 2).zoku = "被相続人"; box(e, 2).die = "令和6年1月1日"; }},
      {"a death that cannot be ordered", [&](auto& e) { box(e, 4).die = "令和5年死亡"; }},
  };
  for (const Case& c : cases) {
    auto entries = family();
    c.change(entries);
    EXPECT_EQ(header(entries).find(with), std::string::npos) << c.what;
  }
}

TEST(GedcomTest, TheFileNamesPersonsFamiliesAndChildren) {
  const std::string g = gedcom(family_loaded());
  for (const char* want : {
           "0 HEAD\r\n", "1 CHAR UTF-8\r\n", "2 VERS 5.5.1\r\n",
           // 被相続人 tells no sex; the 妻 beside him does.
           "0 @I1@ INDI\r\n1 NAME /山田/ 太郎\r\n1 SEX M\r\n1 BIRT\r\n2 DATE 4 MAR 1950\r\n"
           "1 DEAT\r\n2 DATE 2 JAN 2023\r\n1 RESI\r\n2 ADDR 東京都千代田区\r\n3 CONT 千代田1-1\r\n",
           "0 @I2@ INDI\r\n1 NAME /山田/ 花子\r\n1 SEX F\r\n",
           "0 @I4@ INDI\r\n1 NAME /山田/ 一郎\r\n1 SEX M\r\n",
           "1 NOTE （申出人）\r\n",
           "0 @I7@ INDI\r\n1 NAME /山田/ 次郎\r\n1 SEX U\r\n1 BIRT\r\n2 DATE 1989\r\n",
           "0 @F3@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I4@\r\n1 CHIL @I5@\r\n",
           "0 @F4P@ FAM\r\n1 HUSB @I4@\r\n1 CHIL @I7@\r\n", "0 TRLR\r\n"})
    EXPECT_NE(g.find(want), std::string::npos) << want;
  // A date that cannot be read stays as a phrase; "@" is doubled.
  auto entries = family();
  // Entry 1 is the mother, box 2. 不詳 cannot be read as a date. "a@b" has no blank, so no surname
  // slashes are written.
  static_cast<Vemmo&>(*entries[1].obj).birth = "不詳";
  static_cast<Vemmo&>(*entries[1].obj).name = "a@b";
  DocumentSettings s;
  s.absidnow = 10;
  const std::string g2 = gedcom(loads_document(dumps_document(entries, s)));
  EXPECT_NE(g2.find("1 NAME a@@b\r\n1 SEX F\r\n1 BIRT\r\n2 DATE (不詳)\r\n"), std::string::npos);
}

// Gramps, a real genealogy program, imports the file: every person, family and child arrives.
TEST(GedcomTest, GrampsImportsEveryPersonFamilyAndChild) {
  TempDir dir;
  // A missing Gramps is a test failure, not a skip.
  if (run({"gramps", "--version"}, dir).status != 0)
    FAIL() << "Gramps is needed (scripts/install-deps.sh --test installs it)";
  write_all(dir / "family.ged", gedcom(family_loaded()));
  // HOME points at an empty directory inside the temporary dir. DISPLAY is unset, `timeout` caps
  // the run at 300 seconds, and -y answers Gramps's questions with yes.
  fs::create_directory(dir / "home");
  // Its command line needs no display: with one it may wait on a window of its own.
  auto r = run({"env", "-u", "DISPLAY", "HOME=" + (dir / "home"), "timeout", "300", "gramps", "-y",
                "-i", dir / "family.ged", "-e", dir / "out.gramps"},
               dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("No errors detected"), std::string::npos) << r.out << r.err;
  // The .gramps output is gzip-compressed XML. The path goes in as $1, so the shell does not
  // reparse it.
  auto x = run({"sh", "-c", "gzip -dc \"$1\"", "sh", dir / "out.gramps"}, dir);
  ASSERT_EQ(x.status, 0);
  // Counts matches that do not overlap, moving past each match by its length.
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = 0; (p = x.out.find(what, p)) != std::string::npos; p += what.size()) ++n;
    return n;
  };
  // There are 5 boxes, 2 families (@F3@ and @F4P@), and 3 children: 4 and 5 of the couple and 7 of
  // box 4 alone.
  EXPECT_EQ(count("<person handle"), 5u);
  EXPECT_EQ(count("<family handle"), 2u);
  EXPECT_EQ(count("<childref "), 3u);
  EXPECT_NE(x.out.find("<surname>山田</surname>"), std::string::npos);
  EXPECT_NE(x.out.find("<dateval val=\"1950-03-04\"/>"), std::string::npos);
  EXPECT_NE(x.out.find("<dateval val=\"1977-02-03\"/>"), std::string::npos);
}

// Each rule of the writer, seen in the record it shapes. Every file also keeps the format's
// limits: no line over 255 characters, and every "@" of a value doubled, no pair cut by CONC.
TEST(GedcomTest, EachRuleShowsInItsRecord) {
  using Entries = std::vector<RegistryEntry>;
  // Repeats are counted in units of the string, so `repeat("郎", 57)` is 171 bytes.
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    const char* what;
    std::function<void(Entries&)> change;
    const char* xref;
    std::vector<std::string> has, lacks;
  };
  // Each case changes the family, picks one record by xref, and lists texts it must hold and must
  // lack. The long-text cases show the cut at 180 bytes of value. The value "/山田/ " plus 57 郎 is 9
  // + 171 = 180. With 179 @ the cut would split a pair, so it comes one byte earlier at 178 @
  // after the "x". With 179 a the cut would leave a blank at its end, so it stays at 178 a. After
  // "(" plus 29 不明 plus 不, which is 178 bytes, the next character would end past 180.
  const Case cases[] = {
      {"as drawn", [](Entries&) {}, "@I1@",
       {"1 NAME /山田/ 太郎\r\n1 SEX M\r\n1 BIRT\r\n2 DATE 4 MAR 1950\r\n",
        "1 RESI\r\n2 ADDR 東京都千代田区\r\n3 CONT 千代田1-1\r\n", "1 NOTE 続柄: 被相続人\r\n",
        "1 FAMS @F3@\r\n"},
       {"FAMC"}},
      {"full-width blank", [](Entries&) {}, "@I2@", {"1 NAME /山田/ 花子\r\n1 SEX F\r\n"}, {}},
      {"second row of the name", [](Entries&) {}, "@I4@",
       {"1 SEX M\r\n", "1 NOTE （申出人）\r\n", "1 FAMC @F3@\r\n1 FAMS @F4P@\r\n"}, {"PEDI"}},
      {"year only", [](Entries&) {}, "@I7@", {"2 DATE 1989\r\n", "1 FAMC @F4P@\r\n"}, {"PEDI"}},
      {"month and year", [](Entries& e) { box_in(e, 7).birth = "昭和25年3月"; }, "@I7@",
       {"2 DATE MAR 1950\r\n"}, {}},
      {"as drawn", [](Entries&) {}, "@F3@",
       {"0 @F3@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I4@\r\n1 CHIL @I5@\r\n"}, {"DIV"}},
      {"a parent alone", [](Entries&) {}, "@F4P@", {"0 @F4P@ FAM\r\n1 HUSB @I4@\r\n1 CHIL @I7@\r\n"}, {}},
      {"a mother alone", [](Entries& e) { box_in(e, 4).zoku = "長女"; }, "@F4P@",
       {"1 WIFE @I4@\r\n1 CHIL @I7@\r\n"}, {"HUSB"}},
      // Marks of the lines.
      {"divorced", [](Entries& e) { line_in(e, 3).rikon = 1; }, "@F3@",
       {"1 CHIL @I5@\r\n1 DIV Y\r\n"}, {}},
      {"adopted from the couple", [](Entries& e) { line_in(e, 8).yoshi = 1; }, "@I5@",
       {"1 FAMC @F3@\r\n2 PEDI adopted\r\n"}, {}},
      {"sibling of the adopted", [](Entries& e) { line_in(e, 8).yoshi = 1; }, "@I4@", {},
       {"PEDI"}},
      {"adopted by a parent alone", [](Entries& e) { line_in(e, 9).yoshi = 1; }, "@I7@",
       {"1 FAMC @F4P@\r\n2 PEDI adopted\r\n"}, {}},
      // Sexes and roles.
      {"the husband tells", [](Entries& e) {
         // With 夫 on box 1, box 2 is the wife whatever her own 続柄 says, so she is F.
         box_in(e, 1).zoku = "夫";
         box_in(e, 2).zoku = "被相続人";
       }, "@I2@", {"1 SEX F\r\n"}, {}},
      {"drawn from the wife, she tells",
       [](Entries& e) { line_in(e, 3).frtoids = {2, 1}; }, "@F3@",
       {"1 HUSB @I1@\r\n1 WIFE @I2@\r\n"}, {}},
      {"drawn from the wife, he tells",
       [](Entries& e) {
         // The line is drawn from the wife, but HUSB and WIFE follow the sexes the 続柄 tell, not
         // the drawing order.
         line_in(e, 3).frtoids = {2, 1};
         box_in(e, 1).zoku = "夫";
         box_in(e, 2).zoku = "被相続人";
       },
       "@F3@", {"1 HUSB @I1@\r\n1 WIFE @I2@\r\n"}, {}},
      {"neither tells: as drawn",
       [](Entries& e) {
         // When neither spouse's 続柄 tells a sex, HUSB is the end the line is drawn from, here box
         // 2.
         line_in(e, 3).frtoids = {2, 1};
         box_in(e, 2).zoku = "相続人";
       },
       "@F3@", {"1 HUSB @I2@\r\n1 WIFE @I1@\r\n"}, {}},
      {"neither tells: no sex",
       [](Entries& e) { box_in(e, 2).zoku = "相続人"; }, "@I1@", {"1 SEX U\r\n"}, {}},
      // A second marriage, to a husband: spouses of both sexes tell nothing.
      {"spouses of both sexes",
       [](Entries& e) {
         // A copy of the marriage line, so it keeps the "fuhu" kind and its marks. It gets its own
         // absid and lineid.
         auto l = std::make_shared<Setsuzoku>(line_in(e, 3));
         l->absid = 10;
         l->lineid = 110;
         l->frtoids = {1, 7};
         // Clearing the copied hung lines keeps the children with the first marriage only.
         l->lineids = {};
         // 後夫 makes box 1 a wife in this marriage, while 妻 made him a husband in the first. With
         // the two answers in conflict, his sex is U.
         box_in(e, 7).zoku = "後夫";
         box_in(e, 1).lineids.push_back(10);
         box_in(e, 7).lineids.push_back(10);
         e.push_back({l, 110, 10});
       },
       "@I1@", {"1 SEX U\r\n", "1 FAMS @F3@\r\n1 FAMS @F10@\r\n"}, {}},
      // A second marriage, to a 孫 who tells nothing: the sex the first wife tells holds there.
      {"a sex told by another marriage",
       [](Entries& e) {
         auto l = std::make_shared<Setsuzoku>(line_in(e, 3));
         l->absid = 10;
         l->lineid = 110;
         // Drawn from the grandchild, whose 孫 tells nothing. Box 1 is still HUSB, from the sex the
         // first marriage gave him.
         l->frtoids = {7, 1};
         l->lineids = {};
         box_in(e, 1).lineids.push_back(10);
         box_in(e, 7).lineids.push_back(10);
         e.push_back({l, 110, 10});
       },
       "@F10@", {"1 HUSB @I1@\r\n1 WIFE @I7@\r\n"}, {}},
      {"relation after の", [](Entries& e) { box_in(e, 7).zoku = "妻の父"; }, "@I7@",
       {"1 SEX M\r\n"}, {}},
      {"brackets say nothing", [](Entries& e) { box_in(e, 7).zoku = "孫（長男の娘）"; }, "@I7@",
       {"1 SEX U\r\n"}, {}},
      // Names and texts.
      {"slash in the name", [](Entries& e) { box_in(e, 1).name = "山/田 太/郎"; }, "@I1@",
       {"1 NAME /山／田/ 太／郎\r\n"}, {}},
      {"slash, no blank", [](Entries& e) { box_in(e, 1).name = "太/郎"; }, "@I1@",
       {"1 NAME 太／郎\r\n"}, {}},
      {"tab as the blank", [](Entries& e) { box_in(e, 1).name = "山田\t太郎"; }, "@I1@",
       {"1 NAME /山田/ 太郎\r\n"}, {}},
      {"long name", [&](Entries& e) { box_in(e, 1).name = "山田 " + repeat("郎", 100); }, "@I1@",
       {"1 NAME /山田/ " + repeat("郎", 57) + "\r\n2 CONC " + repeat("郎", 43) + "\r\n1 SEX"}, {}},
      // The cut falls where a pair would part: one byte earlier.
      {"pairs of @", [&](Entries& e) { box_in(e, 1).name = "x" + repeat("@", 100); }, "@I1@",
       {"1 NAME x" + repeat("@", 178) + "\r\n2 CONC " + repeat("@", 22) + "\r\n"}, {}},
      {"blank at the cut", [&](Entries& e) { box_in(e, 1).addr = repeat("a", 179) + " " + repeat("b", 9); },
       "@I1@", {"2 ADDR " + repeat("a", 178) + "\r\n3 CONC a bbbbbbbbb\r\n"}, {}},
      {"long date phrase", [&](Entries& e) { box_in(e, 1).birth = repeat("不明", 40); }, "@I1@",
       {"1 BIRT\r\n2 DATE (" + repeat("不明", 29) + "不\r\n3 CONC " + repeat("明不", 10) +
        "明)\r\n1 DEAT"},
       {}},
  };
  // The first search finds the @I1@ record of a 被相続人 named 山田 太郎, shown above. The line checks
  // that follow run on the whole file of every case, not only on the chosen record.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.xref);
    // The record must exist, or the has and lacks checks would pass on an empty string.
    const std::string g = gedcom(family_with(c.change));
    const std::string r = record(g, c.xref);
    ASSERT_FALSE(r.empty()) << g;
    for (const auto& h : c.has) EXPECT_NE(r.find(h), std::string::npos) << h << "\n" << r;
    for (const auto& l : c.lacks) EXPECT_EQ(r.find(l), std::string::npos) << l << "\n" << r;
    // Walks the file one CR-LF-ended line at a time. `p` moves past each CR LF.
    for (std::size_t p = 0; p < g.size();) {
      const std::size_t e = g.find("\r\n", p);
      const std::string ln = g.substr(p, e - p);
      EXPECT_LE(ln.size(), 255u) << ln;
      // Past the level and tag: each run of "@" in a value is made of whole pairs.
      std::size_t v = ln.find(' ', ln.find(' ') + 1);
      // Records that open with an xref, and lines whose value is a pointer (FAMS, FAMC, HUSB,
      // WIFE, CHIL, SUBM), hold single "@" by design, so they are left out.
      if (ln.find(" @") == 1 || ln.starts_with("1 FAM") || ln.starts_with("1 HUSB") ||
          ln.starts_with("1 WIFE") || ln.starts_with("1 CHIL") || ln.starts_with("1 SUBM"))
        v = std::string::npos;
      // `v` is where the value starts, at the blank after the tag. Each step counts a run of "@",
      // checks that it is even, and skips the run and the character after it. For a line like "1
      // NAME x@@@@", the run of 4 passes.
      for (std::size_t k = v; k < ln.size();) {
        std::size_t run = 0;
        while (k + run < ln.size() && ln[k + run] == '@') ++run;
        EXPECT_EQ(run % 2, 0u) << ln;
        k += run + 1;
      }
      p = e + 2;
    }
  }
}

// Gramps reads the marks and the long or awkward texts as written: the divorce, the adopted
// child, a name and a date phrase cut by CONC, a "/" and an "@" in names.
TEST(GedcomTest, GrampsReadsTheMarksAndWholeNames) {
  TempDir dir;
  if (run({"gramps", "--version"}, dir).status != 0)
    FAIL() << "Gramps is needed (scripts/install-deps.sh --test installs it)";
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // The given name is 100 郎 and the phrase is 40 不明. Both are long enough to be cut by CONC, and
  // Gramps must join them back whole.
  const std::string long_given = repeat("郎", 100), phrase = repeat("不明", 40);
  write_all(dir / "family.ged", gedcom(family_with([&](std::vector<RegistryEntry>& e) {
              line_in(e, 3).rikon = 1;
              line_in(e, 8).yoshi = 1;
              box_in(e, 1).name = "山田 " + long_given;
              box_in(e, 4).name = "山/田 一郎";
              box_in(e, 7).name = "山田 次@郎";
              box_in(e, 5).birth = phrase;
            })));
  fs::create_directory(dir / "home");
  // Runs like the import test above: no DISPLAY, its own HOME, a 300 second cap, and Gramps's
  // answers set to yes.
  auto r = run({"env", "-u", "DISPLAY", "HOME=" + (dir / "home"), "timeout", "300", "gramps", "-y",
                "-i", dir / "family.ged", "-e", dir / "out.gramps"},
               dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("No errors detected"), std::string::npos) << r.out << r.err;
  auto x = run({"sh", "-c", "gzip -dc \"$1\"", "sh", dir / "out.gramps"}, dir);
  ASSERT_EQ(x.status, 0);
  // Expected here: the divorce mark on F3, the adopted mark on box 5's link to the couple, the
  // whole long given name, "/" changed to the full-width ／ in the surname, a single "@" restored
  // from "@@", and the date phrase kept in its parentheses.
  for (const std::string want : {std::string("<type>Divorce</type>"),
                                 std::string("mrel=\"Adopted\" frel=\"Adopted\""),
                                 "<first>" + long_given + "</first>",
                                 std::string("<surname>山／田</surname>"),
                                 std::string("<first>次@郎</first>"),
                                 "<datestr val=\"(" + phrase + ")\"/>"})
    EXPECT_NE(x.out.find(want), std::string::npos) << want << "\n" << x.out;
}

// A cell that a spreadsheet program would take for a formula is written with an apostrophe
// before it; other cells as they are.
TEST(CsvTest, FormulaCellsAreKeptAsText) {
  TempDir dir;
  // Starting with =, +, -, @, a tab or a carriage return marks a cell as a formula. A full-width ＝
  // does not, and neither does an "=" past the first character.
  const std::string csv = persons_csv(family_with([](std::vector<RegistryEntry>& e) {
    box_in(e, 1).zoku = "=1+2";
    box_in(e, 1).name = "+81 山田";
    box_in(e, 1).birth = "-";
    box_in(e, 1).addr = "@SUM(A1)";
    box_in(e, 2).name = "\t花子";
    box_in(e, 2).addr = "\r東京";
    box_in(e, 4).name = "＝一郎";  // full-width: no formula
    box_in(e, 4).addr = "東京=1";
  }));
  write_all(dir / "p.csv", csv);
  // Rows 1 to 3 after the header are the boxes 1, 2 and 4, and only their first five columns are
  // printed, through repr.
  const std::string script =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
      "    for row in list(csv.reader(f))[1:4]:\n"
      "        print(repr(row[:5]))\n";
  auto r = run({"python3", "-c", script, dir / "p.csv"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the changed cells gain an apostrophe. The 被相続人's unchanged death date stays as it was.
  EXPECT_EQ(r.out,
            "[\"'=1+2\", \"'+81 山田\", \"'-\", '令和5年1月2日死亡', \"'@SUM(A1)\"]\n"
            "['妻', \"'\\t花子\", '1952/6/7', '', \"'\\r東京\"]\n"
            "['長男', '＝一郎', 'S50.1.1', '', '東京=1']\n");
}

// The commands as a user runs them: the round trip through files, and a refused file that
// leaves the target alone.
TEST(ExchangeCommandsTest, RoundTripAndRefusal) {
  TempDir dir;
  // Writes through `write_document`, so the commands start from a real document file, as a user's
  // would be.
  write_document(dir / "a.sav", family(), [] {
    DocumentSettings s;
    s.absidnow = 10;
    return s;
  }());
  // json, then fromjson, then json again must give the same JSON file and a document file equal in
  // value to the first.
  ASSERT_EQ(run({kVemmoDoc, "json", dir / "a.sav", dir / "a.json"}, dir).status, 0);
  ASSERT_EQ(run({kVemmoDoc, "fromjson", dir / "a.json", dir / "b.sav"}, dir).status, 0);
  ASSERT_EQ(run({kVemmoDoc, "json", dir / "b.sav", dir / "b.json"}, dir).status, 0);
  EXPECT_EQ(read_all(dir / "a.json"), read_all(dir / "b.json"));
  EXPECT_EQ(file_value(read_document(dir / "b.sav")), file_value(read_document(dir / "a.sav")));

  // Version 9 is later than the reader takes. `fromjson` must exit with status 1 and print its
  // format message on standard output.
  write_all(dir / "bad.json", replaced(read_all(dir / "a.json"), "\"version\": 1", "\"version\": 9"));
  // `c.sav` already holds "old", so the test can see that a refused import does not touch the
  // target.
  write_all(dir / "c.sav", "old");
  auto r = run({kVemmoDoc, "fromjson", dir / "bad.json", dir / "c.sav"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "保存データ形式が異なります\n");
  EXPECT_EQ(read_all(dir / "c.sav"), "old");

  // The csv and gedcom commands must write exactly what the library functions give for the same
  // document file.
  ASSERT_EQ(run({kVemmoDoc, "csv", dir / "a.sav", dir / "a.csv"}, dir).status, 0);
  EXPECT_EQ(read_all(dir / "a.csv"), persons_csv(read_document(dir / "a.sav")));
  ASSERT_EQ(run({kVemmoDoc, "gedcom", dir / "a.sav", dir / "a.ged"}, dir).status, 0);
  EXPECT_EQ(read_all(dir / "a.ged"), gedcom(read_document(dir / "a.sav")));
}

}  // namespace
}  // namespace vemmo
