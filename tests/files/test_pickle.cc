// Tests of the document file codec: exact bytes, both ways with Python's pickle, hostile streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/pickle_reader.h"
#include "files/pickle_writer.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_files.h"

// Tests the pickle codec, pickle_dumps and pickle_loads, in three ways: byte-exact output against
// hand-built streams, round trips with Python's own pickle, and refusal of damaged or hostile
// streams with exact messages and offsets. One table from cases() drives the interop fixture. That
// fixture runs the Python script once per suite, which writes name.p2/.p4/.p5 files into a shared
// temporary directory. Its tests read those files, then write name.cc files and run the script
// again in check mode. Because the hostile-stream rows compare full error texts, a change to the
// reader's wording or offset counting must be matched there.
extern char** environ;

namespace vemmo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The Python script is run in two modes, "write" and "check", each given the shared directory; the
// path comes from the VEMMO_SOURCE_DIR build definition.
const std::string kCases = std::string(VEMMO_SOURCE_DIR) + "/tests/files/pickle_cases.py";

// ---- Helpers

using testing::TempDir;
std::string read_file(const fs::path& p) {
  return testing::read_all(p);
}
void write_file(const fs::path& p, const std::string& data) {
  testing::write_all(p, data);
}

// Runs a program with an argument vector; its output and errors go to `log` together.
int run(const std::vector<std::string>& args, const fs::path& log) {
  // A fresh temporary directory serves as the child's working directory, so nothing it writes
  // lands in the test's current directory.
  TempDir dir("vemmo_run");
  testing::RunResult r = testing::run(args, dir);
  // Standard output is written first and errors after it, so the log shows the two in that order
  // rather than interleaved.
  testing::write_all(log, r.out + r.err);
  return r.status;
}

Value list(std::initializer_list<Value> items) {
  return List{items};
}
Value tuple(std::initializer_list<Value> items) {
  return Tuple{items};
}
Value dict(std::initializer_list<std::pair<Value, Value>> items) {
  return Dict{items};
}
Value bytes(std::string data) {
  return Bytes{std::move(data)};
}
// The module is always "__main__" and the fields keep the order given, which is what the reader
// yields for the document classes in these tests.
Value object(const char* cls, std::initializer_list<std::pair<Value, Value>> fields) {
  return Instance{"__main__", cls, Dict{fields}};
}

// Two lowercase digits per byte, so a failed EXPECT_EQ shows which bytes differ; for example
// "\x80\x02" becomes "8002".
std::string hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string r;
  for (unsigned char c : s) r += {digits[c >> 4], digits[c & 15]};
  return r;
}

// Each cast keeps only the low eight bits, so the bytes come out lowest first; 0x80000000 gives 00
// 00 00 80.
std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

std::string le64(std::uint64_t v) {
  // The low 32 bits come first, keeping the whole value little-endian.
  return le32(static_cast<std::uint32_t>(v)) + le32(static_cast<std::uint32_t>(v >> 32));
}

// Builds a BINUNICODE opcode: 'X', a four-byte little-endian byte count, then the raw bytes; "a"
// gives "X\x01\0\0\0a". The count is of bytes, not characters, so "明" has length 3.
std::string binunicode(const std::string& s) {
  return "X" + le32(static_cast<std::uint32_t>(s.size())) + s;
}

// ---- The shared table of values; tests/files/pickle_cases.py holds the same ones in Python.

struct Case {
  // Also the stem of the files name.p2, name.p4, name.p5 and name.cc, so it must match the Python
  // script's names.
  std::string name;
  Value value;
  bool same_bytes;        // our protocol 2 bytes equal Python's
  bool python_p2 = true;  // Python's protocol 2 stream is one we read
};

