// Tests of the document file mapping, the safe save, backups, the settings file and vemmo_doc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "files/backup.h"
#include "files/document.h"
#include "files/file_io.h"
#include "files/pickle_reader.h"
#include "files/pickle_writer.h"
#include "fonts/vemmo_init.h"
#include "tests/files/hostile_cases.h"
#include "tests/files/sample_document.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace vemmo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::sample_entries;
using testing::sample_settings;

// Both paths come from build-time macros: the Python script lives in the source tree and is run
// through python3 by the interop tests, and vemmo_doc is the built tool that the VemmoDoc tests
// start as a child process.
const std::string kInterop = std::string(VEMMO_SOURCE_DIR) + "/tests/files/document_interop.py";
const std::string kVemmoDoc = std::string(VEMMO_BINARY_DIR) + "/files/vemmo_doc";

using testing::read_all;
using testing::run;
using testing::RunResult;
using testing::TempDir;
using testing::write_all;

// Holds the sample document exactly as dumps_document writes it. Several tests compare written or
// rewritten files against these bytes, so any change to key order or encoding in the writer shows
// up there.
std::string sample_bytes() {
  return dumps_document(sample_entries(), sample_settings());
}

// Holds the same document as an unpickled Value tree. Tests edit keys or fields in it and pickle
// the result with pickle_dumps, which builds files that dumps_document itself would never produce.
Value sample_value() {
  return document_value(sample_entries(), sample_settings());
}

// The sample with one top-level key, or one field of one entry's object, set anew.
Value with_key(const char* key, Value v) {
  // Dict::set replaces the named top-level key. The tests also use this helper to add keys the
  // sample lacks, such as "diagram" and "datestyle".
  Value doc = sample_value();
  doc.as_dict().set(key, std::move(v));
  return doc;
}

// Each vemmolist entry is a list whose item 0 is the object's Instance and whose item 2 is the
// absid, matching a RegistryEntry's object, canvas id and absid. This returns the Instance's state
// dict. Nothing is checked, so the entry index must exist: the sample has seven entries.
Dict& fields_of(Value& doc, std::size_t entry) {
  return doc.as_dict()
      .find("vemmolist")
      ->as_list()
      .items[entry]
      .as_list()
      .items[0]
      .as_instance()
      .state;
}

// Only the object's field changes and the entry's own absid in item 2 stays as it was. The "object
// has another absid" case relies on that to make the two disagree.
Value with_field(std::size_t entry, const char* field, Value v) {
  Value doc = sample_value();
  fields_of(doc, entry).set(field, std::move(v));
  return doc;
}

// Entry and object both carry the new absid.
Value with_absid(std::size_t entry, Absid aid) {
  // Writing the absid in both places keeps them equal, so a case built this way tests only the
  // number itself and not a mismatch between entry and object.
  Value doc = with_field(entry, "absid", aid);
  doc.as_dict().find("vemmolist")->as_list().items[entry].as_list().items[2] = Value(aid);
  return doc;
}

// Builds a List of integers for id lists such as lineids, memoids and frtoids, and for dash
// patterns.
List ints(std::initializer_list<std::int64_t> v) {
  List l;
  for (auto i : v) l.items.emplace_back(i);
  return l;
}

// Starts from the default box styles as a list of groups, each a list of items, and replaces one
// item. For example, style_with(5, 1, 999) sets item 1 of group 5, which a later test reads back
// as outlinewidth clamped to 99.
Value style_with(std::size_t group, std::size_t item, Value v) {
  Value r = to_value(box_init_style());
  r.as_list().items[group].as_list().items[item] = std::move(v);
  return r;
}

// Passes only when loading throws a DocumentError of kind kWrongShape carrying the Japanese
// wrong-format message. If nothing is thrown the test records "loaded", and any other exception
// type escapes and fails the test.
void expect_wrong_shape(const Value& doc) {
  try {
    loads_document(pickle_dumps(doc));
    ADD_FAILURE() << "loaded";
  } catch (const DocumentError& e) {
    EXPECT_EQ(e.kind(), DocumentError::Kind::kWrongShape) << e.detail();
    EXPECT_STREQ(e.what(), "保存データ形式が異なります");
  }
}

// ---- The mapping

TEST(DocumentFile, WritesSixKeysInOrderWithFloatCoordinates) {
  // Reads the raw pickle with the document reader policy rather than loads_document, so the test
  // can see the file's layout and not the loaded model.
  Value top = pickle_loads(sample_bytes(), ReaderPolicy::document());
  std::vector<std::string> keys;
  // The dict's items are walked in stored order, so the comparison below checks key order as well
  // as the set of keys.
  for (const auto& [k, v] : top.as_dict().items) keys.push_back(k.as_str());
  EXPECT_EQ(keys, (std::vector<std::string>{"vemmolist", "absidnow", "dispfontname", "xmax", "ymax",
                                            "boxstyles"}));
  // The sheet size is written as an integer, while every kukei coordinate below must be a float.
  EXPECT_EQ(top.as_dict().find("xmax")->kind(), Value::Kind::kInt);
  const auto& first = top.as_dict().find("vemmolist")->as_list().items[0].as_list().items;
  for (const auto& c : first[0].as_instance().state.find("kukei")->as_list().items)
    EXPECT_TRUE(c.is_float());
  // Item 1 of the first entry is its canvas id, 11 in the sample.
  EXPECT_EQ(first[1], Value(11));
  // Entry 6 is the memo that carries a keep. In the file that keep is a byte string holding a
  // nested pickle, and unpickling those bytes must give back the snapshot the sample put there.
  const Value* keep = top.as_dict()
                          .find("vemmolist")
                          ->as_list()
                          .items[6]
                          .as_list()
                          .items[0]
                          .as_instance()
                          .state.find("keep");
  ASSERT_NE(keep, nullptr);
  ASSERT_TRUE(keep->is_bytes());
  EXPECT_EQ(pickle_loads(keep->as_bytes().data, ReaderPolicy::document()),
            dynamic_cast<MemoText&>(*sample_entries()[6].obj).keep.value());
}

TEST(DocumentFile, LoadsWhatItWroteAndWritesTheSameAgain) {
  // The round trip must be byte for byte: the bytes written again from the loaded document are
  // compared with this first output.
  const std::string once = sample_bytes();
  LoadedDocument d = loads_document(once);
  EXPECT_FALSE(d.earlier_version);
  ASSERT_EQ(d.vemmolist.size(), 7u);
  // The sample's seven objects use absids 1 to 7, so absidnow is one past the highest.
  EXPECT_EQ(d.absidnow, 8);
  EXPECT_EQ(d.dispfontname, "IPA明朝");
  EXPECT_EQ(d.xmax, 2800);
  EXPECT_EQ(d.ymax, 2400);
  EXPECT_EQ(d.boxstyles, box_init_style());
  const auto& taro = dynamic_cast<Vemmo&>(*d.vemmolist[0].obj);
  EXPECT_EQ(taro.name, "相続　太郎");
  EXPECT_EQ(taro.tate_name.cols, (std::vector<std::string>{"相\n続", "太\n郎"}));
  // An attribute that no class models is kept in extra, so it is written out again unchanged.
  EXPECT_EQ(*taro.extra.find("futuretag"), Value("将来の属性"));  // no class knows it: kept
  // keep is never read after loading: it stays the bytes of the file.
  const auto& pressed = dynamic_cast<MemoText&>(*d.vemmolist[6].obj);
  ASSERT_TRUE(pressed.keep && pressed.keep->is_bytes());
  EXPECT_EQ(pickle_loads(pressed.keep->as_bytes().data, ReaderPolicy::document()),
            dynamic_cast<MemoText&>(*sample_entries()[6].obj).keep.value());
  // The memo in entry 4 is linked to the box whose absid is 1.
  EXPECT_EQ(dynamic_cast<MemoText&>(*d.vemmolist[4].obj).boxid, 1);
  EXPECT_EQ(dumps_document(d.vemmolist, d.settings()), once);
}

TEST(DocumentFile, EarlierVersionWithoutMemoidsAndBoxid) {
  Value v = sample_value();
  // Removing memoids and boxid from every object's state makes the file look like one written
  // before those fields existed, which is what sets earlier_version.
  for (auto& e : v.as_dict().find("vemmolist")->as_list().items) {
    auto& state = e.as_list().items[0].as_instance().state;
    std::erase_if(state.items, [](const auto& kv) {
      return kv.first.as_str() == "memoids" || kv.first.as_str() == "boxid";
    });
  }
  LoadedDocument d = loads_document(pickle_dumps(v));
  EXPECT_TRUE(d.earlier_version);
  EXPECT_TRUE(dynamic_cast<Vemmo&>(*d.vemmolist[0].obj).memoids.empty());
  EXPECT_FALSE(dynamic_cast<MemoText&>(*d.vemmolist[4].obj).boxid);
  // Written again, the file has both fields: the box without memos, the memo unlinked.
  Value again = document_value(d.vemmolist, d.settings());
  const auto& items = again.as_dict().find("vemmolist")->as_list().items;
  EXPECT_EQ(*items[0].as_list().items[0].as_instance().state.find("memoids"), Value(List{}));
  EXPECT_EQ(*items[4].as_list().items[0].as_instance().state.find("boxid"), Value(Nil{}));
}

TEST(DocumentFile, OptionalKeysMayBeMissing) {
  // Only three keys are given, so dispfontname, ymax and boxstyles are absent, and the loader must
  // leave those optionals empty instead of refusing the file.
  Dict top;
  top.items = {{Value("vemmolist"), Value(List{})},
               {Value("absidnow"), Value(1)},
               {Value("xmax"), Value(3000)}};
  LoadedDocument d = loads_document(pickle_dumps(top));
  EXPECT_FALSE(d.dispfontname);
  EXPECT_FALSE(d.boxstyles);
  EXPECT_FALSE(d.ymax);
  // The sheet size is taken only as a pair.
  EXPECT_EQ(d.settings().xmax, defmax);
  EXPECT_EQ(d.settings().ymax, defmax);
}

