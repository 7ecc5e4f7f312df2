// Data in and out of a document: JSON, CSV of persons and GEDCOM 5.5.1.
#include "files/exchange.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "files/file_io.h"
#include "family/family.h"
#include "family/heirs.h"
#include "family/share_words.h"
#include "files/json.h"
#include "files/pickle_reader.h"
#include "model/lattice.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "text/unicode.h"
#include "text/wareki.h"

namespace vemmo {

namespace {

using unicode::decode_utf8;
using unicode::encode_utf8;
using unicode::split_lines;
using unicode::strip;

// ---------------------------------------------------------------------------------------------
// JSON: values keep their kind. JSON has no tuples, byte strings, non-finite floats or
// dictionaries with keys other than texts, so those become one-member objects whose name starts
// with "$"; a plain object never has such a member.

constexpr const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes three bytes at a time into four characters of kB64. A remainder of one byte gives two
// characters and "==", and a remainder of two bytes gives three characters and "=". For example,
// "M" (0x4D) makes n = 0x4D0000, whose top two sextets are 19 and 16, so the result is "TQ==".
std::string base64(std::string_view in) {
  std::string out;
  // Four characters for every started group of three bytes. Four input bytes reserve (4 + 2) / 3 *
  // 4 = 8.
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Only whole groups of three are taken here, which leaves zero, one or two bytes for the padded
  // endings below.
  for (; i + 2 < in.size(); i += 3) {
    // n holds 24 bits. Each six-bit slice, taken from the top, picks one character.
    unsigned n = (static_cast<unsigned char>(in[i]) << 16) |
                 (static_cast<unsigned char>(in[i + 1]) << 8) | static_cast<unsigned char>(in[i + 2]);
    out += {kB64[n >> 18], kB64[(n >> 12) & 63], kB64[(n >> 6) & 63], kB64[n & 63]};
  }
  if (i + 1 == in.size()) {
    unsigned n = static_cast<unsigned char>(in[i]) << 16;
    out += {kB64[n >> 18], kB64[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == in.size()) {
    unsigned n = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
    out += {kB64[n >> 18], kB64[(n >> 12) & 63], kB64[(n >> 6) & 63], '='};
  }
  return out;
}

// Every shape failure on the JSON side ends here as DocumentError kWrongShape, with its detail
// prefixed "JSON: ". Being noreturn lets callers use it where a value would otherwise be returned.
[[noreturn]] void wrong_shape(const std::string& why) {
  throw DocumentError(DocumentError::Kind::kWrongShape, "JSON: " + why);
}

// The length must be a multiple of four. "=" is taken only in the last group, and only in its
// third or fourth place. Each pad shifts in a zero sextet, so the real bits stay in place, and the
// pad count decides how many bytes the group yields. For example, "TQ==" gives n = 0x4D0000 and
// pad 2, so one byte, 0x4D.
std::string unbase64(std::string_view in) {
  if (in.size() % 4 != 0) wrong_shape("a byte string of a bad length");
  std::string out;
  out.reserve(in.size() / 4 * 3);
  for (std::size_t i = 0; i < in.size(); i += 4) {
    unsigned n = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = in[i + k];
      unsigned d = 0;
      if (c == '=' && i + 4 == in.size() && k >= 2) {
        ++pad;
      } else {
        // Once a pad has been seen, any later character that is not "=" finds no alphabet entry
        // and is refused.
        const char* p = pad ? nullptr : std::strchr(kB64, c);
        // std::strchr finds the terminating NUL when it is asked for '\0', so a NUL is refused
        // explicitly rather than being taken as index 64.
        if (p == nullptr || c == '\0') wrong_shape("a byte string that is no base64");
        d = static_cast<unsigned>(p - kB64);
      }
      n = (n << 6) | d;
    }
    out += static_cast<char>(n >> 16);
    // Pad 2 yields one byte, pad 1 yields two, and no pad yields three.
    if (pad < 2) out += static_cast<char>((n >> 8) & 255);
    if (pad < 1) out += static_cast<char>(n & 255);
  }
  return out;
}

// A non-finite float becomes {"$float": "nan" | "inf" | "-inf"}, which read_value turns back into
// the same value. A finite float is written in the shortest form std::to_chars gives.
void write_float(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "{\"$float\":";
    json::write_string(out, std::isnan(d) ? "nan" : d > 0 ? "inf" : "-inf");
    out += '}';
    return;
  }
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, end);
  // A whole-valued float such as 3.0 formats as "3". The ".0" keeps the fraction mark, so
  // read_number, which goes by is_integer, reads it back as a float and not as an int.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  out += s;
}

// A dictionary is written as a JSON object only when every key is a text, none starts with "$" (it
// would be read as a tag) and none repeats. Anything else goes through the "$dict" form.
bool plain_keys(const Dict& d) {
  std::set<std::string_view> seen;
  for (const auto& [k, v] : d.items) {
    if (!k.is_str() || k.as_str().starts_with('$') || !seen.insert(k.as_str()).second) return false;
  }
  return true;
}

// Starts a new line indented two blanks per level.
void indent(std::string& out, int level) {
  out += '\n';
  out.append(static_cast<std::size_t>(2 * level), ' ');
}

void write_value(std::string& out, const Value& v, int level);

// Expects every key to be a text, since it calls as_str. Callers either pass a dictionary that
// plain_keys accepted or one they built themselves. An empty dictionary is written "{}" without
// line breaks.
void write_plain_dict(std::string& out, const Dict& d, int level) {
  if (d.items.empty()) {
    out += "{}";
    return;
  }
  out += '{';
  bool first = true;
  for (const auto& [k, e] : d.items) {
    if (!first) out += ',';
    first = false;
    indent(out, level + 1);
    json::write_string(out, k.as_str());
    out += ": ";
    write_value(out, e, level + 1);
  }
  indent(out, level);
  out += '}';
}

// Short lists (coordinates, ids, dash patterns) stay on one line.
void write_items(std::string& out, const std::vector<Value>& items, int level) {
  out += '[';
  // A list of scalars only stays on one line, joined by ", ". Any nested list, tuple, dictionary,
  // instance or byte string (which becomes an object) puts each item on its own indented line.
  bool flat = std::all_of(items.begin(), items.end(), [](const Value& e) {
    return !(e.is_list() || e.is_tuple() || e.is_dict() || e.is_instance() || e.is_bytes());
  });
  bool first = true;
  for (const auto& e : items) {
    if (!first) out += flat ? ", " : ",";
    first = false;
    if (!flat) indent(out, level + 1);
    write_value(out, e, level + 1);
  }
  // An empty list closes at once as "[]", without a line break inside.
  if (!flat && !items.empty()) indent(out, level);
  out += ']';
}

// Writes one value in the JSON form that read_value reverses: JSON's own kinds as they are, and
// the rest as one-member "$" objects.
void write_value(std::string& out, const Value& v, int level) {
  switch (v.kind()) {
    case Value::Kind::kNone:
      out += "null";
      return;
    case Value::Kind::kBool:
      out += v.as_bool() ? "true" : "false";
      return;
    case Value::Kind::kInt:
      out += std::to_string(v.as_int());
      return;
    case Value::Kind::kFloat:
      write_float(out, v.as_float());
      return;
    case Value::Kind::kStr:
      json::write_string(out, v.as_str());
      return;
    case Value::Kind::kBytes:
      out += "{\"$bytes\": ";
      json::write_string(out, base64(v.as_bytes().data));
      out += '}';
      return;
    case Value::Kind::kList:
      write_items(out, v.items(), level);
      return;
    // A tuple wears a "$tuple" tag so that reading gives a Tuple rather than a List.
    case Value::Kind::kTuple:
      out += "{\"$tuple\": ";
      write_items(out, v.items(), level);
      out += '}';
      return;
    case Value::Kind::kDict:
      if (plain_keys(v.as_dict())) {
        write_plain_dict(out, v.as_dict(), level);
      } else {
        // Each item becomes a two-member list of key and value, and a key keeps its own kind. For
        // example, the int key 3 with the text "x" is written [3, "x"].
        List pairs;
        for (const auto& [k, e] : v.as_dict().items) pairs.items.emplace_back(List{{k, e}});
        out += "{\"$dict\": ";
        write_items(out, pairs.items, level);
        out += '}';
      }
      return;
    // An instance becomes {"$instance": {"module", "class", "fields"}}, with its state written as
    // a dictionary value under "fields".
    case Value::Kind::kInstance: {
      const Instance& o = v.as_instance();
      Dict d;
      d.items.emplace_back(Value("module"), Value(o.module));
      d.items.emplace_back(Value("class"), Value(o.name));
      d.items.emplace_back(Value("fields"), Value(o.state));
      out += "{\"$instance\": ";
      write_plain_dict(out, d, level);
      out += '}';
      return;
    }
  }
}

// The readers take the parsed text apart as they go: each part is freed once it is a value,
// so the text's tree and the document's values are never both whole in memory.
Value read_value(json::Json&& j);

// Moves the object out of j, then turns each member into a value and resets it at once, so its
// memory goes before the next member is read. A "$" name is refused because such names are tags.
Dict read_dict(json::Json&& j) {
  if (!j.is_object()) wrong_shape("fields that are no object");
  json::Object o = std::move(std::get<json::Object>(j.v));
  Dict d;
  d.items.reserve(o.size());
  for (auto& [k, e] : o) {
    if (k.starts_with('$')) wrong_shape("a field name starting with '$'");
    d.items.emplace_back(Value(std::move(k)), read_value(std::move(e)));
    e = json::Json{};
  }
  return d;
}

// An integer text must parse as a whole int64 with no text left over. Any other number is parsed
// as a double, and a result out of range or non-finite (such as 1e400) is refused. That way only a
// "$float" tag can bring in infinity or NaN.
Value read_number(const json::Number& n) {
  const char* b = n.text.data();
  const char* e = b + n.text.size();
  if (n.is_integer()) {
    std::int64_t i = 0;
    auto [p, ec] = std::from_chars(b, e, i);
    if (ec != std::errc() || p != e) wrong_shape("a whole number out of range");
    return Value(static_cast<long long>(i));
  }
  double d = 0;
  auto [p, ec] = std::from_chars(b, e, d);
  if (ec != std::errc() || p != e || !std::isfinite(d)) wrong_shape("a number out of range");
  return Value(d);
}

// Each element is moved into a value and then reset, which keeps the memory rule of read_dict.
std::vector<Value> read_items(json::Json&& j) {
  if (!j.is_array()) wrong_shape("a list that is no array");
  json::Array a = std::move(std::get<json::Array>(j.v));
  std::vector<Value> items;
  items.reserve(a.size());
  for (auto& e : a) {
    items.push_back(read_value(std::move(e)));
    e = json::Json{};
  }
  return items;
}

// Plain JSON kinds map straight across. An object with exactly one member whose name starts with
// "$" is read as a tag, and any tag name not handled below is refused. Larger objects go to
// read_dict, which refuses "$" names anywhere.
Value read_value(json::Json&& j) {
  if (j.is_null()) return Value();
  if (j.is_bool()) return Value(std::get<bool>(j.v));
  if (j.is_number()) return read_number(j.number());
  if (j.is_string()) return Value(std::move(std::get<std::string>(j.v)));
  if (j.is_array()) return Value(List{read_items(std::move(j))});
  json::Object& o = std::get<json::Object>(j.v);
  if (o.size() == 1 && o[0].first.starts_with('$')) {
    auto& [tag, body] = o[0];
    if (tag == "$tuple") return Value(Tuple{read_items(std::move(body))});
    if (tag == "$bytes") {
      if (!body.is_string()) wrong_shape("a byte string that is no text");
      return Value(Bytes{unbase64(body.string())});
    }
    if (tag == "$float") {
      // HUGE_VAL is positive infinity for double.
      if (body.is_string() && body.string() == "inf") return Value(HUGE_VAL);
      if (body.is_string() && body.string() == "-inf") return Value(-HUGE_VAL);
      if (body.is_string() && body.string() == "nan") return Value(std::nan(""));
      wrong_shape("a float of no known kind");
    }
    // The body must be an array of two-item lists, each giving a key of any kind and its value. A
    // pair written as anything but a list is refused.
    if (tag == "$dict") {
      Dict d;
      for (Value& pair : read_items(std::move(body))) {
        if (!pair.is_list() || pair.items().size() != 2) wrong_shape("a dictionary item no pair");
        auto& kv = pair.as_list().items;
        d.items.emplace_back(std::move(kv[0]), std::move(kv[1]));
      }
      return Value(std::move(d));
    }
    // Only "module", "class" and "fields" are looked up in the body. The first two must be texts,
    // and "fields" must be an object without "$" names, as read_dict requires.
    if (tag == "$instance") {
      json::Json* module = body.find("module");
      json::Json* cls = body.find("class");
      json::Json* fields = body.find("fields");
      if (!module || !cls || !fields || !module->is_string() || !cls->is_string())
        wrong_shape("an object without module, class or fields");
      return Value(Instance{module->string(), cls->string(), read_dict(std::move(*fields))});
    }
    wrong_shape("an unknown tag " + tag);
  }
  return Value(read_dict(std::move(j)));
}

// Looks up a member that must be present and names it in the error when it is absent.
json::Json& member(json::Json& top, const char* name) {
  json::Json* m = top.find(name);
  if (m == nullptr) wrong_shape(std::string("no \"") + name + "\"");
  return *m;
}

// ---------------------------------------------------------------------------------------------
// Persons: what CSV and GEDCOM take from a box.

struct Person {
  // Points into an entry of the LoadedDocument it was taken from, so it is valid only while that
  // document lives.
  const Vemmo* box;
  // Counted by cell_index, so a box at the margin is in row 1 and column 1.
  int row, column;  // from 1
};

// Counts cells of size pitch from the margin, starting at 1. For example, v = margin gives
// floor(0) + 1 = 1, and v = margin + 2.5 * pitch gives 3. A value left of the margin gives 0 or
// less.
int cell_index(double v, int margin, int pitch) {
  return static_cast<int>(std::floor((v - margin) / pitch)) + 1;
}

// Takes only boxes (Vemmo). The first two kukei values place each box; a box with fewer values is
// put at the margins, in cell 1, 1. Boxes are sorted by row, then column, and the stable sort
// keeps boxes in the same cell in file order.
std::vector<Person> persons_in_reading_order(const LoadedDocument& doc) {
  std::vector<Person> out;
  for (const auto& e : doc.vemmolist) {
    const auto* box = dynamic_cast<const Vemmo*>(e.obj.get());
    if (box == nullptr) continue;
    double x = box->kukei.size() >= 2 ? box->kukei[0] : xmargin;
    double y = box->kukei.size() >= 2 ? box->kukei[1] : ymargin;
    out.push_back({box, cell_index(y, ymargin, yttl), cell_index(x, xmargin, xttl)});
  }
  std::stable_sort(out.begin(), out.end(), [](const Person& a, const Person& b) {
    return std::pair(a.row, a.column) < std::pair(b.row, b.column);
  });
  return out;
}

// Only a reading of status kDate counts. A date phrase, or a text that is not a date, gives none.
std::optional<wareki::Date> read_day(const std::string& text) {
  wareki::Reading r = wareki::read_date(text);
  if (r.status != wareki::DateStatus::kDate) return std::nullopt;
  return r.date;
}

// Gives "YYYY", "YYYY-MM" or "YYYY-MM-DD", where a month or day of 0 means unknown. For example,
// year 1950, month 3 and day 0 give "1950-03". A text that is not a date gives "".
std::string iso_date(const std::string& text) {
  auto d = read_day(text);
  if (!d) return "";
  char buf[32];
  if (d->month == 0) {
    std::snprintf(buf, sizeof buf, "%04d", d->year);
  } else if (d->day == 0) {
    std::snprintf(buf, sizeof buf, "%04d-%02d", d->year, d->month);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->year, d->month, d->day);
  }
  return buf;
}