// A document as the reader returns it: top-level settings plus "vemmolist", whose entries are
// [instance, id, absid] for the three admitted classes. The last entry is an instance with no
// fields. The memo's "keep" field holds bytes that look like a pickle and must stay opaque data.
Value document() {
  Value box = object("Vemmo", {{"type", "box"},
                               {"absid", 1},
                               {"kukei", list({50.0, 50.0, 130.0, 200.0})},
                               {"skukei", list({})},
                               {"lineids", list({2})},
                               {"memoids", list({3})},
                               {"edit_cancel", false},
                               {"zoku", "長男"},
                               {"name", "相続 太郎"},
                               {"birth", "昭和10年1月1日"},
                               {"die", "令和5年2月3日"},
                               {"addr", "東京都千代田区1-1"},
                               {"tate_zoku", "長\n男"},
                               {"tate_name", list({"相\n続", "太\n郎"})},
                               {"tate_birth", "昭\n和"},
                               {"tate_die", "令\n和"},
                               {"tate_addr", list({"東\n京"})},
                               {"size_zoku", 10},
                               {"zoku_bold", 0},
                               {"zoku_italic", 0},
                               {"size_name", 12},
                               {"name_bold", 1},
                               {"dashptn", list({})},
                               {"outlinewidth", 1},
                               {"zoku_color", "black"},
                               {"name_color", "black"},
                               {"outline_color", "black"},
                               {"bg_color", "#E4E4E4"},
                               {"diagline", 0},
                               {"diagwidth", 1},
                               {"diagptrn", list({4, 2})},
                               {"diagcolor", "black"},
                               {"zokufont", tuple({"IPA明朝", 10})},
                               {"namefont", tuple({"IPA明朝", 12, "bold"})},
                               {"kuid", 17}});
  Value line = object("Setsuzoku", {{"type", "line"},
                                    {"absid", 2},
                                    {"twoof", "oyako"},
                                    {"frtoids", list({1, 4})},
                                    {"lineids", list({})},
                                    {"linecoords", list({90.0, 200.0, 90.0, 240.0, 230.0, 240.0})},
                                    {"drag_flg", false},
                                    {"dash_ptrn", list({})},
                                    {"line_width", 1},
                                    {"line_color", "black"},
                                    {"lineid", 21},
                                    {"movtarget", list({"x", 1})}});
  Value memo = object("MemoText", {{"type", "memo"},
                                   {"coords", list({300.0, 60.0})},
                                   {"empty", false},
                                   {"displayed", true},
                                   {"drag_flg", false},
                                   {"absid", 3},
                                   {"is_tate", true},
                                   {"memo", "メモ"},
                                   {"tatememo", list({"メ\nモ"})},
                                   {"memo_size", 8},
                                   {"memo_bold", 0},
                                   {"memo_italic", 1},
                                   {"memofont", tuple({"IPA明朝", 8, "italic"})},
                                   {"memo_color", "black"},
                                   {"boxid", 1},
                                   {"keep", bytes(std::string("\x80\x02}q\x00.", 6))},
                                   {"x", 301.5},
                                   {"y", 61}});
  // Texts such as "black" and "IPA明朝" recur across objects, so both writers emit them once and
  // refer back through the memo, which the byte comparison checks.
  return dict(
      {{"vemmolist", list({list({box, 17, 1}), list({line, 21, 2}), list({memo, 0, 3}),
                           list({object("Vemmo", {}), 0, 4})})},
       {"absidnow", 5},
       {"dispfontname", "IPA明朝"},
       {"xmax", 2000},
       {"ymax", 2400},
       {"boxstyles", list({list({10, 0, 0}), list({12, 1, 0}),
                           list({list({}), 1, "black", "#E4E4E4"}), list({0, 1, list({}), "black"}),
                           list({"black", "black", "black", "black", "black"})})}});
}

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"settings", dict({{"subfontname", "IPA明朝"}}), true});

  List ints;
  // The values sit on Python's encoding boundaries: 255/256 and 65535/65536 move from BININT1 to
  // BININT2 to BININT, and ±2^31 moves from BININT to LONG1. The larger ones vary LONG1's byte
  // count up to the int64 extremes, and negatives never use the one- or two-byte forms.
  for (std::int64_t i : {std::int64_t{0},
                         std::int64_t{1},
                         std::int64_t{255},
                         std::int64_t{256},
                         std::int64_t{65535},
                         std::int64_t{65536},
                         std::int64_t{-1},
                         std::int64_t{-128},
                         std::int64_t{-129},
                         std::int64_t{-256},
                         std::int64_t{-65536},
                         std::int64_t{2147483647},
                         std::int64_t{-2147483648LL},
                         std::int64_t{2147483648LL},
                         std::int64_t{-2147483649LL},
                         std::int64_t{4294967296LL},
                         std::int64_t{-4294967296LL},
                         (std::int64_t{1} << 40) + 5,
                         -(std::int64_t{1} << 47),
                         std::int64_t{1} << 55,
                         -(std::int64_t{1} << 55),
                         std::numeric_limits<std::int64_t>::max(),
                         std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::min() + 1,
                         std::int64_t{0x7fffffffffff00ffLL}})
    ints.items.push_back(i);
  c.push_back({"ints", ints, true});

  const double inf = std::numeric_limits<double>::infinity();
  // Signed zero, the smallest subnormal, both infinities and 1e300 test that the eight-byte
  // BINFLOAT travels unchanged; 12.0 must stay a float and not become an integer.
  c.push_back({"floats",
               list({0.0, -0.0, 1.5, -2.25, 1e300, 5e-324, inf, -inf, 3.141592653589793, 12.0}),
               true});
  c.push_back({"atoms", list({Nil{}, true, false, list({Nil{}, true})}), true});
  // Empty, multibyte, four-byte and 300-byte texts. The repeats of "black", "IPA明朝" and "日本語の名前"
  // check that equal texts are written once and fetched from the memo afterwards.
  c.push_back({"texts",
               list({"", "a", "black", "日本語の名前", "改行\nあり", "😀", std::string(300, 'x'),
                     "black", "IPA明朝", "日本語の名前", "é"}),
               true});

  std::string all_bytes;
  for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
  const std::string four("\x00\x01\xff\x80", 4);
  // Python's protocol 2 writes non-empty bytes as a call to _codecs.encode with latin1, which the
  // reader admits only in that form. The text "ab" beside bytes "ab" must load as a different kind
  // of value.
  c.push_back(
      {"bytes", list({bytes(four), bytes(all_bytes), bytes(four), bytes("ab"), "ab"}), true});
  // Python writes b"" as __builtin__.bytes(), which the reader does not admit.
  c.push_back({"bytes_edge", list({bytes(""), bytes("z"), bytes("")}), false, false});

  // Sizes 0 to 4 cover EMPTY_TUPLE, TUPLE1, TUPLE2, TUPLE3 and the MARK-and-TUPLE form used from
  // four items up.
  c.push_back({"tuples",
               list({tuple({}), tuple({1}), tuple({1, "a"}), tuple({1, 2, 3}), tuple({1, 2, 3, 4}),
                     tuple({"IPA明朝", 10, "bold", "italic"}), tuple({list({1}), dict({{"a", 2}})}),
                     tuple({tuple({})})}),
               true});
  // The keys include an int, a tuple, None and a float, all hashable; lists as keys are refused by
  // the reader.
  c.push_back({"containers",
               dict({{"empty_list", list({})},
                     {"empty_dict", dict({})},
                     {"one", list({1})},
                     {"one_dict", dict({{"k", "v"}})},
                     {"nested", dict({{"a", list({list({1, 2}), list({3, list({4, list({5})})})})},
                                      {"b", dict({{"c", dict({{"d", list({})}})}})}})},
                     {7, "int key"},
                     {tuple({1, 2}), "tuple key"},
                     {Nil{}, "none key"},
                     {2.5, "float key"}}),
               true});

  // Python's pickler emits APPENDS and SETITEMS in batches of 1000, so 999, 1000 and 1001 test the
  // edge and 2500 needs three batches. l2500 repeats each text (i % 1300), so later occurrences
  // come from the memo.
  List l999, l1000, l1001, l2500;
  Dict d1000, d1001, d2000;
  for (int i = 0; i < 999; ++i) l999.items.push_back(i);
  for (int i = 0; i < 1000; ++i) l1000.items.push_back(i);
  for (int i = 0; i < 1001; ++i) l1001.items.push_back(i);
  for (int i = 0; i < 2500; ++i) l2500.items.push_back(std::to_string(i % 1300));
  for (int i = 0; i < 1000; ++i) d1000.items.emplace_back(std::to_string(i), i);
  for (int i = 0; i < 1001; ++i) d1001.items.emplace_back("k" + std::to_string(i), i);
  for (int i = 0; i < 2000; ++i) d2000.items.emplace_back(i, Nil{});
  c.push_back({"batches",
               dict({{"l999", l999},
                     {"l1000", l1000},
                     {"l1001", l1001},
                     {"l2500", l2500},
                     {"d1000", d1000},
                     {"d1001", d1001},
                     {"d2000", d2000}}),
               true});

  c.push_back({"document", document(), true});

  // Python writes these shared objects once; they come back as copies.
  const Value numbers = list({1, 2});
  const Value text = "a shared text longer than fifteen bytes";
  const Value holder = dict({{"x", numbers}});
  const Value box = object("Vemmo", {{"dashptn", numbers}, {"absid", 1}});
  c.push_back({"shared",
               dict({{"first", list({list({numbers})})},
                     {"boxes", list({box})},
                     {"a", numbers},
                     {"b", numbers},
                     {"c", list({numbers, holder, holder})},
                     {"t", list({text, text})},
                     {"again", box}}),
               false});
  return c;
}