// The kind of diagram is written only when chosen, after everything else; a word this reader
// does not know is passed by, as older readers pass the whole key by.
TEST(DocumentFile, TheKindOfDiagramIsWrittenOnlyWhenChosen) {
  DocumentSettings s = sample_settings();
  // With no diagram chosen in the sample settings, the key is not written at all.
  EXPECT_FALSE(pickle_loads(dumps_document(sample_entries(), s), ReaderPolicy::document())
                   .as_dict()
                   .find("diagram"));
  for (auto [kind, word] : {std::pair{DiagramKind::kIchiran, "ichiranzu"},
                            std::pair{DiagramKind::kSetsumei, "setsumeizu"}}) {
    // For each kind, the key is written last and holds the matching word, and loading turns that
    // word back into the same kind.
    s.diagram = kind;
    const std::string bytes = dumps_document(sample_entries(), s);
    const Value top = pickle_loads(bytes, ReaderPolicy::document());
    const auto& items = top.as_dict().items;
    EXPECT_EQ(items.back().first, Value("diagram"));
    EXPECT_EQ(items.back().second, Value(word));
    EXPECT_EQ(loads_document(bytes).diagram, kind);
  }
  // An unknown word, a number and a list each load as "no diagram" and do not refuse the document.
  for (Value bad : {Value("kakeizu"), Value(std::int64_t{1}), Value(List{})})
    EXPECT_FALSE(loads_document(pickle_dumps(with_key("diagram", bad))).diagram);
}

TEST(DocumentFile, TheDateStyleIsAnExtraKeyAfterTheSix) {
  DocumentSettings s = sample_settings();
  // Setting a date style adds a seventh key after the six that are always written.
  s.datestyle = wareki::DateStyle{wareki::Calendar::kWareki, wareki::Numerals::kDaiji};
  const std::string bytes = dumps_document(sample_entries(), s);
  Value top = pickle_loads(bytes, ReaderPolicy::document());
  const auto& items = top.as_dict().items;
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items.back().first, Value("datestyle"));
  EXPECT_EQ(items.back().second,
            Value(Dict{{{Value("calendar"), Value("wareki")}, {Value("numerals"), Value("daiji")}}}));
  LoadedDocument d = loads_document(bytes);
  EXPECT_EQ(d.datestyle, s.datestyle);
  // The document must rewrite to the very same bytes, datestyle included.
  EXPECT_EQ(dumps_document(d.vemmolist, d.settings()), bytes);
  // As typed is a style of its own, apart from having none.
  s.datestyle = wareki::DateStyle{std::nullopt, wareki::Numerals::kKanji};
  EXPECT_EQ(loads_document(dumps_document(sample_entries(), s)).datestyle, s.datestyle);
  // Without one the document has none, and a value this reader cannot take is passed by, as
  // a reader that knows nothing of it passes it by.
  EXPECT_FALSE(loads_document(sample_bytes()).datestyle);
  // Four values the reader cannot take: a list, a bare word, an unknown calendar, and a dict
  // without numerals. Each loads with no datestyle and with all seven entries intact.
  for (Value bad : {Value(List{}), Value("wareki"),
                    Value(Dict{{{Value("calendar"), Value("koki")}, {Value("numerals"), Value("kanji")}}}),
                    Value(Dict{{{Value("calendar"), Value("wareki")}}})}) {
    LoadedDocument d2 = loads_document(pickle_dumps(with_key("datestyle", bad)));
    EXPECT_FALSE(d2.datestyle);
    EXPECT_EQ(d2.vemmolist.size(), 7u);
  }
}

TEST(DocumentFile, MisshapenDocumentsAreOfTheWrongShape) {
  // Builds a MemoText instance with only type, coords and absid, the least a memo is given here,
  // so that many copies stay small.
  auto memo_only = [](Absid aid) {
    return Value(Instance{"__main__", "MemoText",
                          Dict{{{Value("type"), Value("memo")},
                                {Value("coords"), Value(List{{1.0, 2.0}})},
                                {Value("absid"), Value(aid)}}}});
  };
  // Replaces vemmolist with n such memos numbered 1 to n, each entry with canvas id 0. With 10,001
  // of them the object count alone is what gets the file refused.
  auto many = [&](std::size_t n) {
    List l;
    for (std::size_t i = 1; i <= n; ++i)
      l.items.emplace_back(
          List{{memo_only(static_cast<Absid>(i)), Value(0), Value(static_cast<Absid>(i))}});
    return with_key("vemmolist", std::move(l));
  };
  // Each of the 1,000 rows ends in a newline, so adding one more "行" makes 1,001 rows, while
  // dropping the final newline leaves exactly 1,000 rows.
  std::string thousand_rows;
  for (int i = 0; i < 1000; ++i) thousand_rows += "行\n";
  // Copies entry 1, a box, once per requested box, with fresh absids from 100 up, and fills five
  // text fields with the given text. With 24 boxes and texts of 1,000 rows that makes 24 × 5 ×
  // 1,000 = 120,000 rows, and the file is refused even though each text alone is within bounds.
  auto crowded = [](const std::string& text, int boxes) {
    Value doc = sample_value();
    auto& list = doc.as_dict().find("vemmolist")->as_list().items;
    for (int i = 0; i < boxes; ++i) {
      Value entry = list[1];
      const Absid aid = 100 + i;
      entry.as_list().items[2] = Value(aid);
      auto& state = entry.as_list().items[0].as_instance().state;
      state.set("absid", aid);
      // Each copy gets an empty lineids list, so the copies carry no line links of their own.
      state.set("lineids", List{});
      for (const char* f : {"tate_zoku", "tate_birth", "tate_die", "zoku", "name"})
        state.set(f, text);
      list.push_back(std::move(entry));
    }
    return doc;
  };
  // Gives every copied box five fonts of one family with sizes 1 + (5i + k) mod 999. For i from 0
  // to 51 and k from 0 to 4 these run from 1 to 260, all different, so 52 boxes bring at least 257
  // distinct fonts.
  auto font_sizes = [](int boxes) {
    Value doc = sample_value();
    auto& list = doc.as_dict().find("vemmolist")->as_list().items;
    for (int i = 0; i < boxes; ++i) {
      Value entry = list[1];
      const Absid aid = 100 + i;
      entry.as_list().items[2] = Value(aid);
      auto& state = entry.as_list().items[0].as_instance().state;
      state.set("absid", aid);
      state.set("lineids", List{});
      int k = 0;
      for (const char* f : {"zokufont", "namefont", "birthfont", "diefont", "addrfont"})
        state.set(f, Tuple{{Value("IPA明朝"), Value(1 + (5 * i + k++) % 999)}});
      list.push_back(std::move(entry));
    }
    return doc;
  };
  // A std::map orders the cases by name, and SCOPED_TRACE shows the name of any case that loads.
  // Every case must be refused as the wrong shape, not as unreadable.
  const std::map<std::string, Value> cases = {
      {"vemmolist not a list", with_key("vemmolist", Value(3))},
      {"entry of two", with_key("vemmolist", Value(List{{Value(List{{Value(1), Value(2)}})}}))},
      {"entry without object", with_key("vemmolist", Value(List{{Value(List{{"x", 1, 1}})}}))},
      {"absid a text", with_key("absidnow", Value("8"))},
      {"dispfontname a number", with_key("dispfontname", Value(1))},
      {"dispfontname taken as an option", with_key("dispfontname", Value("-size"))},
      {"dispfontname of 100,000 bytes", with_key("dispfontname", Value(std::string(100000, 'F')))},
      {"xmax negative", with_key("xmax", Value(-5))},
      {"xmax beyond 100,000", with_key("xmax", Value(100001))},
      {"ymax of 10^9", with_key("ymax", Value(1e9))},
      {"boxstyles of three groups", with_key("boxstyles", Value(List{{1, 2, 3}}))},
      {"boxstyles with an outline 2^31 - 1 wide",
       with_key("boxstyles", style_with(5, 1, Value(2147483647)))},
      {"boxstyles with a size beyond 32 bits",
       with_key("boxstyles", style_with(0, 0, Value(std::int64_t{1} << 40)))},
      {"boxstyles with text size 0", with_key("boxstyles", style_with(1, 0, Value(0)))},
      {"boxstyles with a diagonal 5000 wide", with_key("boxstyles", style_with(7, 1, Value(5000)))},
      {"kukei of three numbers", with_field(0, "kukei", Value(List{{1.0, 2.0, 3.0}}))},
      {"name a number", with_field(0, "name", Value(5))},
      {"name columns as one text", with_field(0, "tate_name", Value("相\n続"))},
      {"box of type line", with_field(0, "type", Value("line"))},
      {"dash of zero", with_field(5, "dash_ptrn", Value(List{{0}}))},
      {"dash of 65 values",
       with_field(5, "dash_ptrn",
                  Value(ints({4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2,
                              4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2,
                              4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4})))},
      {"one point", with_field(2, "linecoords", Value(List{{1.0, 2.0}}))},
      {"memo without coords", with_field(4, "coords", Value(List{}))},
      {"a coordinate too large", with_field(0, "kukei", Value(List{{1e300, 1.0, 2.0, 3.0}}))},
      {"a coordinate not a number", with_field(4, "coords", Value(List{{std::nan(""), 1.0}}))},
      {"a line 2^31 - 1 wide", with_field(5, "line_width", Value(2147483647))},
      {"an outline -1 wide", with_field(0, "outlinewidth", Value(-1))},
      {"a text size of 0", with_field(0, "size_name", Value(0))},
      {"a memo size of 10,000", with_field(6, "memo_size", Value(10000))},
      {"a bold flag beyond 32 bits", with_field(0, "name_bold", Value(std::int64_t{1} << 40))},
      {"a canvas id of 10^300", with_field(0, "kuid", Value(1e300))},
      {"a font family taken as an option",
       with_field(0, "namefont", Value(Tuple{{Value("-size"), Value(12)}}))},
      {"a font family taken as a pattern",
       with_field(6, "memofont", Value(Tuple{{Value("*"), Value(8)}}))},
      {"a font 2^31 - 1 points high",
       with_field(0, "zokufont", Value(Tuple{{Value("IPA明朝"), Value(2147483647)}}))},
      {"a text of 1,001 rows", with_field(0, "tate_zoku", Value(thousand_rows + "行"))},
      {"an address column of 1,001 words", with_field(0, "tate_addr", Value(List{{Value([] {
                                                        // Builds 1,001 words, each followed by a space, as
                                                        // the single column of an address, which is one word
                                                        // more than a column may hold.
                                                        std::string words;
                                                        for (int i = 0; i < 1001; ++i)
                                                          words += "字 ";
                                                        return words;
                                                      }())}}))},
      {"120,000 rows in 24 boxes", crowded(thousand_rows.substr(0, thousand_rows.size() - 1), 24)},
      {"257 fonts", font_sizes(52)},
      {"10,001 objects", many(10001)},
      {"a box of an unknown line kind", with_field(2, "twoof", Value("kyodai"))},
      {"an absid used twice", with_absid(1, 1)},
      {"an entry whose object has another absid", with_field(0, "absid", Value(9))},
      {"an absid of 0", with_absid(6, 0)},
      {"an absid beyond 2^62", with_absid(6, (std::int64_t{1} << 62) + 1)},
      // The next absid would be past what a file may hold: never saved again.
      {"an absid of 2^62", with_absid(6, std::int64_t{1} << 62)},
      {"a line ending at an object not in the file",
       with_field(2, "frtoids", Value(ints({1, 99})))},
      {"a line with one end", with_field(2, "frtoids", Value(ints({1})))},
      {"a marriage line ending at a memo", with_field(2, "frtoids", Value(ints({1, 5})))},
      {"a child line between two lines", with_field(5, "frtoids", Value(ints({3, 3})))},
  };
  // Each case is pickled afresh from its Value, so a failure in one case cannot affect another.
  for (const auto& [name, doc] : cases) {
    SCOPED_TRACE(name);
    expect_wrong_shape(doc);
  }
}

