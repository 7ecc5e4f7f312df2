// vemmo_doc: checks, dumps and re-saves document files without a display; exports them with one.
#include <charconv>
#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/batch_export.h"
#include "files/date_unify.h"
#include "export/ichiran_check.h"
#include "files/document.h"
#include "files/exchange_main.h"
#include "files/json.h"
#include "files/file_io.h"
#include "files/heirs_main.h"
#include "files/pickle_reader.h"

namespace {

using vemmo::Value;

const char* kUsage =
    "使い方: vemmo_doc check 文書ファイル   文書の概要を JSON 1 行で表示します\n"
    "        vemmo_doc dump 文書ファイル    文書全体を JSON で表示します\n"
    "        vemmo_doc resave 入力 出力     入力を読み、出力に保存し直します\n"
    "        vemmo_doc dates 入力 出力 --to wareki|seireki|typed [--numerals arabic|kanji|daiji]\n"
    "                                       生年月日と死亡年月日を和暦・西暦（typed: 入力のまま）、\n"
    "                                       算用数字・漢数字・大字に揃え、読めなかった日付を表示します\n"
    "        vemmo_doc svg [--keep-colours] 入力.sav 出力.svg   エディタと同じ SVG を書き出します（X が必要）\n"
    "        vemmo_doc pdf [--keep-colours] 入力.sav 出力.pdf   同じく Inkscape で PDF にします\n"
    "        vemmo_doc ps 入力.sav 出力.ps --down 縦枚数 --across 横枚数 [--keep-colours]\n"
    "                                       同じく Inkscape と poster で A4 に分割した PostScript にします\n"
    "        vemmo_doc a4pdf 入力.sav 出力.pdf [--landscape] [--no-cert-margin] [--keep-colours]\n"
    "                                       A4 1 枚の PDF を Inkscape なしで書き出します（X が必要）\n"
    "        vemmo_doc json 入力.sav 出力.json     文書全体を JSON に書き出します\n"
    "        vemmo_doc fromjson 入力.json 出力.sav  JSON から文書を作ります（開くときと同じ検査）\n"
    "        vemmo_doc csv 入力.sav 出力.csv       人物の一覧を CSV（UTF-8, BOM 付き）に書き出します\n"
    "        vemmo_doc gedcom 入力.sav 出力.ged    人物と家族を GEDCOM 5.5.1 に書き出します\n"
    "        vemmo_doc fromgedcom 入力.ged 出力.sav [--decedent XREF]  GEDCOM の人物と家族を自動配置した文書にします\n"
    "                                       （--decedent: その被相続人の相続に必要な人だけ、続柄付き）\n"
    "        vemmo_doc arrange 入力.sav 出力.sav  図全体を自動配置します\n"
    "        vemmo_doc lint 文書ファイル    法定相続情報一覧図の決まりを調べます（誤りがあれば終了コード 1）\n"
    "        vemmo_doc heirs 文書ファイル [--decedent ABSID] [--json]\n"
    "                                       被相続人の法定相続人と法定相続分を表示します\n"
    "                                       （決まらないものがあれば 1、調べられなければ 2）\n"
    "        vemmo_doc --help               この説明を表示して終了します\n"
    "\n"
    "usage: vemmo_doc check FILE       one line of JSON about the document\n"
    "       vemmo_doc dump FILE        the whole document as JSON\n"
    "       vemmo_doc resave IN OUT    read IN and write it anew as OUT\n"
    "       vemmo_doc dates IN OUT --to wareki|seireki|typed [--numerals arabic|kanji|daiji]\n"
    "                                  every birth and death date in one calendar and numerals;\n"
    "                                  prints each date it could not read\n"
    "       vemmo_doc svg [--keep-colours] IN.sav OUT.svg   export as the editor does (needs X)\n"
    "       vemmo_doc pdf [--keep-colours] IN.sav OUT.pdf   the same through Inkscape\n"
    "       vemmo_doc ps IN.sav OUT.ps --down N --across M [--keep-colours]\n"
    "                                  the same tiled over N × M A4 sheets by Inkscape and poster\n"
    "       vemmo_doc a4pdf IN.sav OUT.pdf [--landscape] [--no-cert-margin] [--keep-colours]\n"
    "                                  one A4 page, drawn without Inkscape (needs X)\n"
    "       vemmo_doc json IN.sav OUT.json      the whole document as JSON\n"
    "       vemmo_doc fromjson IN.json OUT.sav  a document from JSON, checked as Open checks\n"
    "       vemmo_doc csv IN.sav OUT.csv        the persons as CSV (UTF-8 with BOM)\n"
    "       vemmo_doc gedcom IN.sav OUT.ged     persons and families as GEDCOM 5.5.1\n"
    "       vemmo_doc fromgedcom IN.ged OUT.sav [--decedent XREF]  a document from GEDCOM\n"
    "                                  5.5/5.5.1, arranged; --decedent: only the persons that\n"
    "                                  inheritance from XREF needs, with their 続柄\n"
    "       vemmo_doc arrange IN.sav OUT.sav     the whole drawing laid out on the grid\n"
    "       vemmo_doc lint FILE        check the rules of the one-page statement: one finding a\n"
    "                                  line, LEVEL<TAB>RULE<TAB>ABSID<TAB>MESSAGE (line feeds, tabs\n"
    "                                  and backslashes in MESSAGE as \\n, \\t, \\\\); exit 1 on an error\n"
    "       vemmo_doc heirs FILE [--decedent ABSID] [--json]\n"
    "                                  the legal heirs and shares of the 被相続人, one a line,\n"
    "                                  ABSID<TAB>SHARE<TAB>BASIS<TAB>NAME; exit 1 when something\n"
    "                                  is undetermined, 2 when it cannot be worked out\n"
    "       vemmo_doc --help           print this help and exit\n";

// Texts are valid UTF-8: the reader refuses others.
void json_string(std::string& out, std::string_view s) { vemmo::json::write_string(out, s); }

// Non-finite values have no JSON form and become null. to_chars gives the shortest text that reads
// back exactly, so 0.1 stays "0.1". A whole number such as 3.0 comes out as "3" and gets ".0",
// while "1e+20" already reads as a float.
void json_number(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, end);
  // A float stays recognisable as one, as coordinates are floats in the file.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  out += s;
}