// ---- Exact bytes

TEST(PickleDumps, SettingsFileIsTheFortyOneBytes) {
  // Here PROTO 2 is followed by EMPTY_DICT and BINPUT 0, then key and value, each BINPUT, then
  // SETITEM and STOP. A single entry uses SETITEM without a MARK.
  const std::string expected(
      "\x80\x02}q\x00X\x0b\x00\x00\x00subfontnameq\x01X\x09\x00\x00\x00"
      "IPA\xe6\x98\x8e\xe6\x9c\x9dq\x02s.",
      41);
  const Value settings = dict({{"subfontname", "IPA明朝"}});
  EXPECT_EQ(hex(pickle_dumps(settings)), hex(expected));
  // The plain policy is enough here, since the stream holds no class and no bytes.
  EXPECT_EQ(pickle_loads(expected, ReaderPolicy::plain()), settings);
}

TEST(PickleDumps, TwoEntriesUseMarkAndSetitems) {
  // With two entries the writer switches to MARK and SETITEMS ('u'), and the second "b" is BINGET
  // 2 ('h\x02') of the first rather than written again.
  const std::string expected = "\x80\x02}q\x00("s + binunicode("a") + "q\x01" + binunicode("b") +
                               "q\x02" + binunicode("c") + "q\x03h\x02u.";
  EXPECT_EQ(hex(pickle_dumps(dict({{"a", "b"}, {"c", "b"}}))), hex(expected));
}