TEST(DocumentFile, ATextOfAThousandRowsLoads) {
  // Exactly 1,000 rows, the most a single text may hold, so this must load.
  std::string rows = "一";
  for (int i = 1; i < 1000; ++i) rows += "\n一";
  std::string words = "字";
  // The separators alternate: odd i adds an ideographic space, even i adds a space and a newline.
  // That gives 1,000 words over 500 rows.
  for (int i = 1; i < 1000; ++i) words += i % 2 ? "　字" : " \n字";
  Value doc = with_field(0, "tate_zoku", Value(rows));
  fields_of(doc, 0).set("tate_addr", List{{Value(words)}});
  // A memo of 26 words separated by plain spaces must also be accepted.
  fields_of(doc, 4).set("memo", Value("a b c d e f g h i j k l m n o p q r s t u v w x y z"));
  LoadedDocument d = loads_document(pickle_dumps(doc));
  EXPECT_EQ(dynamic_cast<Vemmo&>(*d.vemmolist[0].obj).tate_zoku, rows);
}

TEST(DocumentFile, SizesAndWidthsBeyondTheDialogsAreTakenAsTheLargestTheyOffer) {
  // These values lie beyond what the dialogs offer but are still plausible, so the loader clamps
  // them to 99 instead of refusing the file.
  Value doc = with_field(0, "size_name", Value(500));
  fields_of(doc, 0).set("namefont", Tuple{{Value("IPA明朝"), Value(999)}});
  fields_of(doc, 0).set("outlinewidth", Value(999));
  fields_of(doc, 0).set("diagwidth", Value(100));
  // An outline width of 0 is below no bound and is kept, not raised.
  fields_of(doc, 1).set("outlinewidth", Value(0));  // as thin as the toolkit draws, kept
  fields_of(doc, 1).set("size_zoku", Value(99));
  fields_of(doc, 2).set("line_width", Value(300));
  fields_of(doc, 4).set("memo_size", Value(150));
  fields_of(doc, 4).set("memofont", Tuple{{Value("IPA明朝"), Value(150), Value("bold")}});
  doc.as_dict().set("boxstyles", style_with(5, 1, Value(999)));
  LoadedDocument d = loads_document(pickle_dumps(doc));
  const auto& b = dynamic_cast<Vemmo&>(*d.vemmolist[0].obj);
  EXPECT_EQ(b.size_name, 99);
  // A font tuple's size is clamped too. The third argument to set_font_sub is 0 here and 1 for the
  // memo font below, whose tuple carries "bold".
  EXPECT_EQ(b.namefont, set_font_sub("IPA明朝", 99, 0, 0));
  EXPECT_EQ(b.outlinewidth, 99);
  EXPECT_EQ(b.diagwidth, 99);
  const auto& b2 = dynamic_cast<Vemmo&>(*d.vemmolist[1].obj);
  EXPECT_EQ(b2.outlinewidth, 0);
  EXPECT_EQ(b2.size_zoku, 99);
  EXPECT_EQ(dynamic_cast<Setsuzoku&>(*d.vemmolist[2].obj).line_width, 99);
  const auto& m = dynamic_cast<MemoText&>(*d.vemmolist[4].obj);
  EXPECT_EQ(m.memo_size, 99);
  EXPECT_EQ(m.memofont, set_font_sub("IPA明朝", 99, 1, 0));
  ASSERT_TRUE(d.boxstyles);
  // The box styles' outline width read from group 5, item 1 is clamped in the same way, from 999
  // to 99.
  EXPECT_EQ(d.boxstyles->outlinewidth, 99);
}

TEST(DocumentFile, NumbersThatDoNotReachTheCanvasKeepSixtyFourBits) {
  // A second box numbered beyond 2^31, and an attribute no class knows holding 2^40.
  const Absid big = (std::int64_t{1} << 40) + 3;
  Value doc = with_absid(1, big);
  fields_of(doc, 2).set("frtoids", ints({1, big}));
  fields_of(doc, 0).set("futuretag", Value(std::int64_t{1} << 40));
  const std::string bytes = pickle_dumps(doc);
  EXPECT_NE(bytes.find("\x8a\x06\x00\x00\x00\x00\x00\x01"s), std::string::npos);  // LONG1
  // Loading must keep the full 64-bit value in both the entry and the link.
  LoadedDocument d = loads_document(bytes);
  EXPECT_EQ(d.vemmolist[1].absid, big);
  EXPECT_EQ(d.absidnow, big + 1);  // never handed out again
  Value back = document_value(d.vemmolist, d.settings());
  // The loader raised absidnow to one past the big absid, but the file stored 8. Putting 8 back
  // makes the rewritten pickle identical to the input bytes.
  back.as_dict().set("absidnow", Value(8));
  EXPECT_EQ(pickle_dumps(back), bytes);

  // Beyond 64 bits no value can hold it: the file is read, and its document refused.
  Value marked = with_field(0, "futuretag", Value(std::int64_t{0x7a7a7a7a7a7a}));
  std::string wide = pickle_dumps(marked);
  const std::string long1 = "\x8a\x06zzzzzz";
  ASSERT_NE(wide.find(long1), std::string::npos);
  // The replacement encodes an integer nine bytes wide, more than 64 bits. The pickle reader
  // accepts it, and the document is then refused as the wrong shape.
  wide.replace(wide.find(long1), long1.size(), "\x8a\x09zzzzzzzzz");
  try {
    loads_document(wide);
    ADD_FAILURE() << "loaded";
  } catch (const DocumentError& e) {
    EXPECT_EQ(e.kind(), DocumentError::Kind::kWrongShape) << e.detail();
  }
}

TEST(DocumentFile, AbsidnowIsRaisedAboveEveryAbsid) {
  // The sample's highest absid is 7. Any stored absidnow at or below that is raised to 8, while a
  // larger one such as 50 is kept.
  for (std::int64_t stored : {0, 3, 7}) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(loads_document(pickle_dumps(with_key("absidnow", Value(stored)))).absidnow, 8);
  }
  EXPECT_EQ(loads_document(pickle_dumps(with_key("absidnow", Value(50)))).absidnow, 50);
}

// The largest absid a file may hold still leaves room for the next one: it opens and saves.
TEST(DocumentFile, TheLargestAbsidOpensAndSaves) {
  TempDir dir;
  // With 2^62 − 1 as the highest absid, the next one, 2^62, is still representable. The case list
  // above refuses a file whose absid already is 2^62.
  const Absid largest = (std::int64_t{1} << 62) - 1;
  LoadedDocument d = loads_document(pickle_dumps(with_absid(6, largest)));
  EXPECT_EQ(d.absidnow, largest + 1);
  // The document is saved and read back from disk, not only from memory, so the writer's own check
  // is exercised as well.
  write_document(dir / "a.sav", d.vemmolist, d.settings());
  EXPECT_EQ(read_document(dir / "a.sav").absidnow, largest + 1);
}