void csv_field(std::string& out, std::string_view s) {
  // A cell that a spreadsheet program would take for a formula is kept as text by an apostrophe
  // before it.
  std::string guarded;
  // For example, "=1+2" is written as "'=1+2". The guarded copy lives in this function because s
  // then views it.
  if (!s.empty() && std::string_view("=+-@\t\r").find(s.front()) != std::string_view::npos) {
    guarded = "'" + std::string(s);
    s = guarded;
  }
  // A cell holding a comma, a quote, CR or LF is wrapped in quotes with each quote doubled, so a"b
  // becomes "a""b". A cell that was guarded for a leading CR also gets quoted here.
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += s;
    return;
  }
  out += '"';
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// ---------------------------------------------------------------------------------------------
// GEDCOM

// The last relation word of a 続柄 ("長男の妻" is a wife), without marks in brackets.
std::string relation_word(const std::string& zoku) {
  // Removes each bracketed part, half-width or full-width; an unclosed bracket drops the rest of
  // the text. Then it keeps what follows the last "の". For example, "長男の妻（先妻）" becomes "長男の妻" and
  // then "妻".
  std::string z = zoku;
  for (const char* open : {"(", "（"}) {
    for (std::size_t p; (p = z.find(open)) != std::string::npos;) {
      // The closing bracket is matched to the width of the opening one.
      const char* close = open[0] == '(' ? ")" : "）";
      std::size_t q = z.find(close, p);
      z.erase(p, q == std::string::npos ? std::string::npos : q - p + std::strlen(close));
    }
  }
  std::size_t no = z.rfind("の");
  if (no != std::string::npos) z.erase(0, no + std::strlen("の"));
  return z;
}