TEST(PickleDumps, RefusesWhatItCannotWrite) {
  List deep = List{{1}};
  // Starting from a one-level list and wrapping kPickleMaxDepth times gives kPickleMaxDepth + 1
  // levels, one more than the writer accepts.
  for (std::size_t i = 1; i < kPickleMaxDepth + 1; ++i) deep = List{{Value(std::move(deep))}};
  const struct {
    const char* name;
    Value value;
    std::string message;
  } rows[] = {
      {"text not UTF-8", list({std::string("\xc3\x28")}), "text is not valid UTF-8"},
      {"newline in a class name", Instance{"__main__", "Vem\nmo", {}},
       "class or module name not writable: \"Vem\nmo\""},
      {"empty module name", Instance{"", "Vemmo", {}}, "class or module name not writable: \"\""},
      {"nesting 1001 deep", Value(std::move(deep)), "value nested deeper than 1000"},
  };
  // Each row must throw std::invalid_argument with the exact text; any other exception type leaves
  // the test with an error.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      pickle_dumps(row.value);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), row.message);
    }
  }
}

// ---- Both ways with Python

class PickleInterop : public ::testing::Test {
 protected:
  // The Python script runs once for the whole suite and fills the directory with every case in
  // protocols 2, 4 and 5; if it fails, its log is printed and no test in the suite runs.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    ASSERT_EQ(run({"python3", kCases, "write", dir_->path().string()}, dir_->path() / "write.log"),
              0)
        << read_file(dir_->path() / "write.log");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path file(const std::string& name, const char* ext) {
    return dir_->path() / (name + ext);
  }
  // Shared by every test in the suite; it is created in SetUpTestSuite and deleted in
  // TearDownTestSuite, so tests may use it without a null check.
  static TempDir* dir_;
};

TempDir* PickleInterop::dir_ = nullptr;

TEST_F(PickleInterop, OurBytesEqualPythonsProtocol2) {
  for (const Case& c : cases()) {
    if (!c.same_bytes) continue;
    SCOPED_TRACE(c.name);
    // The stored hex of Python's .p2 file is the reference, so a difference shows as a readable
    // run of hex digits.
    EXPECT_EQ(hex(pickle_dumps(c.value)), hex(read_file(file(c.name, ".p2"))));
  }
}

TEST_F(PickleInterop, PythonStreamsLoadAsTheValue) {
  for (const Case& c : cases()) {
    for (const char* ext : {".p2", ".p4", ".p5"}) {
      // bytes_edge has no usable protocol 2 file, since Python writes b"" there in a form the
      // reader refuses; its .p4 and .p5 files are still loaded.
      if (!c.python_p2 && std::string(ext) == ".p2") continue;
      SCOPED_TRACE(c.name + ext);
      EXPECT_EQ(pickle_loads(read_file(file(c.name, ext)), ReaderPolicy::document()), c.value);
    }
  }
}

TEST_F(PickleInterop, OurStreamsLoadInPython) {
  for (const Case& c : cases()) write_file(file(c.name, ".cc"), pickle_dumps(c.value));
  const fs::path log = dir_->path() / "check.log";
  // Exit status 0 alone is not accepted: the log must be exactly the success line, so stray output
  // from the script also fails the test.
  EXPECT_EQ(run({"python3", kCases, "check", dir_->path().string()}, log), 0) << read_file(log);
  EXPECT_EQ(read_file(log), "all cases match\n");
}

TEST_F(PickleInterop, EveryTruncationIsRefused) {
  // Both our protocol 2 stream and Python's protocol 4 stream, with its FRAME, are cut at every
  // length from 0 to size - 1.
  for (const std::string& stream : {pickle_dumps(document()), read_file(file("document", ".p4"))}) {
    ASSERT_GT(stream.size(), 100u);
    for (std::size_t n = 0; n < stream.size(); ++n) {
      try {
        pickle_loads(std::string_view(stream).substr(0, n), ReaderPolicy::document());
        ADD_FAILURE() << "prefix of " << n << " bytes loaded";
      } catch (const PickleError& e) {
        // rfind with position 0 is a prefix test: the message must begin with the early-end text,
        // whatever offset follows.
        EXPECT_EQ(std::string(e.what()).rfind("stream ends early at offset ", 0), 0u) << e.what();
      }
    }
  }
}