// What decoding the byte strings of one document may still use: one allowance for all of them,
// so a snapshot shared by many memos cannot multiply the reader's limits.
struct Allowance {
  // Starts at the document limits. Each successful decode subtracts what the reader reported
  // using, and the next decode gets only the remainder as its policy limits.
  std::size_t values = vemmo::kDocumentMaxValues;
  std::size_t copy_bytes = vemmo::kDocumentMaxCopyBytes;
};

// Two lowercase digits per byte, high nibble first: bytes 00 e9 give "00e9". Empty input gives an
// empty string.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string h;
  h.reserve(2 * bytes.size());
  for (unsigned char c : bytes) h += {digits[c >> 4], digits[c & 15]};
  return h;
}

// Objects become {"__class__": name, fields...}; tuples become arrays; a byte string (a memo's
// keep) becomes {"__bytes__": its decoded snapshot}, or its bytes in hex when it decodes not or
// lies inside another decoded one (a snapshot holds no keep of its own).
void to_json(std::string& out, const Value& v, Allowance& left, bool decode = true) {
  switch (v.kind()) {
    case Value::Kind::kNone:
      out += "null";
      break;
    case Value::Kind::kBool:
      out += v.as_bool() ? "true" : "false";
      break;
    case Value::Kind::kInt:
      out += std::to_string(v.as_int());
      break;
    case Value::Kind::kFloat:
      json_number(out, v.as_float());
      break;
    case Value::Kind::kStr:
      json_string(out, v.as_str());
      break;
    case Value::Kind::kBytes: {
      out += "{\"__bytes__\":";
      std::optional<Value> snapshot;
      // Decoding happens only outside a snapshot: the snapshot is written with decode false, so
      // byte strings inside it come out as hex. If the reader refuses a stream, including one with
      // an integer wider than 64 bits, snapshot stays empty and the hex form is used. The
      // allowance is charged only on success.
      if (decode) {
        vemmo::ReaderPolicy policy = vemmo::ReaderPolicy::document();
        policy.max_values = left.values;
        policy.max_copy_bytes = left.copy_bytes;
        vemmo::ReadStats used;
        try {
          snapshot = vemmo::pickle_loads(v.as_bytes().data, policy, &used);
          left.values -= used.values;
          left.copy_bytes -= used.copy_bytes;
        } catch (const vemmo::PickleError&) {
        }
      }
      if (snapshot) {
        to_json(out, *snapshot, left, false);
      } else {
        json_string(out, hex(v.as_bytes().data));
      }
      out += '}';
      break;
    }
    case Value::Kind::kList:
    case Value::Kind::kTuple: {
      out += '[';
      bool first = true;
      for (const auto& e : v.items()) {
        if (!first) out += ',';
        first = false;
        to_json(out, e, left, decode);
      }
      out += ']';
      break;
    }
    case Value::Kind::kDict:
    case Value::Kind::kInstance: {
      out += '{';
      bool first = true;
      // Only the class name goes into "__class__"; the module is not written. Fields follow in the
      // state dict's order.
      if (v.is_instance()) {
        out += "\"__class__\":";
        json_string(out, v.as_instance().name);
        first = false;
      }
      const auto& d = v.is_instance() ? v.as_instance().state : v.as_dict();
      for (const auto& [k, e] : d.items) {
        if (!first) out += ',';
        first = false;
        // A key that is not text is first written as JSON on its own, and that text becomes the
        // key. An integer 5 gives "5" and a tuple (1, 2) gives "[1,2]". With decode false, a
        // byte-string key shows its hex.
        if (k.is_str()) {
          json_string(out, k.as_str());
        } else {
          std::string key;
          to_json(key, k, left, false);
          json_string(out, key);
        }
        out += ':';
        to_json(out, e, left, decode);
      }
      out += '}';
      break;
    }
  }
}