// Judges by the relation word alone, so "長男の妻" is F. The female words are searched first, so a
// word matching both lists gives F. A word matching neither gives 'U'.
char sex_of(const std::string& zoku) {
  const std::string w = relation_word(zoku);
  for (const char* f : {"女", "妻", "母", "姉", "妹", "娘", "姪", "嫁"})
    if (w.find(f) != std::string::npos) return 'F';
  for (const char* m : {"男", "夫", "父", "兄", "弟", "息子", "甥", "婿"})
    if (w.find(m) != std::string::npos) return 'M';
  return 'U';
}

// Indexed by month - 1, for months 1 to 12.
constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Text for a line value: no control characters, "@" doubled as the format asks.
std::string gedcom_text(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20) {
      out += ' ';
    } else if (c == '@') {
      out += "@@";
    } else {
      out += c;
    }
  }
  return out;
}

// Whether a line value of gedcom_text may be cut before byte c: not inside a UTF-8 character,
// nor between the two "@" of a pair (every run of "@" there is made of whole pairs).
bool may_cut(std::string_view r, std::size_t c) {
  // A cut at 0 is refused. A cut at or past the end is taken only when it is exactly at the end.
  if (c == 0 || c >= r.size()) return c == r.size();
  // A byte of the form 10xxxxxx continues a character, so cutting before it would split the
  // character.
  if ((static_cast<unsigned char>(r[c]) & 0xC0) == 0x80) return false;
  std::size_t run = 0;
  while (run < c && r[c - 1 - run] == '@') ++run;
  // An odd run of "@" just before c means c would fall between the two of a pair. For example, in
  // "a@@b", c = 2 has a run of 1 and is refused, while c = 3 has a run of 2 and is allowed.
  return run % 2 == 0;
}