// The payload really runs in Python; our reader refuses it and runs nothing.
TEST_F(PickleInterop, ReduceOfOsSystemNeverRuns) {
  const fs::path marker = dir_->path() / "system_ran";
  // GLOBAL os.system, then the command text, TUPLE1 and REDUCE; the reader must stop at the
  // GLOBAL, offset 2, before anything could be called.
  const std::string stream =
      "\x80\x02"
      "cos\nsystem\nq\x00"s +
      binunicode("touch " + marker.string()) + "q\x01\x85q\x02Rq\x03.";
  const fs::path payload = dir_->path() / "payload.pkl";
  write_file(payload, stream);
  try {
    pickle_loads(stream, ReaderPolicy::document());
    ADD_FAILURE() << "loaded";
  } catch (const PickleError& e) {
    EXPECT_STREQ(e.what(), "refused global os.system at offset 2");
    EXPECT_EQ(e.offset(), 2u);
  }
  // This check comes before Python loads the payload, so the marker's absence shows the reader ran
  // nothing; Python then creates it, showing the stream does work.
  EXPECT_FALSE(fs::exists(marker));
  const fs::path log = dir_->path() / "payload.log";
  run({"python3", "-c", "import pickle, sys; pickle.load(open(sys.argv[1], 'rb'))",
       payload.string()},
      log);
  EXPECT_TRUE(fs::exists(marker)) << read_file(log);
}

// ---- Hostile and malformed streams

std::string nested_lists(std::size_t n) {
  // n EMPTY_LISTs, then n - 1 APPENDs, each putting the top list into the one below; n = 2 gives
  // "]]a.", which is [[]]. n must be at least 1.
  return "\x80\x02" + std::string(n, ']') + std::string(n - 1, 'a') + ".";
}

// Each list holds two copies of the previous one through the memo: 2^60 nodes from ~500 bytes.
std::string memo_bomb() {
  std::string s = "\x80\x02]q\x00"s;
  for (int i = 1; i <= 60; ++i) {
    // BINGET of the previous list; the index fits in one byte because i stops at 60.
    const std::string get = "h" + std::string(1, static_cast<char>(i - 1));
    // Each step adds a new list, BINPUT i, MARK, two fetches of list i - 1 and APPENDS, so each
    // level doubles the copied size.
    s += "]q" + std::string(1, static_cast<char>(i)) + "(" + get + get + "e";
  }
  return s + ".";
}