// The message goes to stdout and the detail to stderr; 1 is the failure exit code.
int failed(const vemmo::DocumentError& e) {
  std::cout << e.what() << '\n';
  std::cerr << e.detail() << '\n';
  return 1;
}

int check(const std::string& path) {
  vemmo::LoadedDocument d;
  try {
    d = vemmo::read_document(path);
  } catch (const vemmo::DocumentError& e) {
    return failed(e);
  }
  // Only objects whose type is exactly "box", "line" or "memo" are counted. Objects of any other
  // type are read but appear in no count.
  long boxes = 0, lines = 0, memos = 0;
  for (const auto& e : d.vemmolist) {
    if (e.obj->type == "box") ++boxes;
    if (e.obj->type == "line") ++lines;
    if (e.obj->type == "memo") ++memos;
  }
  std::string out = "{\"ok\":true,\"boxes\":" + std::to_string(boxes) +
                    ",\"lines\":" + std::to_string(lines) + ",\"memos\":" + std::to_string(memos) +
                    ",\"absidnow\":" + std::to_string(d.absidnow) + ",\"dispfontname\":";
  if (d.dispfontname) {
    json_string(out, *d.dispfontname);
  } else {
    out += "null";
  }
  // A whole-numbered size is written as an integer, so 800.0 gives 800. Any other size goes
  // through json_number (800.5), and a missing one becomes null.
  for (auto [key, v] : {std::pair{",\"xmax\":", d.xmax}, std::pair{",\"ymax\":", d.ymax}}) {
    out += key;
    if (!v) {
      out += "null";
    } else if (std::trunc(*v) == *v) {
      out += std::to_string(static_cast<std::int64_t>(*v));
    } else {
      json_number(out, *v);
    }
  }
  out += ",\"boxstyles\":";
  out += d.boxstyles ? "true" : "false";
  out += ",\"earlier_version\":";
  out += d.earlier_version ? "true" : "false";
  out += '}';
  std::cout << out << '\n';
  return 0;
}