// As many boxes as a document may hold, each with every field written and a drag's record:
// what the editor can make it can save and open again.
TEST(DocumentFile, TheLargestDocumentTheLimitsAllowSavesAndOpens) {
  TempDir dir;
  std::vector<RegistryEntry> entries;
  // Boxes are laid out 100 to a row, 140 pixels apart across and 230 down, each 80 × 150. For
  // example, box 150 sits at x = 50 + 140 × 50 = 7,050 and y = 50 + 230 × 1 = 280.
  for (std::size_t i = 0; i < DocumentLimits::max_objects; ++i) {
    const double x = 50 + 140.0 * static_cast<double>(i % 100);
    const double y = 50 + 230.0 * static_cast<double>(i / 100);
    auto b = testing::sample_box(static_cast<Absid>(i + 1), {x, y, x + 80, y + 150},
                                 static_cast<long>(i + 1));
    b->zoku = "長男";
    b->name = "山田\n太郎";
    b->birth = "昭和25年3月4日";
    b->die = "令和5年6月7日";
    b->addr = "東京都千代田区";
    // skuid numbers start at 20,001, so they never collide with the kuid values 1 to max_objects
    // given to the boxes.
    b->skuid = static_cast<long>(i + 20'001);
    // Nonzero drag fields make the writer store every field a box has.
    b->x = b->y = b->evx = b->evy = b->xmov = b->ymov = 1.0;
    entries.push_back({b, static_cast<CanvasId>(i + 1), static_cast<Absid>(i + 1)});
  }
  DocumentSettings s = testing::sample_settings();
  // absidnow is set one past the highest absid handed out, just as the loader would raise it.
  s.absidnow = static_cast<Absid>(entries.size() + 1);
  s.xmax = s.ymax = 23'100;
  write_document(dir / "big.sav", entries, s);
  EXPECT_EQ(read_document(dir / "big.sav").vemmolist.size(), entries.size());
}

TEST(DocumentFile, LinksToObjectsOfTheWrongKindAreDropped) {
  Value doc = sample_value();
  // Links that name an object of the wrong kind, or no object at all, are dropped one by one. The
  // file still loads with all seven entries.
  fields_of(doc, 0).set("lineids", ints({3, 99, 5}));  // 5 is a memo, 99 is nowhere
  fields_of(doc, 0).set("memoids", ints({5, 2}));      // 2 is a box
  fields_of(doc, 2).set("lineids", ints({6, 1}));      // 1 is a box
  fields_of(doc, 4).set("boxid", Value(3));            // 3 is a line
  LoadedDocument d = loads_document(pickle_dumps(doc));
  ASSERT_EQ(d.vemmolist.size(), 7u);
  const auto& taro = dynamic_cast<Vemmo&>(*d.vemmolist[0].obj);
  EXPECT_EQ(taro.lineids, (std::vector<Absid>{3}));
  EXPECT_EQ(taro.memoids, (std::vector<Absid>{5}));
  EXPECT_EQ(dynamic_cast<Setsuzoku&>(*d.vemmolist[2].obj).lineids, (std::vector<Absid>{6}));
  EXPECT_FALSE(dynamic_cast<MemoText&>(*d.vemmolist[4].obj).boxid);
}

// A number that names no object is never taken for the object numbered next above it: the
// sample with a memo (10), a line (12) and a box (14) added above the gaps 9, 11 and 13.
TEST(DocumentFile, LinksToAMissingObjectBelowALargerOneAreDangling) {
  auto entries = sample_entries();
  auto memo = testing::sample_memo(10, {700, 60}, "別", Columns{true, {"別"}});
  auto line = std::make_shared<Setsuzoku>();
  line->absid = 12;
  line->twoof = "fuhu";
  line->frtoids = {2, 4};
  line->linecoords = {410, 125, 470, 125};
  line->lineid = 20;
  auto box = testing::sample_box(14, {610, 50, 690, 200}, 21);
  // The three objects are appended after the sample's seven, giving ten entries at indexes 7 to 9.
  entries.insert(entries.end(), {{memo, 0, 10}, {line, 20, 12}, {box, 21, 14}});
  const Value base = document_value(entries, sample_settings());
  // Each case starts from a copy of base and changes one link of one entry, so only that link
  // differs from a file that loads.
  auto with = [&](std::size_t entry, const char* field, Value v) {
    Value doc = base;
    fields_of(doc, entry).set(field, std::move(v));
    return doc;
  };
  auto taro = [](const LoadedDocument& d) -> const Vemmo& {
    return dynamic_cast<const Vemmo&>(*d.vemmolist[0].obj);
  };
  struct Case {
    const char* name;
    Value doc;
    std::function<void(const LoadedDocument&)> check;  // none: the file is refused
  };
  const Case cases[] = {
      {"a box's lineids", with(0, "lineids", ints({3, 11})),
       [&](const LoadedDocument& d) { EXPECT_EQ(taro(d).lineids, (std::vector<Absid>{3})); }},
      {"a box's memoids", with(0, "memoids", ints({5, 9})),
       [&](const LoadedDocument& d) { EXPECT_EQ(taro(d).memoids, (std::vector<Absid>{5})); }},
      {"a line's lineids", with(2, "lineids", ints({6, 11})),
       [](const LoadedDocument& d) {
         EXPECT_EQ(dynamic_cast<const Setsuzoku&>(*d.vemmolist[2].obj).lineids,
                   (std::vector<Absid>{6}));
       }},
      {"a memo's boxid", with(4, "boxid", Value(13)),
       [](const LoadedDocument& d) {
         EXPECT_FALSE(dynamic_cast<const MemoText&>(*d.vemmolist[4].obj).boxid);
       }},
      {"a line's frtoids", with(2, "frtoids", ints({1, 13})), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without a check must be refused. Any other case must load all ten entries and then
    // pass its own check.
    if (!c.check) {
      expect_wrong_shape(c.doc);
      continue;
    }
    LoadedDocument d = loads_document(pickle_dumps(c.doc));
    ASSERT_EQ(d.vemmolist.size(), 10u);
    c.check(d);
  }
  // The additions alone load as they are: each case differs from it in its one link.
  LoadedDocument d = loads_document(pickle_dumps(base));
  EXPECT_EQ(taro(d).lineids, (std::vector<Absid>{3}));
  EXPECT_EQ(dynamic_cast<const MemoText&>(*d.vemmolist[4].obj).boxid, std::optional<Absid>(1));
}

TEST(DocumentFile, OneKeepForManyMemosStaysItsBytes) {
  // A snapshot whose copies fill the reader's allowance, shared by two hundred memos.
  List wide;
  // Two hundred rows of the same 200-item list of 40-character strings: 1,600,000 characters if
  // fully expanded. The same bytes are then given to 200 memos as their keep.
  for (int i = 0; i < 200; ++i) wide.items.emplace_back(std::string(40, 'k'));
  List square;
  for (int i = 0; i < 200; ++i) square.items.emplace_back(wide);
  const Bytes blob{pickle_dumps(square)};
  Value doc = sample_value();
  auto& list = doc.as_dict().find("vemmolist")->as_list().items;
  for (int i = 0; i < 200; ++i) {
    Value entry = list[6];
    const Absid aid = 100 + i;
    // Each copy of the memo entry gets a fresh absid from 100 up, in both the entry and the
    // object, so the copies are distinct objects.
    entry.as_list().items[2] = Value(aid);
    entry.as_list().items[0].as_instance().state.set("absid", aid);
    entry.as_list().items[0].as_instance().state.set("keep", blob);
    list.push_back(std::move(entry));
  }
  LoadedDocument d = loads_document(pickle_dumps(doc));
  for (const auto& e : d.vemmolist) {
    // Only the added memos are checked. Their keep must still equal the bytes, so the loader has
    // not unpacked the snapshot.
    if (auto* m = dynamic_cast<MemoText*>(e.obj.get()); m && e.absid >= 100) {
      ASSERT_EQ(m->keep, Value(blob));
    }
  }
}
TEST(DocumentFile, HostileInputsAreRefusedWithoutRunningAnything) {
  TempDir dir;
  // The marker is a path that a case would create if loading ran anything. After every case is
  // refused, that path must still not exist.
  const std::string marker = dir / "ran";
  for (const auto& c : testing::hostile_cases(marker)) {
    SCOPED_TRACE(c.name);
    try {
      loads_document(c.bytes);
      ADD_FAILURE() << "loaded";
    } catch (const DocumentError& e) {
      EXPECT_EQ(e.kind(), c.kind) << e.detail();
      // The message depends on the case's kind: unreadable input gets the cannot-load text, and
      // everything else gets the wrong-format text.
      EXPECT_STREQ(e.what(), c.kind == DocumentError::Kind::kUnreadable
                                 ? "保存データがロードできません"
                                 : "保存データ形式が異なります");
    }
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST(DocumentFile, MissingOrUnreadableFileIsUnreadable) {
  TempDir dir;
  // A missing file and a directory both count as unreadable, not as the wrong shape.
  for (const std::string& path : {dir / "none.sav", dir.path().string()}) {
    try {
      read_document(path);
      ADD_FAILURE() << path;
    } catch (const DocumentError& e) {
      EXPECT_EQ(e.kind(), DocumentError::Kind::kUnreadable);
    }
  }
}

// ---- Python's pickle, both ways

TEST(DocumentInterop, OurFileLoadsInPython) {
  TempDir dir;
  write_document(dir / "ours.sav", sample_entries(), sample_settings());
  // The script loads our file with Python's pickle, and its exit status 0 means the check passed.
  RunResult r = run({"python3", kInterop, "check", dir / "ours.sav"}, dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(DocumentInterop, PythonFileLoadsHere) {
  TempDir dir;
  RunResult r = run({"python3", kInterop, "write", dir / "python.sav"}, dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string bytes = read_all(dir / "python.sav");
  // The check on these bytes makes sure the file really came from Python's writer, so loading it
  // tests Python's own encoding of keep.
  EXPECT_NE(bytes.find("c_codecs\nencode\n"), std::string::npos);  // keep as Python writes bytes
  LoadedDocument d = loads_document(bytes);
  // The loaded document, turned back into a Value, must equal the sample exactly.
  EXPECT_EQ(document_value(d.vemmolist, d.settings()), sample_value());
}

// The sample with the marks of lines: a divorce on the marriage line, an adoption on the child's.
std::vector<RegistryEntry> marked_entries() {
  // Setting rikon on the marriage line (entry 2) and yoshi on the child line (entry 5) makes the
  // file carry both attributes.
  auto entries = sample_entries();
  dynamic_cast<Setsuzoku&>(*entries[2].obj).rikon = 1;
  dynamic_cast<Setsuzoku&>(*entries[5].obj).yoshi = 1;
  return entries;
}

TEST(DocumentInterop, MarksOfLinesGoBothWaysAndAreWrittenOnlyWhenSet) {
  TempDir dir;
  write_document(dir / "ours.sav", marked_entries(), sample_settings());
  RunResult r = run({"python3", kInterop, "check", dir / "ours.sav", "marks"}, dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;

  r = run({"python3", kInterop, "write", dir / "python.sav", "marks"}, dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  LoadedDocument d = loads_document(read_all(dir / "python.sav"));
  EXPECT_EQ(document_value(d.vemmolist, d.settings()),
            document_value(marked_entries(), sample_settings()));
  const auto& fuhu = dynamic_cast<const Setsuzoku&>(*d.vemmolist[2].obj);
  const auto& oyako = dynamic_cast<const Setsuzoku&>(*d.vemmolist[5].obj);
  EXPECT_TRUE(fuhu.has_rikon());
  EXPECT_TRUE(oyako.has_yoshi());
  // Loaded marks go into their own members, so nothing is left over in the line's extra.
  EXPECT_TRUE(fuhu.extra.items.empty());

  // A line without marks carries neither attribute, so a file without them keeps its bytes.
  const std::string plain = sample_bytes();
  // The plain sample never mentions either name, so files without marks keep their earlier bytes.
  EXPECT_EQ(plain.find("rikon"), std::string::npos);
  EXPECT_EQ(plain.find("yoshi"), std::string::npos);
}

TEST(DocumentInterop, TheDateStyleIsPassedByInPythonAndReadHere) {
  TempDir dir;
  DocumentSettings s = sample_settings();
  s.datestyle = wareki::DateStyle{wareki::Calendar::kSeireki, wareki::Numerals::kKanji};
  write_document(dir / "ours.sav", sample_entries(), s);
  // The script is told which style to expect. Python is meant to pass by the key it does not know
  // while still loading the document.
  RunResult r =
      run({"python3", kInterop, "check-dates", dir / "ours.sav", "seireki", "kanji"}, dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = run({"python3", kInterop, "write-dates", dir / "python.sav", "typed", "daiji"}, dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  LoadedDocument d = read_document(dir / "python.sav");
  // The Python file chose "typed", which loads as a style without a calendar and with daiji
  // numerals.
  EXPECT_EQ(d.datestyle, (wareki::DateStyle{std::nullopt, wareki::Numerals::kDaiji}));
  // Without its date style, the Python file must match the sample as written here.
  d.datestyle.reset();
  EXPECT_EQ(document_value(d.vemmolist, d.settings()), sample_value());
}

// ---- The safe save

// A file system whose chosen call fails with the chosen errno.
class FailingFileSystem : public FileSystem {
 public:
  // Names the one call that fails. The empty default fails nothing, so the seam then behaves like
  // the real file system.
  std::string fail;
  // The errno value a failing call returns in place of the real call's result.
  int err = EIO;
  int open(const std::string& path, int flags, mode_t mode, int& fd) override {
    // Only opens that create a file fail, so reading existing files still works during the test.
    if (fail == "open" && (flags & O_CREAT)) return err;
    return FileSystem::open(path, flags, mode, fd);
  }
  int write(int fd, const char* data, std::size_t n, std::size_t& written) override {
    if (fail == "write") return err;
    return FileSystem::write(fd, data, n, written);
  }
  int fsync(int fd) override { return fail == "fsync" ? err : FileSystem::fsync(fd); }
  int close(int fd) override {
    // The real close runs first even when failure is reported, so the descriptor is released
    // either way.
    int r = FileSystem::close(fd);
    return fail == "close" ? err : r;
  }
  int rename(const std::string& from, const std::string& to) override {
    return fail == "rename" ? err : FileSystem::rename(from, to);
  }
  int mkdir(const std::string& path, mode_t mode) override {
    // mkdir and access fail only for paths containing deny. The default "/" matches any absolute
    // path, and a test narrows it to one folder.
    if (fail == "mkdir" && path.find(deny) != std::string::npos) return err;
    return FileSystem::mkdir(path, mode);
  }
  int access(const std::string& path, int mode) override {
    // access reports EACCES whatever err is set to.
    if (fail == "access" && path.find(deny) != std::string::npos) return EACCES;
    return FileSystem::access(path, mode);
  }
  std::string deny = "/";
};

TEST(SafeSave, AFailureAtAnyStepLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir / "doc.sav";
  // Each step fails in turn. A failing write reports ENOSPC and every other step reports EIO.
  for (const char* step : {"open", "write", "fsync", "close", "rename"}) {
    SCOPED_TRACE(step);
    write_all(path, "old content");
    FailingFileSystem failing;
    failing.fail = step;
    failing.err = std::string(step) == "write" ? ENOSPC : EIO;
    {
      // The seam lives only inside this block, so the checks below read through the real file
      // system.
      ScopedFileSystem seam(failing);
      EXPECT_THROW(replace_file(path, "new content"), FileError);
    }
    EXPECT_EQ(read_all(path), "old content");
    // The old file must be whole and alone in the folder: a failure at any step may leave no
    // temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // no leftovers
  }
  // The same call with no seam must succeed, showing the failures came from the seam.
  replace_file(path, "new content");
  EXPECT_EQ(read_all(path), "new content");
}

TEST(SafeSave, KeepsPermissionsAndFollowsLinks) {
  TempDir dir;
  const std::string path = dir / "doc.sav";
  write_all(path, "old");
  // The file is made owner read-write only, so a replacement made with default permissions would
  // show here.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(path, dir / "link.sav");
  // The save goes through the link: the link is still a link afterwards and its target holds the
  // new text.
  replace_file(dir / "link.sav", "new");
  EXPECT_TRUE(fs::is_symlink(dir / "link.sav"));
  EXPECT_EQ(read_all(path), "new");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// An external program's output: written under a new name beside the target, then given exactly
// the target's name and permissions; a link there is replaced, never written through; an output
// not committed, or refused, leaves the target as it was and nothing beside it.
TEST(PendingOutputFile, TakesTheTargetsNameOnlyWhenCommitted) {
  TempDir dir;
  const std::string target = dir / "report.v2", other = dir / "other.pdf";
  write_all(target, "old");
  // The target's mode 0640 is what the committed output must end up with.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  write_all(other, "other");
  auto entries = [&] { return std::distance(fs::directory_iterator(dir.path()), {}); };
  {
    PendingOutput out(target, ".pdf");
    // The pending file carries the requested extension, and until commit it is readable and
    // writable by the owner only.
    EXPECT_EQ(out.path().substr(out.path().size() - 4), ".pdf");
    EXPECT_EQ(fs::status(out.path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    write_all(out.path(), "dropped");
  }
  EXPECT_EQ(read_all(target), "old");
  EXPECT_EQ(entries(), 2);
  {
    PendingOutput out(target, ".pdf");
    write_all(out.path(), "new");
    // Commit gives the output the target's name and the target's earlier permissions.
    out.commit();
  }
  EXPECT_EQ(read_all(target), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::remove(target);
  // With the target now a link to other.pdf, commit must replace the link itself and leave
  // other.pdf untouched.
  fs::create_symlink(other, target);
  {
    PendingOutput out(target, ".ps");
    write_all(out.path(), "linked");
    out.commit();
  }
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(read_all(target), "linked");
  EXPECT_EQ(read_all(other), "other");
  fs::remove(target);
  // A directory at the target's name makes commit throw. The directory stays, and the pending file
  // is gone too, so only two entries remain.
  fs::create_directory(target);
  {
    PendingOutput out(target, ".ps");
    EXPECT_THROW(out.commit(), FileError);
  }
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(entries(), 2);
}

TEST(SafeSave, ANameThatFillsTheLimitCanBeSaved) {
  TempDir dir;
  std::string name;
  // Each "相" takes three bytes in UTF-8, so the name is 243 bytes. The second write checks that
  // replacing such a file leaves one entry.
  for (int i = 0; i < 81; ++i) name += "相";  // 243 bytes: a longer temporary name cannot exist
  write_document(dir / name, sample_entries(), sample_settings());
  EXPECT_EQ(read_all(dir / name), sample_bytes());
  write_document(dir / name, sample_entries(), sample_settings());  // and replaced
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

// A document that Open would refuse is never written: the old file stays, and the message names
// the bound.
TEST(SafeSave, ADocumentThatOpenWouldRefuseIsNotWritten) {
  // Every refused save starts its message with this line and follows it with a sentence naming the
  // bound that was passed.
  const std::string refused = "開くことのできないファイルになるため、保存しませんでした。\n";
  // One "行" plus 1,000 more rows makes 1,001 rows, one past the bound.
  std::string rows = "行";
  for (int i = 0; i < 1000; ++i) rows += "\n行";
  struct Case {
    const char* name;
    std::function<void(std::vector<RegistryEntry>&, DocumentSettings&)> change;
    std::string message;
  };
  auto box = [](std::vector<RegistryEntry>& e) -> Vemmo& { return dynamic_cast<Vemmo&>(*e[0].obj); };
  const Case cases[] = {
      {"a name of 1,001 rows",
       [&](auto& e, auto&) { box(e).name = rows; },
       refused + "1つの文字列は1000行まで（縦書きの1列は1000文字まで）です。"},
      {"a vertical column of 1,001 characters",
       [&](auto& e, auto&) { box(e).tate_name.cols = {rows}; },
       refused + "1つの文字列は1000行まで（縦書きの1列は1000文字まで）です。"},
      {"an address of 100,001 bytes",
       [&](auto& e, auto&) { box(e).addr = std::string(100'001, 'a'); },
       refused + "1つの文字列は100000バイト（全角でおよそ33333文字）までです。"},
      {"a dash of 65 values",
       [&](auto& e, auto&) { box(e).dashptn.assign(65, 3); },
       refused + "破線パターンは1〜255の数64個までです。"},
      {"a sheet narrower than one pixel once written whole",
       [&](auto&, auto& s) { s.xmax = 0.25; },
       refused + "文書に読み込めない値があります。"},
  };
  TempDir dir;
  const std::string path = dir / "doc.sav";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto entries = sample_entries();
    auto settings = sample_settings();
    c.change(entries, settings);
    write_all(path, "previous");
    // Both plain saves and backup saves must refuse, and the previous file must stay as it is each
    // time.
    for (bool backup : {false, true}) {
      try {
        write_document(path, entries, settings, backup);
        ADD_FAILURE() << "written";
      } catch (const UnopenableDocument& e) {
        EXPECT_EQ(e.what(), c.message);
      }
    }
    EXPECT_EQ(read_all(path), "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
  }
}

TEST(SafeSave, AFullDeviceFailsAndStaysADevice) {
  // Writing to /dev/full fails, and the device must still be a character device afterwards, not
  // replaced by a regular file.
  EXPECT_THROW(replace_file("/dev/full", sample_bytes()), FileError);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(SafeSave, AFolderThatCannotBeWrittenFails) {
  TempDir dir;
  FailingFileSystem readonly;
  // Every open that creates a file fails with EACCES, as in a folder without write permission.
  readonly.fail = "open";
  readonly.err = EACCES;
  ScopedFileSystem seam(readonly);
  try {
    write_document(dir / "new.sav", sample_entries(), sample_settings());
    ADD_FAILURE() << "written";
  } catch (const FileError& e) {
    // The FileError carries the errno of the failed call, and no file is left at the target name.
    EXPECT_EQ(e.code().value(), EACCES);
  }
  EXPECT_FALSE(fs::exists(dir / "new.sav"));
}

TEST(PathParts, ProposedNames) {
  struct Case {
    std::string path, ext, dir, name;
  };
  const Case cases[] = {
      {"/home/u/図/a.sav", ".svg", "/home/u/図", "a.svg"},
      {"/home/u/a.b.sav", ".sav", "/home/u", "a.b.sav"},
      {"/home/u/noext", ".pdf", "/home/u", "noext.pdf"},
      {"/home/u/.hidden", ".ps", "/home/u", ".hidden.ps"},
      {"a.sav", ".svg", "", "a.svg"},
      {"/a.sav", ".svg", "/", "a.svg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(path_dirname(c.path), c.dir);
    EXPECT_EQ(with_extension(c.path, c.ext), c.name);
  }
}

// ---- Backups

class BackupTest : public ::testing::Test {
 protected:
  TempDir program;
  TempDir user;
  // Backups is built with the program folder. SetUp then injects a fixed clock and the per-user
  // folder, so no test depends on the real time or home directory.
  Backups backups{program.path().string()};
  // All stamps are computed from this fixed time, and tests move it forward by hand.
  std::time_t now = 1700000000;
  std::vector<std::string> written;

  void SetUp() override {
    // Both lambdas capture this, so a change to now or to user takes effect at the next call.
    backups.clock = [this] { return now; };
    backups.user_folder = [this] { return user / "vemmo_svg/vemmo_unsaved"; };
  }
  std::string folder() const { return program / "vemmo_unsaved"; }
  // n backups, an hour apart, the oldest first, ending a day before now.
  void existing(int n) {
    fs::create_directories(folder());
    for (int i = 0; i < n; ++i)
      write_all(folder() + "/" + backup_stamp(now - 86400 - 3600 * (n - i)) + bkfname, "old");
  }
  // The writer records each path it is given, writes "new" there, and reports success.
  Backups::Result save() {
    return backups.backup_save(true, [this](const std::string& p) {
      written.push_back(p);
      write_all(p, "new");
      return true;
    });
  }
  // Only names matching the backup pattern are listed, so other files in the folder do not affect
  // the counts.
  std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (is_backup_name(e.path().filename().string())) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(BackupTest, NamePattern) {
  const std::pair<const char*, bool> cases[] = {
      {"2024.01.31_09-05-07_vemmo_unsaved_", true},
      {"2024.01.31_09-0005-07_vemmo_unsaved_", false},
      {"2024.01.31_09-05-07_vemmo_unsaved_.sav", false},
      {"x2024.01.31_09-05-07_vemmo_unsaved_", false},
      {"2024-01-31_09-05-07_vemmo_unsaved_", false},
      {"2024.01.31_09-05-07_vemmo_unsaved", false},
  };
  // Each case differs from the valid name in one respect: a four-digit minute field, an extension,
  // a leading character, dashes in the date, or a missing final underscore.
  for (const auto& [name, match] : cases) EXPECT_EQ(is_backup_name(name), match) << name;
  EXPECT_EQ(get_bkfptrn(), "^[0-9]{4}(\\.[0-9]{2}){2}_([0-9]{2}-){2}[0-9]{2}_vemmo_unsaved_$");
}

TEST_F(BackupTest, StampIsLocalTime) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 0;
  tm.tm_mday = 31;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  // A tm_isdst of −1 lets mktime decide whether daylight time applies, so the stamp must show the
  // same wall-clock time that was set.
  tm.tm_isdst = -1;
  EXPECT_EQ(backup_stamp(std::mktime(&tm)), "2024.01.31_09-05-07");
}

TEST_F(BackupTest, RotatesToTen) {
  struct Case {
    int before;
    bool over;
  };
  for (const Case c : {Case{0, false}, Case{9, false}, Case{10, true}, Case{12, true}}) {
    SCOPED_TRACE(c.before);
    fs::remove_all(folder());
    existing(c.before);
    // A file that is not a backup must survive every rotation.
    write_all(folder() + "/notes.txt", "kept");
    const auto before = c.before ? names(folder()) : std::vector<std::string>{};
    EXPECT_EQ(save(), Backups::Result::kWritten);
    // bkf_over is set only when ten or more backups were already there.
    EXPECT_EQ(backups.bkf_over, c.over);
    auto after = names(folder());
    // Nine and a new one make ten; from ten on the oldest go until ten remain.
    std::vector<std::string> expect(before.end() - std::min<int>(c.before, 9), before.end());
    expect.push_back(backup_stamp(now) + bkfname);
    EXPECT_EQ(after, expect);
    EXPECT_TRUE(fs::exists(folder() + "/notes.txt"));
  }
}

TEST_F(BackupTest, OnceTenWereThereDeletingByHandStopsTheRotation) {
  existing(10);
  save();
  for (const auto& n : names(folder()))
    if (n != backup_stamp(now) + bkfname) fs::remove(folder() + "/" + n);
  // Moving on ten seconds gives the next backup a new stamp and so a new name.
  now += 10;
  save();
  // The new backup joins the single kept one, and with two in the folder bkf_over is off again.
  EXPECT_EQ(names(folder()).size(), 2u);
  EXPECT_FALSE(backups.bkf_over);
}

TEST_F(BackupTest, TwoInOneSecondShareTheName) {
  existing(10);
  save();
  save();
  // Two saves in the same second are given the same path, so the second replaces the first and the
  // count stays at ten.
  EXPECT_EQ(written[0], written[1]);
  EXPECT_EQ(names(folder()).size(), 10u);
}

TEST_F(BackupTest, ALinkPlantedUnderTheNextNameIsReplacedNotWrittenThrough) {
  TempDir elsewhere;
  const std::string victim = elsewhere / "victim";
  write_all(victim, "precious");
  fs::create_directories(folder());
  const std::string next = folder() + "/" + backup_stamp(now) + bkfname;
  // A link to an outside file sits under the exact name the next backup will take.
  fs::create_symlink(victim, next);
  EXPECT_EQ(backups.backup_save(true,
                                [](const std::string& p) {
                                  write_document(p, sample_entries(), sample_settings(), true);
                                  return true;
                                }),
            Backups::Result::kWritten);
  // The outside file keeps its content, and the name now holds a real file with the document's
  // bytes.
  EXPECT_EQ(read_all(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(next));
  EXPECT_EQ(read_all(next), sample_bytes());
}

TEST_F(BackupTest, BackupsAreTheOwnersAlone) {
  EXPECT_EQ(backups.backup_save(true,
                                [](const std::string& p) {
                                  write_document(p, sample_entries(), sample_settings(), true);
                                  return true;
                                }),
            Backups::Result::kWritten);
  // The backup folder is 0700 and each backup file is 0600.
  EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  const std::string file = folder() + "/" + backup_stamp(now) + bkfname;
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(BackupTest, NothingDrawnMakesNoBackup) {
  // With nothing drawn, the writer is not used and no backup folder is created.
  EXPECT_EQ(backups.backup_save(false, [](const std::string&) { return true; }),
            Backups::Result::kNothing);
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(BackupTest, FolderNameTakenByAFileUsesTheProgramFolder) {
  // A regular file holding the folder's name makes the backups go straight into the program
  // folder.
  write_all(folder(), "a file");
  save();
  EXPECT_EQ(backups.bkfdir, program.path().string());
  EXPECT_EQ(written.at(0), program / (backup_stamp(now) + bkfname));
}

TEST_F(BackupTest, AFolderThatCannotBeMadeOrWrittenFallsBackToTheUser) {
  for (const char* step : {"mkdir", "access"}) {
    SCOPED_TRACE(step);
    FailingFileSystem failing;
    failing.fail = step;
    failing.err = EACCES;
    // Only calls on paths inside the program folder fail, so the user folder can still be made and
    // written.
    failing.deny = program.path().string();
    // For the access step the folder must already exist, so that access, not mkdir, is the call
    // that fails.
    if (std::string(step) == "access") fs::create_directories(folder());
    written.clear();
    ScopedFileSystem seam(failing);
    EXPECT_EQ(save(), Backups::Result::kWritten);
    EXPECT_EQ(backups.bkfdir, user / "vemmo_svg/vemmo_unsaved");
    EXPECT_EQ(written.at(0), user / ("vemmo_svg/vemmo_unsaved/" + backup_stamp(now) + bkfname));
  }
}

TEST_F(BackupTest, NoFolderAtAll) {
  FailingFileSystem failing;
  // With the default deny of "/", every mkdir fails, so no folder can be made and the writer is
  // never called.
  failing.fail = "mkdir";
  ScopedFileSystem seam(failing);
  EXPECT_EQ(save(), Backups::Result::kNoFolder);
  EXPECT_TRUE(written.empty());
}

TEST_F(BackupTest, AFailedWriteDeletesNothing) {
  existing(10);
  auto before = names(folder());
  // A writer that reports failure yields kNotWritten, and none of the ten old backups is deleted.
  EXPECT_EQ(backups.backup_save(true, [](const std::string&) { return false; }),
            Backups::Result::kNotWritten);
  EXPECT_EQ(names(folder()), before);
}

// An installed program (bin/ beside share/applications/ with its desktop entry) keeps its
// backups per user even where it could write beside itself, as root can in /usr/bin.
TEST_F(BackupTest, AnInstalledProgramKeepsItsBackupsPerUser) {
  for (bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "installed" : "a bin folder without the desktop entry");
    TempDir prefix;
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/applications");
    // The desktop entry alone decides whether the bin folder counts as an installed program.
    if (installed) write_all(prefix / "share/applications/vemmo_svg.desktop", "[Desktop Entry]\n");
    backups.program_folder = prefix / "bin";
    written.clear();
    EXPECT_EQ(installed_program(prefix / "bin"), installed);
    EXPECT_EQ(save(), Backups::Result::kWritten);
    const std::string want =
        installed ? user / "vemmo_svg/vemmo_unsaved" : prefix / "bin/vemmo_unsaved";
    EXPECT_EQ(written.at(0), want + "/" + backup_stamp(now) + bkfname);
    // The program-side backup folder is created only when the program is not installed.
    EXPECT_EQ(fs::exists(prefix / "bin/vemmo_unsaved"), !installed);
  }
}

TEST(UserBackupDir, FromTheEnvironment) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::string saved = xdg ? xdg : "";
  // An absolute XDG_DATA_HOME is used as it is.
  setenv("XDG_DATA_HOME", "/data/u", 1);
  EXPECT_EQ(user_backup_dir(), "/data/u/vemmo_svg/vemmo_unsaved");
  // A relative XDG_DATA_HOME is passed by, and the folder is taken under HOME's .local/share.
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(user_backup_dir(), "/home/u/.local/share/vemmo_svg/vemmo_unsaved");
  // XDG_DATA_HOME is put back as it was found, or unset if it was missing, so later tests see the
  // original environment.
  if (xdg) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

// ---- The settings file

const std::string kFont41 =
    std::string("\x80\x02}q\x00X\x0b\x00\x00\x00subfontnameq\x01X\x09\x00\x00\x00", 28) +
    "IPA明朝" + std::string("q\x02s.", 4);

// Collects each reported title and message in order. report() returns a callback that holds this,
// so the Reported must outlive every call given that callback.
struct Reported {
  std::vector<std::pair<std::string, std::string>> messages;
  ErrorReport report() {
    return [this](const std::string& t, const std::string& m) { messages.emplace_back(t, m); };
  }
};

TEST(SettingsFile, TheFontIsFortyOneBytes) {
  TempDir dir;
  Reported r;
  const Vemmodic font = {{"subfontname", "IPA明朝"}};
  // The saved file must be exactly the 41 bytes in kFont41, and loading them must give back the
  // same single entry without any message.
  ASSERT_TRUE(vemmodic_save(font, dir / "vemmo_init.dic", r.report()));
  const std::string bytes = read_all(dir / "vemmo_init.dic");
  EXPECT_EQ(bytes.size(), 41u);
  EXPECT_EQ(bytes, kFont41);
  EXPECT_EQ(vemmodic_load(dir / "vemmo_init.dic", r.report()), font);
  EXPECT_TRUE(r.messages.empty());
}

TEST(SettingsFile, TwoEntriesUseSetitems) {
  const std::string bytes = vemmodic_dumps({{"a", "b"}, {"c", "d"}});
  // The explicit lengths keep the bytes that literal C strings would cut short. testing::le32
  // supplies each text's length field.
  const std::string expect =
      std::string("\x80\x02}q\x00(", 6) + "X" + testing::le32(1) + "aq" + std::string(1, '\x01') +
      "X" + testing::le32(1) + "bq" + std::string(1, '\x02') + "X" + testing::le32(1) + "cq" +
      std::string(1, '\x03') + "X" + testing::le32(1) + "dq" + std::string(1, '\x04') + "u.";
  EXPECT_EQ(bytes, expect);
}

TEST(SettingsFile, ForeignOrDamagedFilesGiveNothingAndAMessage) {
  TempDir dir;
  const std::map<std::string, std::string> cases = {
      {"empty", ""},
      {"a list", pickle_dumps(List{{Value("IPA明朝")}})},
      {"a number", pickle_dumps(Value(3))},
      {"a number as value", pickle_dumps(Dict{{{Value("subfontname"), Value(3)}}})},
      {"cut short", kFont41.substr(0, 30)},
      {"a class", std::string("\x80\x02c__main__\nVemmo\n)\x81.", 21)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    write_all(dir / "vemmo_init.dic", bytes);
    Reported r;
    // Each damaged file loads as empty settings and produces exactly one load-error message, and
    // the file itself is left as it was.
    EXPECT_TRUE(vemmodic_load(dir / "vemmo_init.dic", r.report()).empty());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].first, "ロードエラー");
    EXPECT_EQ(r.messages[0].second, "vemmo_init.dicからロードできません");
    EXPECT_EQ(read_all(dir / "vemmo_init.dic"), bytes);  // untouched until the next save
  }
}

TEST(SettingsFile, AFileFarLargerThanAnySettingsIsNotReadAndNotReported) {
  TempDir dir;
  const std::string big =
      vemmodic_dumps({{"subfontname", "IPAゴシック"}, {"padding", std::string(kMaxSettingsBytes, 'x')}});
  write_all(dir / "vemmo_init.dic", big);
  Reported r;
  EXPECT_TRUE(vemmodic_load(dir / "vemmo_init.dic", r.report()).empty());
  EXPECT_TRUE(r.messages.empty());
  // A real one, however many entries it gathers, stays far below the bound.
  Vemmodic many;
  // Forty entries of ordinary font names still load in full and in order.
  for (int i = 0; i < 40; ++i) many.emplace_back("key" + std::to_string(i), "IPA P明朝 Regular");
  write_all(dir / "vemmo_init.dic", vemmodic_dumps(many));
  EXPECT_EQ(vemmodic_load(dir / "vemmo_init.dic", r.report()), many);
}

TEST(SettingsFile, ALinkAtItsNameIsReplacedNotWrittenThrough) {
  TempDir dir;
  write_all(dir / "victim", "precious");
  // A link stands at the settings name. Saving must put a real file there and leave the link's
  // target unchanged.
  fs::create_symlink(dir / "victim", dir / "vemmo_init.dic");
  Reported r;
  ASSERT_TRUE(vemmodic_save({{"subfontname", "IPA明朝"}}, dir / "vemmo_init.dic", r.report()));
  EXPECT_EQ(read_all(dir / "victim"), "precious");
  EXPECT_FALSE(fs::is_symlink(dir / "vemmo_init.dic"));
  EXPECT_EQ(read_all(dir / "vemmo_init.dic"), kFont41);
}

TEST(SettingsFile, AMissingFileIsNoError) {
  TempDir dir;
  Reported r;
  // A missing file means empty settings with no message, and loading does not create the file.
  EXPECT_TRUE(vemmodic_load(dir / "vemmo_init.dic", r.report()).empty());
  EXPECT_TRUE(r.messages.empty());
  EXPECT_FALSE(fs::exists(dir / "vemmo_init.dic"));
}

// A folder the program cannot write to sends the settings to the per-user folder; the current
// folder's file is still read until the user has a file of their own.
TEST(SettingsFile, AReadOnlyFolderUsesThePerUserFile) {
  TempDir cwd, config;
  const auto old_cwd = fs::current_path();
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = xdg ? xdg : "";
  // The per-user folder is pointed at a temporary folder and the working directory is changed, so
  // the cases never touch the real settings.
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  fs::current_path(cwd.path());
  const std::string own = config / "vemmo_svg/vemmo_init.dic";
  EXPECT_EQ(user_config_dir(), config / "vemmo_svg");

  struct Case {
    const char* name;
    bool read_only, here_file, own_file;
    std::string load, save;
  };
  // A writable folder uses its own file for both load and save. When it is read-only, saves always
  // go to the per-user file, and loads use the per-user file if it exists, otherwise the file in
  // the folder.
  const Case cases[] = {
      {"writable", false, true, true, dicfile, dicfile},
      {"read-only, no file", true, false, false, own, own},
      {"read-only, a file here", true, true, false, dicfile, own},
      {"read-only, both files", true, true, true, own, own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(config / "vemmo_svg");
    fs::remove(cwd / "vemmo_init.dic");
    if (c.here_file) write_all(cwd / "vemmo_init.dic", kFont41);
    if (c.own_file) {
      fs::create_directories(config / "vemmo_svg");
      write_all(own, kFont41);
    }
    SettingsPlace place;
    {
      FailingFileSystem failing;  // even root cannot write to the current folder now
      // An empty fail string fails nothing, so the writable case runs through the real file
      // system.
      failing.fail = c.read_only ? "access" : "";
      failing.deny = ".";
      ScopedFileSystem seam(failing);
      place = settings_place();
    }
    EXPECT_EQ(place.load, c.load);
    EXPECT_EQ(place.save, c.save);
  }
  // The first save makes the per-user folder.
  fs::remove_all(config / "vemmo_svg");
  Reported r;
  // The per-user folder was just removed, so this save must create it before writing the 41 bytes.
  ASSERT_TRUE(vemmodic_save({{"subfontname", "IPA明朝"}}, own, r.report()));
  EXPECT_EQ(read_all(own), kFont41);
  EXPECT_TRUE(r.messages.empty());

  // The working directory and XDG_CONFIG_HOME are restored for the tests that follow.
  fs::current_path(old_cwd);
  if (xdg) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(SettingsFile, AFailedSaveSaysSo) {
  TempDir dir;
  FailingFileSystem readonly;
  readonly.fail = "open";
  readonly.err = EACCES;
  ScopedFileSystem seam(readonly);
  Reported r;
  // Because the file cannot be created, the save returns false and reports one save-error message
  // that names the file.
  EXPECT_FALSE(vemmodic_save({{"subfontname", "IPA明朝"}}, dir / "vemmo_init.dic", r.report()));
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].first, "セーブエラー");
  EXPECT_EQ(r.messages[0].second, "vemmo_init.dicへ書き出しできません");
}

// ---- vemmo_doc

TEST(VemmoDoc, CheckPrintsOneLineOfJson) {
  TempDir dir;
  write_document(dir / "a.sav", sample_entries(), sample_settings());
  RunResult r = run({kVemmoDoc, "check", dir / "a.sav"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // The counts of 3 boxes, 2 lines and 2 memos add up to the sample's seven entries, printed on
  // one JSON line.
  EXPECT_EQ(r.out,
            "{\"ok\":true,\"boxes\":3,\"lines\":2,\"memos\":2,\"absidnow\":8,"
            "\"dispfontname\":\"IPA明朝\",\"xmax\":2800,\"ymax\":2400,\"boxstyles\":true,"
            "\"earlier_version\":false}\n");
}

TEST(VemmoDoc, CheckRefusesWithTheSystemsText) {
  TempDir dir;
  write_all(dir / "cut.sav", sample_bytes().substr(0, 100));
  write_all(dir / "list.sav", pickle_dumps(List{}));
  // A file cut short is unreadable, a pickled list is the wrong shape, and a missing file is
  // unreadable. Each exits with status 1 and the matching text.
  const std::pair<std::string, std::string> cases[] = {
      {"cut.sav", "保存データがロードできません\n"},
      {"list.sav", "保存データ形式が異なります\n"},
      {"none.sav", "保存データがロードできません\n"},
  };
  for (const auto& [file, text] : cases) {
    RunResult r = run({kVemmoDoc, "check", dir / file}, dir);
    EXPECT_EQ(r.status, 1) << file;
    EXPECT_EQ(r.out, text) << file;
  }
  // An unknown command exits with status 2, the status used for usage errors.
  EXPECT_EQ(run({kVemmoDoc, "frobnicate"}, dir).status, 2);
}

TEST(VemmoDoc, DumpShowsTheWholeDocument) {
  TempDir dir;
  write_document(dir / "a.sav", sample_entries(), sample_settings());
  RunResult r = run({kVemmoDoc, "dump", dir / "a.sav"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // Each fragment only has to appear somewhere in the output. The keep is shown decoded under
  // "__bytes__" instead of as raw bytes.
  for (const char* part :
       {"{\"vemmolist\":[[{\"__class__\":\"Vemmo\",\"type\":\"box\",\"absid\":1,"
        "\"kukei\":[50.0,50.0,130.0,200.0],",
        "\"name\":\"相続　太郎\"", "\"tate_zoku\":\"長\\n男\"", "\"futuretag\":\"将来の属性\"",
        "\"namefont\":[\"IPA明朝\",12,\"bold\"]", "\"boxid\":null",
        "\"keep\":{\"__bytes__\":{\"__class__\":\"MemoText\",\"type\":\"memo\",\"coords\":[590.0,"
        "290.0]",
        "],\"absidnow\":8,\"dispfontname\":\"IPA明朝\",\"xmax\":2800,\"ymax\":2400,"
        "\"boxstyles\":[[10,0,0],"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
}

TEST(VemmoDoc, DumpDecodesOnlyTheOuterSnapshot) {
  // A keep holding a stream of 500 nested lists around a byte string holding such a stream,
  // 150 deep: 151 KB that once took the dump 75,000 calls deep.
  const int lists = 500, depth = 150;
  std::string nested;
  for (int k = depth; k >= 1; --k)  // level k wraps level k - 1
    nested += "\x80\x03" + std::string(lists, ']') + "B" +
              testing::le32(static_cast<std::uint32_t>(4 + (2 * lists + 8) * (k - 1)));
  nested += "\x80\x03N.";
  for (int k = 0; k < depth; ++k) nested += std::string(lists, 'a') + ".";
  TempDir dir;
  write_all(dir / "nested.sav", pickle_dumps(with_field(6, "keep", Bytes{nested})));
  RunResult r = run({kVemmoDoc, "dump", dir / "nested.sav"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The outer snapshot is shown as nested lists, while the byte string inside it appears as a
  // string and is not decoded further.
  EXPECT_NE(r.out.find("\"keep\":{\"__bytes__\":[[[["), std::string::npos);
  EXPECT_NE(r.out.find("{\"__bytes__\":\"8003"), std::string::npos);
}

TEST(VemmoDoc, ResaveUpgradesAnEarlierFile) {
  TempDir dir;
  Value v = sample_value();
  auto& state =
      v.as_dict().find("vemmolist")->as_list().items[0].as_list().items[0].as_instance().state;
  // Dropping memoids from the first box makes the file an earlier version.
  std::erase_if(state.items, [](const auto& kv) { return kv.first.as_str() == "memoids"; });
  // boxstyles is the last of the six keys the sample writes, so pop_back removes it.
  v.as_dict().items.pop_back();  // no "boxstyles"
  write_all(dir / "old.sav", pickle_dumps(v));
  write_all(dir / "new.sav", "previous");
  RunResult r = run({kVemmoDoc, "resave", dir / "old.sav", dir / "new.sav"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  LoadedDocument d = read_document(dir / "new.sav");
  EXPECT_FALSE(d.earlier_version);
  // The resaved file is of the current version, with box styles taken from the defaults.
  EXPECT_EQ(d.boxstyles, box_init_style());
  RunResult old_check = run({kVemmoDoc, "check", dir / "old.sav"}, dir);
  EXPECT_NE(old_check.out.find("\"earlier_version\":true"), std::string::npos) << old_check.out;
  // A failed write exits with status 1 and the save-failure text.
  RunResult full = run({kVemmoDoc, "resave", dir / "old.sav", "/dev/full"}, dir);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.out, "データ保存に失敗しました\n");
}

// The reader takes a sheet of 0.25 pixels, which the writer would round to none.
TEST(VemmoDoc, ResaveWritesNoFileThatCheckWouldRefuse) {
  TempDir dir;
  write_all(dir / "thin.sav", pickle_dumps(with_key("xmax", Value(0.25))));
  write_all(dir / "new.sav", "previous");
  // The input loads, but writing it would give a sheet of zero. resave therefore refuses, names
  // the bound, and leaves new.sav as it was.
  RunResult r = run({kVemmoDoc, "resave", dir / "thin.sav", dir / "new.sav"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "開くことのできないファイルになるため、保存しませんでした。\n"
            "文書に読み込めない値があります。\n");
  EXPECT_EQ(read_all(dir / "new.sav"), "previous");
}

TEST(VemmoDoc, DatesWritesEveryBoxInOneStyleAndListsWhatItCannotRead) {
  TempDir dir;
  // Four boxes get dates: a slash form, 30 February, a full-width era form, a word that is not a
  // date, and a year before the Japanese eras. The output lists only the three that cannot be
  // converted.
  Value v = with_field(0, "birth", "1950/3/4 生");
  fields_of(v, 0).set("die", "2020年2月30日");
  fields_of(v, 1).set("birth", "Ｈ１．１．８");
  fields_of(v, 1).set("die", "不詳");
  fields_of(v, 3).set("birth", "1872年12月31日");
  write_all(dir / "in.sav", pickle_dumps(v));
  RunResult r = run({kVemmoDoc, "dates", dir / "in.sav", dir / "out.sav", "--to", "wareki",
                     "--numerals", "daiji"},
                    dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "「相続　太郎」の死亡年月日「2020年2月30日」（存在しない日付です）\n"
            "Box 2の死亡年月日「不詳」（日付として読めません）\n"
            "Box 4の生年月日「1872年12月31日」（和暦では表せません）\n");
  // Python's pickle reads what was written: the texts and their vertical forms.
  RunResult py = run({"python3", kInterop, "dates", dir / "out.sav"}, dir);
  ASSERT_EQ(py.status, 0) << py.err;
  EXPECT_EQ(py.out,
            "1\t昭和弐拾五年参月四日 生\t昭/和/弐/拾/五/年/参/月/四/日/\u3000/生\t2020年2月30日\t\n"
            "2\t平成元年壱月八日\t平/成/元/年/壱/月/八/日\t不詳\t\n"
            "4\t1872年12月31日\t\t\t\n");
  EXPECT_EQ(read_document(dir / "out.sav").datestyle,
            (wareki::DateStyle{wareki::Calendar::kWareki, wareki::Numerals::kDaiji}));

  // Back to 西暦 in arabic numerals, in place.
  r = run({kVemmoDoc, "dates", "--to", "seireki", dir / "out.sav", dir / "out.sav"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  LoadedDocument d = read_document(dir / "out.sav");
  EXPECT_EQ(dynamic_cast<Vemmo&>(*d.vemmolist[0].obj).birth, "1950年3月4日 生");
  // In the vertical form each run of digits is a row of its own, and the blank becomes an
  // ideographic space on its own row.
  EXPECT_EQ(dynamic_cast<Vemmo&>(*d.vemmolist[0].obj).tate_birth, "19\n50\n年\n3\n月\n4\n日\n\u3000\n生");
  EXPECT_EQ(dynamic_cast<Vemmo&>(*d.vemmolist[1].obj).birth, "1989年1月8日");

  // Usage errors and files that cannot be read or written.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kVemmoDoc, "dates", dir / "in.sav", dir / "x.sav"},
        {kVemmoDoc, "dates", dir / "in.sav", dir / "x.sav", "--to", "koki"},
        {kVemmoDoc, "dates", dir / "in.sav", "--to", "wareki"},
        {kVemmoDoc, "dates", dir / "in.sav", dir / "x.sav", "--to", "wareki", "--numerals", "roman"}})
    EXPECT_EQ(run(args, dir).status, 2) << args.back();
  EXPECT_FALSE(fs::exists(dir / "x.sav"));
  // A missing input exits with status 1 and the cannot-load text.
  r = run({kVemmoDoc, "dates", dir / "none.sav", dir / "x.sav", "--to", "wareki"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "保存データがロードできません\n");
  r = run({kVemmoDoc, "dates", dir / "in.sav", "/dev/full", "--to", "wareki"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "データ保存に失敗しました\n");
}

// A date whose vertical form would pass the bounds of one text (every blank is a row of it) is
// left as typed and named; the other boxes are converted.
TEST(VemmoDoc, DatesNamesTheBoxWhoseDateWouldBeTooLong) {
  TempDir dir;
  // With 3,000 blanks the vertical form would run to more than 1,000 rows, one row per blank, so
  // this date is left as typed.
  const std::string wide = "1950/3/4" + std::string(3000, ' ') + "生";
  Value v = with_field(0, "birth", wide);
  fields_of(v, 1).set("birth", "Ｈ１．１．８");
  write_all(dir / "in.sav", pickle_dumps(v));
  RunResult r = run({kVemmoDoc, "dates", dir / "in.sav", dir / "out.sav", "--to", "wareki"}, dir);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "「相続　太郎」の生年月日「" + wide + "」（変換すると1つの文字列の上限を超えます）\n");
  LoadedDocument d = read_document(dir / "out.sav");
  EXPECT_EQ(dynamic_cast<Vemmo&>(*d.vemmolist[0].obj).birth, wide);
  // The other box is still converted, with arabic numerals by default.
  EXPECT_EQ(dynamic_cast<Vemmo&>(*d.vemmolist[1].obj).birth, "平成元年1月8日");
}

// Past a file-size limit the write fails as any other: a message, the target as it was and no
// temporary file left, instead of the program ended by SIGXFSZ.
TEST(VemmoDoc, AFileSizeLimitFailsTheSaveAndLeavesNothingBehind) {
  TempDir dir;
  write_document(dir / "in.sav", testing::sample_entries(), testing::sample_settings());
  write_all(dir / "out.sav", "previous");
  // prlimit caps the size of any file written at 100 bytes, far less than the document, so the
  // write itself must fail.
  RunResult r = run({"prlimit", "--fsize=100", kVemmoDoc, "resave", dir / "in.sav", dir / "out.sav"},
                    dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "データ保存に失敗しました\n");
  EXPECT_EQ(read_all(dir / "out.sav"), "previous");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().stem() != "run") names.push_back(e.path().filename());  // not run()'s own files
  std::sort(names.begin(), names.end());
  // Only the input and the untouched output remain: the failed save left no temporary file.
  EXPECT_EQ(names, (std::vector<std::string>{"in.sav", "out.sav"}));
}

}  // namespace
}  // namespace vemmo
