// Tests of JSON, CSV and GEDCOM: round trips, refusals, and real readers of each format (python3's
// json, jsonschema and csv modules, Gramps).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/document.h"
#include "files/exchange.h"
#include "files/json.h"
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

const std::string kVemmoDoc = std::string(VEMMO_BINARY_DIR) + "/files/vemmo_doc";
const std::string kSchema = std::string(VEMMO_SOURCE_DIR) + "/files/vemmo_document.schema.json";

LoadedDocument sample_loaded() {
  return loads_document(dumps_document(sample_entries(), sample_settings()));
}

Value file_value(const LoadedDocument& d) { return document_value(d.vemmolist, d.settings()); }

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
  auto box = [](Absid aid, int col, int row, std::string zoku, std::string name,
                std::string birth, std::string die) {
    double x = 50 + 140 * col, y = 50 + 230 * row;
    auto b = sample_box(aid, {x, y, x + 80, y + 150}, 100 + aid);
    b->zoku = std::move(zoku);
    b->name = std::move(name);
    b->birth = std::move(birth);
    b->die = std::move(die);
    return b;
  };
  auto line = [](Absid aid, std::string twoof, Absid a, Absid b) {
    auto l = std::make_shared<Setsuzoku>();
    l->absid = aid;
    l->twoof = std::move(twoof);
    l->frtoids = {a, b};
    l->linecoords = {0, 0, 10, 10};
    l->lineid = 100 + aid;
    return l;
  };
  auto father = box(1, 0, 0, "被相続人", "山田 太郎", "昭和25年3月4日生", "令和5年1月2日死亡");
  father->addr = "東京都千代田区\n千代田1-1";
  auto mother = box(2, 2, 0, "妻", "山田　花子", "1952/6/7", "");
  auto son = box(4, 0, 1, "長男", "山田 一郎\n（申出人）", "S50.1.1", "");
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
  return {{father, 101, 1},   {mother, 102, 2},        {marriage, 103, 3}, {son, 104, 4},
          {daughter, 105, 5}, {hung_son, 106, 6},      {grandchild, 107, 7},
          {hung_daughter, 108, 8}, {direct, 109, 9}};
}

LoadedDocument family_loaded() {
  DocumentSettings s;
  s.absidnow = 10;
  return loads_document(dumps_document(family(), s));
}

// A python3 that has the module, or "" (the test then fails with the reason).
std::string python_with(const std::string& module, const TempDir& dir) {
  for (std::string py : {"python3", "/usr/bin/python3"}) {
    if (run({py, "-c", "import " + module}, dir).status == 0) return py;
  }
  return "";
}

TEST(JsonTest, SavJsonSavJsonGivesTheSameJsonAndTheSameDocument) {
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
  EXPECT_NE(j.find("\"kukei\": [50.0, 50.0, 130.0, 200.0]"), std::string::npos);
  EXPECT_NE(j.find("\"frtoids\": [1, 2]"), std::string::npos);
  EXPECT_NE(j.find("\"keep\": {\"$bytes\": \""), std::string::npos);
  EXPECT_NE(j.find("\"futuretag\": \"将来の属性\""), std::string::npos);
}