int dump(const std::string& path) {
  vemmo::LoadedDocument d;
  try {
    d = vemmo::read_document(path);
  } catch (const vemmo::DocumentError& e) {
    return failed(e);
  }
  // The keys the file holds, in the writer's order; objects as they load.
  Value top = vemmo::document_value(d.vemmolist, d.settings());
  vemmo::Dict& dict = top.as_dict();
  // Optional settings the file did not hold are dropped rather than shown as null, so only keys
  // that were present are listed.
  std::erase_if(dict.items, [&](const auto& kv) {
    const std::string& k = kv.first.as_str();
    return (k == "dispfontname" && !d.dispfontname) || (k == "xmax" && !d.xmax) ||
           (k == "ymax" && !d.ymax) || (k == "boxstyles" && !d.boxstyles);
  });
  // Sizes that were present appear rounded to the nearest integer, so 800.6 becomes 801.
  if (d.xmax) dict.set("xmax", static_cast<std::int64_t>(std::llround(*d.xmax)));
  if (d.ymax) dict.set("ymax", static_cast<std::int64_t>(std::llround(*d.ymax)));
  std::string out;
  // One allowance covers the whole dump and is shared by every byte string in it.
  Allowance left;
  to_json(out, top, left);
  std::cout << out << '\n';
  return 0;
}