TEST(PickleLoads, RefusesHostileStreams) {
  const ReaderPolicy document = ReaderPolicy::document();
  const ReaderPolicy plain = ReaderPolicy::plain();
  // A small value limit lets short streams reach it.
  ReaderPolicy hundred = ReaderPolicy::document();
  hundred.max_values = 100;
  // Outer list, MARK, inner list memoised at 1 with 50 Nones, then two fetches of it. The expected
  // offset is the first 'h', so the limit is crossed as soon as the first copy is made, not at
  // STOP.
  const std::string shared_fifty = "\x80\x02](]q\x01(" + std::string(50, 'N') +
                                   "eh\x01h\x01"
                                   "e.";
  const std::string ok_proto = "\x80\x02";
  // Offsets are byte positions from the stream's start, so PROTO fills 0 and 1 and the first
  // opcode after it is at 2. For 100,000 nested lists, 999 APPENDs reach depth 1000 and the next,
  // at 2 + 100000 + 999, is refused. Under "hundred", the list at offset 103 would be the 101st
  // value.
  const struct {
    const char* name;
    std::string stream;
    std::string message;  // a trailing '*' matches any rest
    // Rows without a policy use the document policy.
    const ReaderPolicy* policy = nullptr;
  } rows[] = {
      {"builtins.eval", ok_proto + "cbuiltins\neval\n" + binunicode("1+1") + "\x85R.",
       "refused global builtins.eval at offset 2"},
      {"eval through STACK_GLOBAL",
       "\x80\x04\x8c\x08"
       "builtins\x8c\x04"
       "eval\x93N\x85R.",
       "refused global builtins.eval at offset 18"},
      {"class outside the three", ok_proto + "c__main__\nEvil\n)\x81.",
       "refused global __main__.Evil at offset 2"},
      {"another module's Vemmo", ok_proto + "cevil\nVemmo\n)\x81.",
       "refused global evil.Vemmo at offset 2"},
      {"REDUCE calling a document class", ok_proto + "c__main__\nVemmo\n)R.",
       "refused REDUCE at offset 19"},
      {"_codecs.encode with another codec",
       ok_proto + "c_codecs\nencode\n" + binunicode("ab") + binunicode("utf_8") + "\x86R.",
       "refused REDUCE at offset 36"},
      {"_codecs.encode of a character above U+00FF",
       ok_proto + "c_codecs\nencode\n" + binunicode("明") + binunicode("latin1") + "\x86R.",
       "refused REDUCE at offset 38"},
      {"NEWOBJ with arguments", ok_proto + "c__main__\nVemmo\nK\x01\x85\x81.",
       "refused NEWOBJ at offset 21"},
      {"INST", ok_proto + "(i__main__\nVemmo\n.", "refused opcode INST at offset 3"},
      {"OBJ", ok_proto + "(c__main__\nVemmo\no.", "refused opcode OBJ at offset 19"},
      {"PERSID", ok_proto + "P1\n.", "refused opcode PERSID at offset 2"},
      {"BINPERSID", ok_proto + "K\x01Q.", "refused opcode BINPERSID at offset 4"},
      {"EXT1", ok_proto + "\x82\x01.", "refused opcode EXT1 at offset 2"},
      {"EXT4", ok_proto + "\x84" + le32(1) + ".", "refused opcode EXT4 at offset 2"},
      {"NEWOBJ_EX", ok_proto + "\x92.", "refused opcode NEWOBJ_EX at offset 2"},
      {"a set", "\x80\x04\x8f.", "refused opcode EMPTY_SET at offset 2"},
      {"a text-protocol opcode", ok_proto + "I1\n.", "refused opcode INT at offset 2"},
      {"PROTO inside the stream", ok_proto + "\x80\x02N.", "refused opcode PROTO at offset 2"},
      {"empty bytes as Python writes them", ok_proto + "c__builtin__\nbytes\n)R.",
       "refused global __builtin__.bytes at offset 2"},
      {"byte string under the plain policy",
       "\x80\x03"
       "C\x02"
       "ab.",
       "refused opcode SHORT_BINBYTES at offset 2", &plain},
      {"document class under the plain policy", ok_proto + "c__main__\nVemmo\n)\x81.",
       "refused global __main__.Vemmo at offset 2", &plain},
      {"an unknown opcode", ok_proto + "\xff.", "unknown opcode 0xff at offset 2"},
      {"empty input", "", "stream ends early at offset 0"},
      {"no PROTO", "N.", "missing PROTO at offset 0"},
      {"protocol 6", "\x80\x06N.", "unsupported protocol 6 at offset 0"},
      {"a length claim of 2^31", ok_proto + "X" + le32(0x80000000u) + "abc.",
       "stream ends early at offset 2"},
      {"a length claim of 2^63", "\x80\x04\x8d" + le64(std::uint64_t{1} << 63) + "abc.",
       "stream ends early at offset 2"},
      {"a frame longer than the data", "\x80\x04\x95" + le64(std::uint64_t{1} << 40) + "N.",
       "stream ends early at offset 2"},
      {"a missing memo index", ok_proto + "h\x05.", "memo index 5 not set at offset 2"},
      {"a memo index far beyond the data", ok_proto + "Nr" + le32(1u << 30) + ".",
       "memo index 1073741824 out of range at offset 3"},
      {"a memo index set twice", ok_proto + "Nq\x00Nq\x00."s, "memo index 0 set twice at offset 6"},
      {"invalid UTF-8", ok_proto + binunicode("\xc3\x28") + ".", "invalid UTF-8 at offset 2"},
      {"overlong UTF-8", ok_proto + binunicode("\xc0\xaf") + ".", "invalid UTF-8 at offset 2"},
      {"UTF-8 surrogate", ok_proto + binunicode("\xed\xa0\x80") + ".", "invalid UTF-8 at offset 2"},
      {"LONG1 wider than 64 bits", ok_proto + "\x8a\x09" + std::string(9, '\x01') + ".",
       "integer wider than 64 bits at offset 2"},
      {"LONG4 wider than 64 bits", ok_proto + "\x8b" + le32(9) + std::string(9, '\x01') + ".",
       "integer wider than 64 bits at offset 2"},
      {"100,000 nested lists", nested_lists(100000),
       "nesting deeper than 1000 at offset " + std::to_string(2 + 100000 + 999)},
      {"100,000 nested tuples", ok_proto + "N" + std::string(100000, '\x85') + ".",
       "nesting deeper than 1000 at offset " + std::to_string(3 + 1000)},
      {"100,000 open marks", ok_proto + std::string(100000, '(') + ".",
       "nesting deeper than 1000 at offset " + std::to_string(2 + 1000)},
      {"copies of shared lists doubling 60 times", memo_bomb(),
       "copies of shared values exceed the limit at offset *"},
      {"more values than allowed", ok_proto + "](" + std::string(200, ']') + "e.",
       "more values than a document may hold at offset 103", &hundred},
      {"copies count as values", shared_fifty,
       "more values than a document may hold at offset " + std::to_string(shared_fifty.find('h')),
       &hundred},
      {"data after STOP", ok_proto + "N.garbage", "data after STOP at offset 4"},
      {"two values at STOP", ok_proto + "NN.", "bad operand for STOP at offset 4"},
      {"an open MARK at STOP", ok_proto + "(N.", "bad operand for STOP at offset 4"},
      {"a class as the result", ok_proto + "c__main__\nVemmo\n.",
       "bad operand for STOP at offset 18"},
      {"APPEND to a dict", ok_proto + "}Na.", "bad operand for APPEND at offset 4"},
      {"a class as a list item", ok_proto + "]c__main__\nVemmo\na.",
       "bad operand for APPEND at offset 19"},
      {"a list as a key", ok_proto + "}]Ns.", "unhashable key at offset 5"},
      {"a list inside a tuple key", ok_proto + "}]\x85Ns.", "unhashable key at offset 6"},
      {"an odd SETITEMS", ok_proto + "}(NNNu.", "bad operand for SETITEMS at offset 7"},
      {"stack underflow", ok_proto + "a.", "stack underflow at offset 2"},
      {"a pop across a MARK", ok_proto + "](Na.", "stack underflow at offset 5"},
      {"APPENDS without MARK", ok_proto + "]e.", "MARK missing at offset 3"},
      {"BUILD onto a list", ok_proto + "]}b.", "refused BUILD at offset 4"},
      {"BUILD with a number as field name", ok_proto + "c__main__\nVemmo\n)\x81}K\x01Nsb.",
       "refused BUILD at offset 25"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      pickle_loads(row.stream, row.policy ? *row.policy : document);
      ADD_FAILURE() << "loaded";
    } catch (const PickleError& e) {
      // A trailing '*' turns the row into a prefix match, for messages whose offset depends on
      // where the count first runs over.
      if (row.message.back() == '*')
        EXPECT_EQ(std::string(e.what()).rfind(row.message.substr(0, row.message.size() - 1), 0), 0u)
            << e.what();
      else
        EXPECT_EQ(e.what(), row.message);
    }
  }
}