// The kind of diagram goes through JSON when chosen, and is absent when not.
TEST(JsonTest, TheKindOfDiagramGoesThroughJson) {
  LoadedDocument doc = family_loaded();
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
  const std::string py = python_with("jsonschema", dir);
  ASSERT_FALSE(py.empty()) << "python3 with jsonschema is needed (scripts/install-deps.sh --test)";
  write_all(dir / "sample.json", document_json(sample_loaded()));
  write_all(dir / "family.json", document_json(family_loaded()));
  LoadedDocument ichiran = family_loaded();
  ichiran.diagram = DiagramKind::kIchiran;
  write_all(dir / "ichiran.json", document_json(ichiran));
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
  const std::vector<Case> cases = {
      {"not JSON", "{\"format\": ", DocumentError::Kind::kUnreadable},
      {"text after the value", good + "{}", DocumentError::Kind::kUnreadable},
      {"a name given twice", replaced(good, "\"version\": 1", "\"version\": 1, \"version\": 1"),
       DocumentError::Kind::kUnreadable},
      {"a lone surrogate", replaced(good, "\"妻\"", "\"\\ud800\""), DocumentError::Kind::kUnreadable},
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
    LoadedDocument raw;
    raw.vemmolist = entries;
    raw.absidnow = 10;
    std::string via_file, via_json;
    try {
      via_file = document_json(loads_document(dumps_document(entries, s)));
    } catch (const DocumentError& e) {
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
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  write_all(dir / "p.csv", csv);
  const std::string script =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
      "    for row in csv.reader(f):\n"
      "        print('|'.join(c.replace('\\n', '\\\\n') for c in row))\n";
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
  EXPECT_NE(csv.find(",1,1,\r\n"), std::string::npos);
}

// The share column stands only where one 被相続人's heirs are all determined.
TEST(CsvTest, TheShareColumnOnlyForOneDeterminedDecedent) {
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
           "0 @I1@ INDI\r\n1 NAME /山田/ 太郎\r\n1 SEX U\r\n1 BIRT\r\n2 DATE 4 MAR 1950\r\n"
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
  if (run({"gramps", "--version"}, dir).status != 0)
    FAIL() << "Gramps is needed (scripts/install-deps.sh --test installs it)";
  write_all(dir / "family.ged", gedcom(family_loaded()));
  fs::create_directory(dir / "home");
  // Its command line needs no display: with one it may wait on a window of its own.
  auto r = run({"env", "-u", "DISPLAY", "HOME=" + (dir / "home"), "timeout", "300", "gramps", "-y",
                "-i", dir / "family.ged", "-e", dir / "out.gramps"},
               dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("No errors detected"), std::string::npos) << r.out << r.err;
  auto x = run({"sh", "-c", "gzip -dc \"$1\"", "sh", dir / "out.gramps"}, dir);
  ASSERT_EQ(x.status, 0);
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = 0; (p = x.out.find(what, p)) != std::string::npos; p += what.size()) ++n;
    return n;
  };
  EXPECT_EQ(count("<person handle"), 5u);
  EXPECT_EQ(count("<family handle"), 2u);
  EXPECT_EQ(count("<childref "), 3u);
  EXPECT_NE(x.out.find("<surname>山田</surname>"), std::string::npos);
  EXPECT_NE(x.out.find("<dateval val=\"1950-03-04\"/>"), std::string::npos);
  EXPECT_NE(x.out.find("<dateval val=\"1977-02-03\"/>"), std::string::npos);
}

// The commands as a user runs them: the round trip through files, and a refused file that
// leaves the target alone.
TEST(ExchangeCommandsTest, RoundTripAndRefusal) {
  TempDir dir;
  write_document(dir / "a.sav", family(), [] {
    DocumentSettings s;
    s.absidnow = 10;
    return s;
  }());
  ASSERT_EQ(run({kVemmoDoc, "json", dir / "a.sav", dir / "a.json"}, dir).status, 0);
  ASSERT_EQ(run({kVemmoDoc, "fromjson", dir / "a.json", dir / "b.sav"}, dir).status, 0);
  ASSERT_EQ(run({kVemmoDoc, "json", dir / "b.sav", dir / "b.json"}, dir).status, 0);
  EXPECT_EQ(read_all(dir / "a.json"), read_all(dir / "b.json"));
  EXPECT_EQ(file_value(read_document(dir / "b.sav")), file_value(read_document(dir / "a.sav")));

  write_all(dir / "bad.json", replaced(read_all(dir / "a.json"), "\"version\": 1", "\"version\": 9"));
  write_all(dir / "c.sav", "old");
  auto r = run({kVemmoDoc, "fromjson", dir / "bad.json", dir / "c.sav"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "保存データ形式が異なります\n");
  EXPECT_EQ(read_all(dir / "c.sav"), "old");

  ASSERT_EQ(run({kVemmoDoc, "csv", dir / "a.sav", dir / "a.csv"}, dir).status, 0);
  EXPECT_EQ(read_all(dir / "a.csv"), persons_csv(read_document(dir / "a.sav")));
  ASSERT_EQ(run({kVemmoDoc, "gedcom", dir / "a.sav", dir / "a.ged"}, dir).status, 0);
  EXPECT_EQ(read_all(dir / "a.ged"), gedcom(read_document(dir / "a.sav")));
}

}  // namespace
}  // namespace vemmo