// Bytes of a line value before it goes on in a CONC line: well within the format's 255
// characters a line, tag and level included.
constexpr std::size_t kValueBytes = 180;

// Collects GEDCOM lines in out, each one ended by CRLF.
class GedcomWriter {
 public:
  std::string out;

  // With an empty value only the level and tag are written, with no trailing blank.
  void line(int level, std::string_view tag, std::string_view value = {}) {
    out += std::to_string(level);
    out += ' ';
    out += tag;
    if (!value.empty()) {
      out += ' ';
      out += value;
    }
    out += "\r\n";
  }

  // A text of several lines (CONT) and long lines cut at character boundaries (CONC).
  void text(int level, std::string_view tag, std::string_view value) {
    auto decoded = decode_utf8(value);
    std::u32string all = decoded ? *decoded : std::u32string();
    std::vector<std::u32string_view> rows = split_lines(all);
    bool first = true;
    for (auto row : rows) {
      std::string r = gedcom_text(encode_utf8(row));
      bool first_piece = true;
      do {
        std::size_t cut = r.size();
        // Searches back from kValueBytes for a cut that may_cut allows with no blank on either
        // side. Failing that, it takes the nearest allowed cut regardless of blanks. For example,
        // a row of 70 three-byte characters (210 bytes) is cut at 180, giving 60 characters and
        // then a CONC line of 30 bytes.
        if (cut > kValueBytes) {
          // Not beside a blank, which readers drop at a cut, where there is such a place.
          cut = kValueBytes;
          while (cut > 0 && !(may_cut(r, cut) && r[cut] != ' ' && r[cut - 1] != ' ')) --cut;
          if (cut == 0) {
            cut = kValueBytes;
            while (!may_cut(r, cut)) --cut;
          }
        }
        std::string piece = r.substr(0, cut);
        r.erase(0, cut);
        if (first) {
          line(level, tag, piece);
        } else {
          line(level + 1, first_piece ? "CONT" : "CONC", piece);
        }
        first = false;
        first_piece = false;
      } while (!r.empty());
    }
    // Writes the tag line alone when no row produced a line.
    if (first) line(level, tag);
  }