// Python may write a number in more bytes than it needs; only what does not fit is refused, and
// only once the whole stream has been read, so a damaged stream is still reported as damaged.
TEST(PickleLoads, IntegersBeyondSixtyFourBits) {
  const std::string p2 = "\x80\x02";
  // Nine 0xff bytes are -1 in two's complement, which fits in 64 bits even though the encoding is
  // wider.
  EXPECT_EQ(pickle_loads(p2 + "\x8a\x09" + std::string(9, '\xff') + ".", ReaderPolicy::document()),
            Value(-1));
  EXPECT_EQ(
      pickle_loads(p2 + "\x8a\x09\x05" + std::string(8, '\0') + ".", ReaderPolicy::document()),
      Value(5));
  const std::string wide = "\x8a\x09" + std::string(8, '\0') + "\x01";  // 2^64
  EXPECT_THROW(pickle_loads(p2 + "]" + wide + "a.", ReaderPolicy::document()), PickleRangeError);
  try {
    // The wide integer is held back while reading goes on: the first 'a' is at offset 14 and the
    // second, at 15, underflows. That damage must be reported rather than the range error.
    pickle_loads(p2 + "]" + wide + "aa.", ReaderPolicy::document());
    ADD_FAILURE() << "loaded";
  } catch (const PickleRangeError&) {
    ADD_FAILURE() << "a damaged stream taken for a whole one";
  } catch (const PickleError& e) {
    EXPECT_STREQ(e.what(), "stack underflow at offset 15");
  }
}

TEST(PickleLoads, RefusesRandomBytes) {
  // A fixed seed makes the 20000 streams the same on every run, so a failure can be repeated from
  // the hex it prints.
  std::mt19937 rng(20240601);
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 199, so empty input is among them.
    std::string s(rng() % 200, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    if (i % 2 == 0) s = "\x80\x02" + s;  // get past the header half the time
    EXPECT_THROW(pickle_loads(s, ReaderPolicy::document()), PickleError) << hex(s);
  }
}