// A message on one line of its field: line ends, tabs and the backslash become escapes.
std::string one_field(std::string_view s) {
  // The backslash is doubled, so a message holding a literal backslash and n reads back
  // differently from one holding a line feed. For example, "a<tab>b" comes out as a\tb.
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

// One finding a line: LEVEL, RULE, ABSID and the message, tab-separated; exit 1 on an error.
int lint(const std::string& path) {
  vemmo::LoadedDocument d;
  try {
    d = vemmo::read_document(path);
  } catch (const vemmo::DocumentError& e) {
    return failed(e);
  }
  // Every finding is printed whatever its level. Only an error-level finding makes the exit code
  // 1.
  bool error = false;
  for (const auto& f : vemmo::ichiran::check(d.vemmolist, d.diagram)) {
    std::cout << vemmo::ichiran::level_name(f.level) << '\t' << f.rule << '\t' << f.absid << '\t'
              << one_field(f.message) << '\n';
    error = error || f.level == vemmo::ichiran::Level::kError;
  }
  return error ? 1 : 0;
}

int resave(const std::string& in, const std::string& out) {
  vemmo::LoadedDocument d;
  try {
    d = vemmo::read_document(in);
  } catch (const vemmo::DocumentError& e) {
    return failed(e);
  }
  // A read error goes through failed. A document that would not open again shows only its own
  // message. Any other write error prints the general save-failure message, with the detail on
  // stderr.
  try {
    vemmo::write_document(out, d.vemmolist, d.settings());
  } catch (const vemmo::UnopenableDocument& e) {
    std::cout << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cout << "データ保存に失敗しました\n";
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}

// `dates IN OUT --to wareki|seireki|typed [--numerals arabic|kanji|daiji]`, options anywhere
// after the command. 2 for a usage error.
int dates(int argc, char** argv) {
  std::vector<std::string> files;
  // An empty outer optional means --to was never given, which is a usage error. An empty inner one
  // means "typed": each date keeps the calendar it was entered in.
  std::optional<std::optional<vemmo::wareki::Calendar>> calendar;
  vemmo::wareki::Numerals numerals = vemmo::wareki::Numerals::kArabic;
  // Options may come before, between or after the two file names. "--to" or "--numerals" as the
  // last argument has no value and is refused like any unknown option. A later --to replaces an
  // earlier one.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--to" && i + 1 < argc) {
      const std::string v = argv[++i];
      if (v == "wareki") {
        calendar = vemmo::wareki::Calendar::kWareki;
      } else if (v == "seireki") {
        calendar = vemmo::wareki::Calendar::kSeireki;
      } else if (v == "typed") {
        calendar = std::optional<vemmo::wareki::Calendar>();
      } else {
        return 2;
      }
    } else if (a == "--numerals" && i + 1 < argc) {
      const std::string v = argv[++i];
      if (v == "arabic") {
        numerals = vemmo::wareki::Numerals::kArabic;
      } else if (v == "kanji") {
        numerals = vemmo::wareki::Numerals::kKanji;
      } else if (v == "daiji") {
        numerals = vemmo::wareki::Numerals::kDaiji;
      } else {
        return 2;
      }
    } else if (a.starts_with("--")) {
      return 2;
    } else {
      files.push_back(a);
    }
  }
  // Any usage error returns 2, which main answers with the usage text.
  if (files.size() != 2 || !calendar) return 2;
  const vemmo::wareki::DateStyle style{*calendar, numerals};

  vemmo::LoadedDocument d;
  try {
    d = vemmo::read_document(files[0]);
  } catch (const vemmo::DocumentError& e) {
    return failed(e);
  }
  // The dates it could not read are printed only after the file is written, so a run whose save
  // failed reports none.
  const auto unread = vemmo::unify_dates(d.vemmolist, style);
  vemmo::DocumentSettings settings = d.settings();
  settings.datestyle = style;
  try {
    // The bytes must open before they replace anything; they go to a new file beside OUT
    // that is renamed over it once it is whole.
    const std::string bytes = vemmo::dumps_document(d.vemmolist, settings);
    // The result is discarded: only whether it throws matters.
    vemmo::loads_document(bytes);
    vemmo::replace_file(files[1], bytes);
  } catch (const std::exception& e) {
    std::cout << "データ保存に失敗しました\n";
    std::cerr << e.what() << '\n';
    return 1;
  }
  for (const auto& u : unread) std::cout << vemmo::describe(u) << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit the write fails and is reported; the target stays as it was.
  std::signal(SIGXFSZ, SIG_IGN);
  // With no arguments cmd is empty, matches no command and ends at the usage text.
  const std::string cmd = argc > 1 ? argv[1] : "";
  if ((cmd == "--help" || cmd == "-h") && argc == 2) {
    std::cout << kUsage;
    return 0;
  }
  // A command with the wrong number of arguments matches none of these tests and ends at the usage
  // text with exit code 2.
  if (cmd == "check" && argc == 3) return check(argv[2]);
  if (cmd == "dump" && argc == 3) return dump(argv[2]);
  if (cmd == "lint" && argc == 3) return lint(argv[2]);
  // heirs_main returns a negative code when it does not take the arguments, and control falls
  // through to the usage text.
  if (cmd == "heirs") {
    int rc = vemmo::heirs_main(argc, argv);
    if (rc >= 0) return rc;
  }
  if (cmd == "resave" && argc == 4) return resave(argv[2], argv[3]);
  if (cmd == "dates") {
    int rc = dates(argc, argv);
    // dates, exchange_main and batch_export_main use 2 for a usage error. main then prints the
    // usage text to stderr and still returns 2.
    if (rc != 2) return rc;
  }
  if (cmd == "json" || cmd == "fromjson" || cmd == "csv" || cmd == "gedcom" ||
      cmd == "fromgedcom" || cmd == "arrange") {
    int rc = vemmo::exchange_main(argc, argv);
    if (rc != 2) return rc;
  }
  if (cmd == "svg" || cmd == "pdf" || cmd == "ps" || cmd == "a4pdf") {
    int rc = vemmo::batch_export_main(argc, argv);
    if (rc != 2) return rc;
  }
  std::cerr << kUsage;
  return 2;
}