  // A blank date text writes no event at all. A date is written as day, month name and year, each
  // leaving out any part that is 0; for example, day 5, month 3, year 1950 gives "5 MAR 1950".
  void event(const char* tag, const std::string& date_text) {
    std::string t(strip(std::string_view(date_text)));
    if (t.empty()) return;
    line(1, tag);
    if (auto d = read_day(t)) {
      std::string v;
      if (d->day) v += std::to_string(d->day) + ' ';
      if (d->month) v += std::string(kMonths[d->month - 1]) + ' ';
      v += std::to_string(d->year);
      line(2, "DATE", v);
    } else {
      // A date phrase keeps what was written.
      text(2, "DATE", "(" + t + ")");
    }
  }
};

// "山田 太郎" -> "/山田/ 太郎": the part before the first blank is the surname. A "/" of the name
// itself would end the surname for a reader: it becomes the full-width "／". Not yet escaped for
// a line value.
std::string gedcom_name(std::string_view first_row) {
  std::string n;
  for (char c : strip(first_row)) {
    if (c == '/') {
      n += "／";
    } else {
      n += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
  for (std::string_view blank : {" ", "　"}) {
    std::size_t p = n.find(blank);
    if (p != std::string::npos) {
      std::string given(strip(std::string_view(n).substr(p + blank.size())));
      return "/" + n.substr(0, p) + "/ " + given;
    }
  }
  return n;
}

// The legal share of each heir, in words, when the document has one 被相続人 and its heirs are
// all determined; none otherwise (the column is then left out).
std::optional<std::map<Absid, std::string>> legal_shares(const LoadedDocument& doc) {
  const family::Family fam = family::Family::of(doc.vemmolist);
  const auto decedents = fam.decedents();
  if (decedents.size() != 1) return std::nullopt;
  const family::Heirs r = family::heirs_of(fam, decedents.front()->absid);
  if (!r.determined()) return std::nullopt;
  std::map<Absid, std::string> out;
  for (const auto& h : r.heirs)
    if (h.share) out[h.absid] = family::share_words(*h.share);
  return out;
}

// The kind of diagram, only when the document has one chosen.
void write_diagram(std::string& out, const Dict& top) {
  if (const Value* k = top.find("diagram")) {
    out += ",\n  \"diagram\": ";
    write_value(out, *k, 1);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string document_json(const LoadedDocument& doc) {
  Value top = document_value(doc.vemmolist, doc.settings());
  const Dict& d = top.as_dict();
  std::string out = "{\n  \"format\": ";
  json::write_string(out, kJsonFormat);
  out += ",\n  \"version\": " + std::to_string(kJsonVersion);
  for (const char* key : {"absidnow", "dispfontname", "xmax", "ymax", "boxstyles"}) {
    out += ",\n  ";
    json::write_string(out, key);
    out += ": ";
    write_value(out, *d.find(key), 1);
  }
  // As in the document file: only a document whose dates were unified has a date style.
  if (const Value* style = d.find("datestyle")) {
    out += ",\n  \"datestyle\": ";
    write_value(out, *style, 1);
  }
  write_diagram(out, d);
  out += ",\n  \"objects\": [";
  bool first = true;
  // Each entry is [instance, canvas id, absid], as document_value writes it.
  for (const Value& entry : d.find("vemmolist")->as_list().items) {
    const auto& e = entry.items();
    const Instance& o = e[0].as_instance();
    out += first ? "\n    {" : ",\n    {";
    first = false;
    out += "\n      \"class\": ";
    json::write_string(out, o.name);
    // "module" is written only when it is not "__main__", and the reader restores "__main__" when
    // the member is absent.
    if (o.module != "__main__") {
      out += ",\n      \"module\": ";
      json::write_string(out, o.module);
    }
    out += ",\n      \"absid\": " + std::to_string(e[2].as_int());
    out += ",\n      \"canvas_id\": " + std::to_string(e[1].as_int());
    out += ",\n      \"fields\": ";
    write_plain_dict(out, o.state, 3);
    out += "\n    }";
  }
  // No objects gives "[]".
  out += first ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

// Only a parse failure is kUnreadable; every later refusal is kWrongShape. The format and version
// must match exactly, and unknown members are refused, both at the top and in each object. Each
// part is moved into values and reset as it is read. The result is the top-level dictionary of a
// document file, so document_from_value makes all the checks a file gets.
LoadedDocument document_from_json(std::string_view text) {
  json::Json top;
  try {
    // A JSON value costs the reader far more than its few bytes of text: this bound keeps the
    // memory of any input within ten times its size, and still takes a document of some 2,500
    // persons (a document file may hold more).
    top = json::parse(text, json::Limits{.max_values = kJsonMaxValues});
  } catch (const json::ParseError& e) {
    throw DocumentError(DocumentError::Kind::kUnreadable, e.what());
  }
  if (!top.is_object()) wrong_shape("the text holds no object");
  const json::Json& format = member(top, "format");
  if (!format.is_string() || format.string() != kJsonFormat) wrong_shape("not a document");
  const json::Json& version = member(top, "version");
  if (!version.is_number() || !version.number().is_integer()) wrong_shape("no version");
  // The version is compared as its number text with the decimal form of kJsonVersion.
  if (version.number().text != std::to_string(kJsonVersion))
    wrong_shape("a version this program does not know: " + version.number().text);
  for (const auto& [name, v] : top.object()) {
    static const std::set<std::string_view> known = {
        "format",    "version",   "absidnow", "dispfontname", "xmax",
        "ymax",      "boxstyles", "datestyle", "objects",   "diagram"};
    if (!known.count(name)) wrong_shape("an unknown member \"" + name + "\"");
  }

  json::Json& objects = member(top, "objects");
  if (!objects.is_array()) wrong_shape("\"objects\" is no array");
  // Checked before anything is reserved, so an array that is too long costs no space for entries.
  if (objects.array().size() > DocumentLimits::max_objects)
    wrong_shape("more objects than a document may hold");
  List entries;
  entries.items.reserve(objects.array().size());
  for (json::Json& o : std::get<json::Array>(objects.v)) {
    if (!o.is_object()) wrong_shape("an object that is no JSON object");
    for (const auto& [name, v] : o.object()) {
      if (name != "class" && name != "module" && name != "absid" && name != "canvas_id" &&
          name != "fields")
        wrong_shape("an object with an unknown member \"" + name + "\"");
    }
    json::Json& cls = member(o, "class");
    json::Json* module = o.find("module");
    if (!cls.is_string() || (module && !module->is_string()))
      wrong_shape("an object whose class is no text");
    // Taken as values of any kind, and placed as the entry's third and second members, in the
    // order document_value writes them.
    Value absid = read_value(std::move(member(o, "absid")));
    Value cid = read_value(std::move(member(o, "canvas_id")));
    Instance inst{module ? module->string() : "__main__", cls.string(),
                  read_dict(std::move(member(o, "fields")))};
    // The consumed object is freed before the next one is read.
    o = json::Json{};
    entries.items.emplace_back(List{{Value(std::move(inst)), std::move(cid), std::move(absid)}});
  }
  objects = json::Json{};
  Dict d;
  d.items.emplace_back(Value("vemmolist"), Value(std::move(entries)));
  for (const char* key : {"absidnow", "dispfontname", "xmax", "ymax", "boxstyles", "datestyle",
                          "diagram"}) {
    // A missing key is simply left out, as in a file without it.
    if (json::Json* m = top.find(key)) d.items.emplace_back(Value(key), read_value(std::move(*m)));
  }
  top = json::Json{};
  return document_from_value(Value(std::move(d)));
}

// A file whose stat size is over kMaxJsonBytes is refused before it is read. When stat fails,
// read_file is still tried, and a FileError from it becomes kUnreadable.
LoadedDocument read_json_document(const std::string& path) {
  std::string text;
  try {
    struct stat st {};
    if (file_system().stat(path, st) == 0 && static_cast<std::size_t>(st.st_size) > kMaxJsonBytes)
      throw DocumentError(DocumentError::Kind::kWrongShape, "JSON: the file is too large");
    text = read_file(path);
  } catch (const FileError& e) {
    throw DocumentError(DocumentError::Kind::kUnreadable, e.what());
  }
  return document_from_json(text);
}

// Writes one CRLF-ended row per box, in reading order. The five texts come as they are, then the
// birth and death dates in ISO form, then the row and column. The share column is present only
// when legal_shares gives a map.
std::string persons_csv(const LoadedDocument& doc) {
  std::string out = "\xEF\xBB\xBF";
  const auto shares = legal_shares(doc);
  out += "続柄,氏名,生年月日,死亡年月日,住所,生年月日（西暦）,死亡年月日（西暦）,行,列";
  out += shares ? ",法定相続分\r\n" : "\r\n";
  for (const Person& p : persons_in_reading_order(doc)) {
    const Vemmo& b = *p.box;
    for (const std::string* f : {&b.zoku, &b.name, &b.birth, &b.die, &b.addr}) {
      csv_field(out, *f);
      out += ',';
    }
    csv_field(out, iso_date(b.birth));
    out += ',';
    csv_field(out, iso_date(b.die));
    out += ',' + std::to_string(p.row) + ',' + std::to_string(p.column);
    if (shares) {
      out += ',';
      if (auto it = shares->find(b.absid); it != shares->end()) csv_field(out, it->second);
    }
    out += "\r\n";
  }
  return out;
}

// Collects boxes and lines by absid, infers each person's sex and builds families from marriage
// and parent lines. It then writes the header, a submitter, one INDI per box in reading order, one
// FAM per family in the order the families were made, and the trailer.
std::string gedcom(const LoadedDocument& doc) {
  std::map<Absid, const Vemmo*> boxes;
  std::map<Absid, const Setsuzoku*> lines;
  for (const auto& e : doc.vemmolist) {
    // Each entry is tried as both kinds, and the maps are keyed by absid.
    if (const auto* b = dynamic_cast<const Vemmo*>(e.obj.get())) boxes[b->absid] = b;
    if (const auto* l = dynamic_cast<const Setsuzoku*>(e.obj.get())) lines[l->absid] = l;
  }
  // For example, absid 12 gives "@I12@".
  auto indi = [](Absid a) { return "@I" + std::to_string(a) + "@"; };

  // The sex a person's 続柄 tells, else the one beside a spouse whose 続柄 tells it (妻 makes the
  // other a husband); a person between spouses of both sexes keeps U.
  std::map<Absid, char> sex;
  for (const auto& [aid, b] : boxes) sex[aid] = sex_of(b->zoku);
  {
    std::map<Absid, std::set<char>> beside;
    for (const auto& [aid, l] : lines) {
      // Only marriage lines ("fuhu") with two ends, both of them boxes, count here.
      if (l->twoof != "fuhu" || l->frtoids.size() != 2) continue;
      const Absid a = l->frtoids[0], b = l->frtoids[1];
      if (!boxes.count(a) || !boxes.count(b)) continue;
      // Inferred sexes are gathered in beside and applied only after the loop, so a sex gained in
      // this pass never passes on to a further spouse.
      for (auto [me, them] : {std::pair(a, b), std::pair(b, a)})
        if (sex[me] == 'U' && sex[them] != 'U') beside[me].insert(sex[them] == 'F' ? 'M' : 'F');
    }
    // A person gains a sex only when every known spouse points the same way. Two different answers
    // leave U.
    for (const auto& [aid, s] : beside)
      if (s.size() == 1) sex[aid] = *s.begin();
  }

  // Families: one per marriage line, and one per parent whose children hang from the parent's
  // own box. Keyed by the xref they are written under. A divorce cross on the marriage line
  // makes the family divorced; a double line makes its child adopted.
  struct Family {
    // A family made for a single parent has only one of these set.
    std::optional<Absid> husb, wife;
    std::vector<Absid> children;
    std::set<Absid> adopted;
    bool divorced = false;
  };
  std::map<std::string, Family> families;
  // Records the order in which families were first made, which follows the line absids. A plain
  // walk of the map would sort the texts, putting "@F10@" before "@F9@".
  std::vector<std::string> family_order;
  auto family = [&](const std::string& xref) -> Family& {
    if (!families.count(xref)) family_order.push_back(xref);
    return families[xref];
  };
  // a becomes the wife when she is F, or when a is U and b is M; in every other case, both-U
  // included, a becomes the husband. For example, U and U make a the husband and b the wife.
  auto place_spouses = [&](Family& f, Absid a, std::optional<Absid> b) {
    char sa = sex[a];
    char sb = b ? sex[*b] : 'U';
    if (sa == 'F' || (sa == 'U' && sb == 'M')) {
      f.wife = a;
      f.husb = b;
    } else {
      f.husb = a;
      f.wife = b;
    }
  };
  for (const auto& [aid, l] : lines) {
    if (l->twoof != "fuhu" || l->frtoids.size() != 2) continue;
    Absid a = l->frtoids[0], b = l->frtoids[1];
    if (!boxes.count(a) || !boxes.count(b)) continue;
    // Written under "@F<line absid>@", which lets a hung line find this family by the line it
    // hangs from.
    Family& f = family("@F" + std::to_string(aid) + "@");
    place_spouses(f, a, b);
    f.divorced = l->has_rikon();
  }
  for (const auto& [aid, l] : lines) {
    if (l->twoof != "oyako" || l->frtoids.size() != 2) continue;
    Absid from = l->frtoids[0], to = l->frtoids[1];
    // A hung line joins a marriage line and the child; a line between boxes runs from the
    // parent (picked first) to the child.
    if (lines.count(from) && boxes.count(to)) std::swap(from, to);
    if (boxes.count(from) && lines.count(to)) {
      std::string xref = "@F" + std::to_string(to) + "@";
      // A child hung from a line that made no family, such as a marriage line with an end that is
      // no box, is dropped.
      if (families.count(xref)) {
        families[xref].children.push_back(from);
        if (l->has_yoshi()) families[xref].adopted.insert(from);
      }
    } else if (boxes.count(from) && boxes.count(to)) {
      // Written under "@F<parent absid>P@", so absid 7 gives "@F7P@"; the "P" keeps it apart from
      // a line family with the same number.
      std::string xref = "@F" + std::to_string(from) + "P@";
      Family& f = family(xref);
      // The parent is placed only on the first line, because afterwards husb or wife is set.
      if (!f.husb && !f.wife) place_spouses(f, from, std::nullopt);
      f.children.push_back(to);
      if (l->has_yoshi()) f.adopted.insert(to);
    }
  }
  std::map<Absid, std::vector<std::string>> fams;
  std::map<Absid, std::vector<std::pair<std::string, bool>>> famc;  // with "adopted"
  // Built in family order, so each person's FAMC and FAMS lines follow that order.
  for (const auto& xref : family_order) {
    const Family& f = families[xref];
    for (auto s : {f.husb, f.wife})
      if (s) fams[*s].push_back(xref);
    for (Absid c : f.children) famc[c].emplace_back(xref, f.adopted.count(c) != 0);
  }

  GedcomWriter g;
  g.line(0, "HEAD");
  g.line(1, "SOUR", "VEMMO_SVG");
  g.line(2, "NAME", "vemmo_svg");
  g.line(1, "SUBM", "@U1@");
  g.line(1, "GEDC");
  g.line(2, "VERS", "5.5.1");
  g.line(2, "FORM", "LINEAGE-LINKED");
  g.line(1, "CHAR", "UTF-8");
  // The xref goes before the tag on a level-0 record line, so it is passed together with the tag.
  g.line(0, "@U1@ SUBM");
  g.line(1, "NAME", "vemmo_svg");
  for (const Person& p : persons_in_reading_order(doc)) {
    const Vemmo& b = *p.box;
    g.line(0, indi(b.absid) + " INDI");
    auto decoded = decode_utf8(b.name);
    std::u32string name32 = decoded ? *decoded : std::u32string();
    std::vector<std::u32string_view> rows = split_lines(name32);
    std::string first_row, other_rows;
    // Blank rows are skipped. The first row that is not blank is the name, and the rest go into a
    // NOTE, joined by line breaks.
    for (auto r : rows) {
      if (strip(r).empty()) continue;
      if (first_row.empty()) {
        first_row = encode_utf8(r);
      } else {
        other_rows += (other_rows.empty() ? "" : "\n") + encode_utf8(r);
      }
    }
    g.text(1, "NAME", gedcom_name(first_row));
    // The sex is always written, U included.
    g.line(1, "SEX", std::string(1, sex[b.absid]));
    g.event("BIRT", b.birth);
    g.event("DEAT", b.die);
    // An address is written only when it is not blank, under a RESI event.
    if (!strip(std::string_view(b.addr)).empty()) {
      g.line(1, "RESI");
      g.text(2, "ADDR", b.addr);
    }
    if (!strip(std::string_view(b.zoku)).empty()) g.text(1, "NOTE", "続柄: " + b.zoku);
    if (!other_rows.empty()) g.text(1, "NOTE", other_rows);
    // Each family the person is a child in, marked as an adoption where the parent line said so.
    for (const auto& [x, adopted] : famc[b.absid]) {
      g.line(1, "FAMC", x);
      if (adopted) g.line(2, "PEDI", "adopted");
    }
    for (const auto& x : fams[b.absid]) g.line(1, "FAMS", x);
  }
  for (const auto& xref : family_order) {
    const Family& f = families[xref];
    g.line(0, xref + " FAM");
    if (f.husb) g.line(1, "HUSB", indi(*f.husb));
    if (f.wife) g.line(1, "WIFE", indi(*f.wife));
    for (Absid c : f.children) g.line(1, "CHIL", indi(c));
    // Set from a divorce cross on the marriage line; parent families never have it.
    if (f.divorced) g.line(1, "DIV", "Y");
  }
  g.line(0, "TRLR");
  return g.out;
}

}  // namespace vemmo