// Python keeps the first position of a key and its last value.
TEST(PickleLoads, RepeatedKeysKeepTheLastValue) {
  std::string many_keys = "\x80\x02}(";
  // Twenty entries name k0 to k9 twice with values 0 to 19, so each key ends with its second
  // value, 10 to 19, as in `ten`.
  for (int i = 0; i < 20; ++i)
    many_keys += binunicode("k" + std::to_string(i % 10)) + "K"s + char(i);
  many_keys += "u.";
  Dict ten;
  for (int i = 0; i < 10; ++i) ten.items.emplace_back("k" + std::to_string(i), i + 10);
  // Dicts of ten keys; the last dict repeats its first key, which no dict before it did.
  auto keys = [](std::initializer_list<int> ks) {
    std::string out = "}(";
    char value = 1;  // by position
    for (int k : ks) out += binunicode("k" + std::to_string(k)) + "K"s + value++;
    return out + "u";
  };
  // The third dict's tenth entry repeats k0 with value 10, so it loads as nine keys with k0 first
  // and holding 10.
  const std::string unlike_the_ones_before = "\x80\x02](" + keys({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) +
                                             keys({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) +
                                             keys({0, 1, 2, 3, 4, 5, 6, 7, 8, 0}) + "e.";
  Dict nine;
  for (int i = 0; i < 9; ++i) nine.items.emplace_back("k" + std::to_string(i), i == 0 ? 10 : i + 1);
  Dict all_ten;
  for (int i = 0; i < 10; ++i) all_ten.items.emplace_back("k" + std::to_string(i), i + 1);
  const struct {
    const char* name;
    std::string stream;
    Value expected;
  } rows[] = {
      {"in one small batch",
       "\x80\x02}(" + binunicode("a") + "K\x01" + binunicode("b") + "K\x02" + binunicode("a") +
           "K\x03u.",
       dict({{"a", 3}, {"b", 2}})},
      {"in one large batch", many_keys, ten},
      {"after dicts of the same size without repeats", unlike_the_ones_before,
       Value(List{{Value(all_ten), Value(all_ten), Value(nine)}})},
      {"across SETITEM calls",
       "\x80\x02}" + binunicode("a") + "K\x01s" + binunicode("b") + "K\x02s" + binunicode("a") +
           "K\x03s.",
       dict({{"a", 3}, {"b", 2}})},
      {"across BUILDs",
       "\x80\x02"
       "c__main__\nMemoText\n)\x81}" +
           binunicode("x") + "K\x01sb}" + binunicode("x") + "K\x02sb.",
       object("MemoText", {{"x", 2}})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pickle_loads(row.stream, ReaderPolicy::document()), row.expected);
  }
}

// A list memoised while still being filled comes back as it was when referred to.
TEST(PickleLoads, MemoReferencesBecomeCopies) {
  // The inner list is memoised at 0 while empty, gets 1 appended, and is then fetched twice, so
  // all three items are [1].
  const std::string stream =
      "\x80\x02](]q\x00K\x01"
      "ah\x00h\x00"
      "e."s;
  const Value loaded = pickle_loads(stream, ReaderPolicy::document());
  EXPECT_EQ(loaded, list({list({1}), list({1}), list({1})}));
}

TEST(PickleLoads, DepthUpToTheCapLoads) {
  // Exactly 1000 TUPLE1s and 1000 nested lists reach the cap without passing it.
  const std::string tuples = "\x80\x02N" + std::string(1000, '\x85') + ".";
  EXPECT_NO_THROW(pickle_loads(tuples, ReaderPolicy::document()));
  EXPECT_NO_THROW(pickle_loads(nested_lists(1000), ReaderPolicy::document()));
  ReaderPolicy shallow = ReaderPolicy::document();
  // max_depth is a per-policy field; 3 levels load and a fourth is refused.
  shallow.max_depth = 3;
  EXPECT_NO_THROW(pickle_loads(nested_lists(3), shallow));
  EXPECT_THROW(pickle_loads(nested_lists(4), shallow), PickleError);
}

// The deepest value the reader gives is destroyed, copied, compared and written by recursion.
// That takes about 170 bytes of stack per level optimised and 1.3 KiB unoptimised, so a thread
// with a fraction of the default 8 MiB stack does all of it. AddressSanitizer's red zones make
// every frame several times larger: there the whole default stack is the bound.
#if defined(VEMMO_ASAN)
constexpr std::size_t kSmallStack = 8 * 1024 * 1024;
#elif defined(__OPTIMIZE__)
constexpr std::size_t kSmallStack = 512 * 1024;
#else
constexpr std::size_t kSmallStack = 2 * 1024 * 1024;
#endif

TEST(PickleLoads, DeepestValueFitsASmallStack) {
  struct Job {
    bool ok = false;
  } job;
  // Captures nothing, so it converts to the plain function pointer that pthread_create needs.
  auto body = [](void* arg) -> void* {
    // Loading, copying, comparing, writing and loading again all run on the small stack, so
    // recursion in any of them would show as a crash here.
    Value v = pickle_loads(nested_lists(kPickleMaxDepth), ReaderPolicy::document());
    const Value copy = v;
    const bool equal = copy == v;
    const std::string again = pickle_dumps(v);
    static_cast<Job*>(arg)->ok = equal && pickle_loads(again, ReaderPolicy::document()) == v;
    return nullptr;
  };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kSmallStack);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, body, &job), 0);
  // job.ok is read only after the join, so the thread's write to it is complete.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  // Any exception in the thread is not caught there, so it ends the process instead of just
  // failing this check.
  EXPECT_TRUE(job.ok);
}

TEST(PickleLoads, NewerProtocolOpcodes) {
  // A protocol 4 stream: FRAME with an eight-byte length of 38 covering the rest, then
  // SHORT_BINUNICODE names, MEMOIZE and STACK_GLOBAL. These are followed by EMPTY_TUPLE with
  // NEWOBJ, then a dict holding SHORT_BINBYTES, then SETITEM and BUILD.
  const std::string stream =
      "\x80\x04\x95\x26\x00\x00\x00\x00\x00\x00\x00"
      "\x8c\x08__main__\x94\x8c\x05Vemmo\x94\x93\x94)\x81\x94}\x94\x8c\x01x\x94"
      "C\x02\x00\xff\x94sb."s;
  EXPECT_EQ(pickle_loads(stream, ReaderPolicy::document()),
            object("Vemmo", {{"x", bytes(std::string("\x00\xff", 2))}}));
}

}  // namespace
}  // namespace vemmo
