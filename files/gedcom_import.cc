// The GEDCOM reader: lines into records, records into boxes and lines, then "自動配置".
#include "files/gedcom_import.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "arrange/arrange.h"
#include "model/lattice.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "text/tategaki.h"
#include "text/unicode.h"
#include "text/wareki.h"

namespace vemmo {

namespace {

// One GEDCOM line, holding its level, an optional xref, its tag and its value, with CONT and CONC
// lines already merged into the value; line is its count in the file, for messages.
struct Node {
  int level = 0;
  std::string xref, tag, value;
  std::vector<std::size_t> kids;  // indices into the node list
  std::size_t line = 0;
};

[[noreturn]] void fail(const std::string& text) { throw GedcomError(text); }

// The count suffix for messages: 12 gives "12行目".
std::string at_line(std::size_t n) { return std::to_string(n) + "行目"; }

// Only spaces and tabs are trimmed, and a carriage return only at the end.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The lines of the file as a forest; CONT and CONC are joined to the value they continue.
std::vector<Node> parse_lines(std::string_view bytes, std::vector<std::size_t>& roots) {
  // A line ends at "\r", "\n" or "\r\n". A line over the length limit, a level other than one or
  // two digits, a broken xref, an empty tag or a level that jumps each fails with the line's
  // count.
  std::vector<Node> nodes;
  std::vector<std::size_t> open;  // the last node of each level
  std::size_t number = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view raw = bytes.substr(pos, end - pos);
    pos = end;
    if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    // Blank lines are counted too, so the count in a message matches the file's own.
    ++number;
    if (raw.size() > GedcomLimits::max_line_bytes)
      fail(at_line(number) + "が長すぎます（" + std::to_string(GedcomLimits::max_line_bytes) +
           "バイトまで）。");
    std::string_view s = trim(raw);
    if (s.empty()) continue;
    std::size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    // "0 HEAD" passes, while "100 X" (three digits), "0" (nothing after it) and "0\tHEAD" (no
    // space after the level) fail.
    if (i == 0 || i > 2 || i >= s.size() || s[i] != ' ')
      fail(at_line(number) + "が GEDCOM の行の形（レベル番号 タグ 値）になっていません。");
    Node n;
    n.line = number;
    n.level = std::stoi(std::string(s.substr(0, i)));
    s = trim(s.substr(i));
    if (!s.empty() && s[0] == '@') {
      // "@I1@ INDI" gives xref "@I1@" and tag INDI. "@@ X", a missing closing "@", or nothing
      // after the xref fails.
      const std::size_t close = s.find('@', 1);
      if (close == std::string_view::npos || close == 1 || close + 1 >= s.size() ||
          s[close + 1] != ' ')
        fail(at_line(number) + "の識別子（@…@）が壊れています。");
      n.xref = std::string(s.substr(0, close + 1));
      s = trim(s.substr(close + 1));
    }
    // The tag runs to the first space and everything after that one space is the value: "1 NAME
    // John /Smith/" gives tag NAME and value "John /Smith/".
    const std::size_t sp = s.find(' ');
    n.tag = std::string(s.substr(0, sp));
    if (sp != std::string_view::npos) n.value = std::string(s.substr(sp + 1));
    if (n.tag.empty()) fail(at_line(number) + "にタグがありません。");
    // open holds one node per level on the path to the last line, so a line may be at most one
    // level deeper than that path. After "0 INDI" a level-2 line fails, and the first line must be
    // level 0.
    if (n.level > static_cast<int>(open.size()) || (n.level > 0 && open.empty()))
      fail(at_line(number) + "のレベル番号が飛んでいます。");
    if (n.tag == "CONT" || n.tag == "CONC") {
      if (n.level == 0) fail(at_line(number) + "の続きの行に続く先がありません。");
      // The check above makes open[level-1] exist. CONT starts a new line in the parent's value,
      // CONC joins it directly, and neither becomes a node.
      Node& parent = nodes[open[n.level - 1]];
      if (n.tag == "CONT") parent.value += '\n';
      parent.value += n.value;
      continue;
    }
    const std::size_t id = nodes.size();
    // Dropping the deeper levels closes the previous branch, so the new node becomes the last node
    // of its own level.
    open.resize(n.level);
    if (n.level == 0) {
      roots.push_back(id);
    } else {
      nodes[open[n.level - 1]].kids.push_back(id);
    }
    open.push_back(id);
    nodes.push_back(std::move(n));
  }
  return nodes;
}

// Only the first child with the tag is returned; later repeats, such as a second NAME, are
// ignored.
const Node* child(const std::vector<Node>& nodes, const Node& n, std::string_view tag) {
  for (std::size_t k : n.kids)
    if (nodes[k].tag == tag) return &nodes[k];
  return nullptr;
}

std::string text_of(std::string s) {
  // "@@" stands for one "@"; other control characters are blanks.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '@' && i + 1 < s.size() && s[i + 1] == '@') ++i;
    // "a@@b" gives "a@b". A tab or any other control character becomes a space, while a newline
    // from CONT stays.
    out += (static_cast<unsigned char>(s[i]) < 0x20 && s[i] != '\n') ? ' ' : s[i];
  }
  return out;
}

// Japanese (or Chinese) writing, whose names take a full-width blank between their parts.
bool cjk(std::string_view s) {
  // Invalid UTF-8 counts as not CJK. The ranges cover, among others, kana, CJK symbols and unified
  // ideographs, compatibility ideographs, and half- and full-width forms.
  const auto text = unicode::decode_utf8(s);
  if (!text) return false;
  return std::any_of(text->begin(), text->end(), [](char32_t c) {
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
  });
}

// "/山田/ 太郎" -> "山田　太郎", "John /Smith/" -> "John Smith": the parts in the order the
// name gives them, joined by a full-width blank when they are Japanese.
std::string name_of(std::string_view v) {
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&] {
    std::string_view t = trim(cur);
    if (!t.empty()) parts.emplace_back(t);
    cur.clear();
  };
  // Slashes and spaces both split, so the surname's slashes only end a part and the file's order
  // is kept: "John Paul /Smith/" gives "John Paul Smith". The blank is chosen from the whole
  // value.
  for (char c : v) {
    if (c == '/' || c == ' ') {
      flush();
    } else {
      cur += c;
    }
  }
  flush();
  std::string out;
  const std::string blank = cjk(v) ? "　" : " ";
  for (const auto& p : parts) out += (out.empty() ? "" : blank) + p;
  return text_of(out);
}

constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      // Only ASCII letters are upper-cased and any run of spaces splits, so "abt  1900" gives
      // "ABT" and "1900"; a tab stays inside a word.
      cur += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// [day] [month] year, Gregorian; nothing when the words are no such date.
std::optional<std::string> plain_date(const std::vector<std::string>& w, std::size_t from,
                                      std::size_t to) {
  // An optional calendar escape before the date is skipped. After it, one to three words are
  // accepted: a year, a month and year, or a day, month and year.
  if (from < to && w[from] == "@#DGREGORIAN@") ++from;
  const std::size_t n = to - from;
  if (n < 1 || n > 3) return std::nullopt;
  auto number = [](const std::string& s) -> std::optional<int> {
    if (s.empty() || s.size() > 4) return std::nullopt;
    for (char c : s)
      if (c < '0' || c > '9') return std::nullopt;
    // At most four digits are taken, so stoi cannot overflow.
    return std::stoi(s);
  };
  wareki::Date d;
  auto year = number(w[to - 1]);
  if (!year || *year < 1) return std::nullopt;
  d.year = *year;
  // "3 MAR 1950" gives year 1950, month 3 and day 3. A day without a month cannot occur, because
  // three words always read the middle one as a month.
  if (n >= 2) {
    const auto m = std::find(std::begin(kMonths), std::end(kMonths), w[to - 2]);
    if (m == std::end(kMonths)) return std::nullopt;
    d.month = static_cast<int>(m - std::begin(kMonths)) + 1;
  }
  if (n == 3) {
    auto day = number(w[from]);
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian leap rule bounds the day: "29 FEB 1900" is no date, since 1900 divides by 100
    // but not by 400, while "29 FEB 2000" is one.
    const bool leap = d.year % 4 == 0 && (d.year % 100 != 0 || d.year % 400 == 0);
    const int last = d.month == 2 && !leap ? 28 : kDays[d.month - 1];
    if (!day || *day < 1 || *day > last) return std::nullopt;
    d.day = *day;
  }
  // The wareki form is tried first; when format_date gives none, the Western-calendar form is
  // used.
  if (auto s = wareki::format_date(d, wareki::Calendar::kWareki, wareki::Numerals::kArabic))
    return s;
  return wareki::format_date(d, wareki::Calendar::kSeireki, wareki::Numerals::kArabic);
}

}  // namespace

std::string gedcom_date_text(std::string_view date) {
  std::string t(trim(date));
  // A date phrase in parentheses is given as its inner text, so "(unknown)" gives "unknown".
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') return text_of(t.substr(1, t.size() - 2));
  const std::vector<std::string> w = words(t);
  const std::size_t n = w.size();
  if (n == 0) return "";
  if (auto d = plain_date(w, 0, n)) return *d;
  const std::string& head = w[0];
  // "ABT 1900" gives the 1900 date followed by 頃. A qualifier followed by a word plain_date cannot
  // read falls through to the text as written.
  if (head == "ABT" || head == "CAL" || head == "EST") {
    if (auto d = plain_date(w, 1, n)) return *d + "頃";
  }
  if (head == "BEF" || head == "TO") {
    if (auto d = plain_date(w, 1, n)) return *d + "以前";
  }
  if (head == "AFT" || head == "FROM") {
    // "FROM 1900 TO 1910" gives a range with から and まで, and "FROM 1900" alone or "AFT 1900" gives
    // 以後. "AFT 1900 TO 1910" matches neither and stays as written.
    auto to = std::find(w.begin(), w.end(), "TO");
    if (head == "FROM" && to != w.end()) {
      const auto k = static_cast<std::size_t>(to - w.begin());
      auto a = plain_date(w, 1, k), b = plain_date(w, k + 1, n);
      if (a && b) return *a + "から" + *b + "まで";
    } else if (auto d = plain_date(w, 1, n)) {
      return *d + "以後";
    }
  }
  if (head == "BET") {
    // BET needs an AND with a readable date on each side.
    auto and_ = std::find(w.begin(), w.end(), "AND");
    if (and_ != w.end()) {
      const auto k = static_cast<std::size_t>(and_ - w.begin());
      auto a = plain_date(w, 1, k), b = plain_date(w, k + 1, n);
      if (a && b) return *a + "から" + *b + "の間";
    }
  }
  if (head == "INT") {
    // An interpreted date: its phrase says what was written.
    const std::size_t open = t.find('(');
    if (open != std::string::npos && t.back() == ')')
      return text_of(t.substr(open + 1, t.size() - open - 2));
  }
  return text_of(t);  // as written: never a day the file did not give
}

LoadedDocument document_from_gedcom(std::string_view bytes, const std::string& tatefont,
                                    GedcomPeople* people) {
  // The checks run in this order: size, byte order marks, line structure, header, and only then
  // the whole file's UTF-8. A malformed line is therefore reported by its count before any
  // encoding error.
  if (bytes.size() > GedcomLimits::max_bytes)
    fail("ファイルが大きすぎます（" + std::to_string(GedcomLimits::max_bytes >> 20) +
         "MBまで）。");
  // A UTF-8 byte order mark is dropped, while the UTF-16 marks are refused.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF"))
    fail("UTF-16 の GEDCOM は読めません。UTF-8 か ASCII で書き出したファイルを選んでください。");
  std::vector<std::size_t> roots;
  std::vector<Node> nodes = parse_lines(bytes, roots);
  if (roots.empty() || nodes[roots.front()].tag != "HEAD")
    fail("GEDCOM ファイルではありません（HEAD で始まっていません）。");
  const Node& head = nodes[roots.front()];
  if (const Node* ch = child(nodes, head, "CHAR")) {
    // CHAR is compared upper-cased by its first word, so "utf-8" passes; a header without CHAR is
    // accepted.
    std::string cs = words(ch->value).empty() ? "" : words(ch->value).front();
    if (cs != "UTF-8" && cs != "UTF8" && cs != "ASCII")
      fail("文字コード " + text_of(ch->value) +
           " の GEDCOM は読めません。UTF-8 か ASCII で書き出したファイルを選んでください。");
  }
  if (const Node* gedc = child(nodes, head, "GEDC")) {
    if (const Node* vers = child(nodes, *gedc, "VERS")) {
      std::string v(trim(vers->value));
      // Only 5.5 and 5.5.1 pass, and the version is checked only when GEDC has a VERS.
      if (v != "5.5" && v != "5.5.1")
        fail("GEDCOM " + text_of(v) + " は読めません（5.5 と 5.5.1 のみ）。");
    }
  }
  if (!unicode::decode_utf8(bytes)) fail("UTF-8 として読めない文字があります。");

  // Records by xref.
  std::unordered_map<std::string, std::size_t> indi_at, fam_at;
  std::vector<std::size_t> indis, fams;
  // Only INDI and FAM records are kept and other top-level records are skipped. An xref used by
  // two records of either kind fails, and each map gives a record's position in indis or fams,
  // which for persons is also the box index.
  for (std::size_t r : roots) {
    const Node& n = nodes[r];
    if (n.tag != "INDI" && n.tag != "FAM") continue;
    if (n.xref.empty()) fail(at_line(n.line) + "の " + n.tag + " に識別子（@…@）がありません。");
    auto& map = n.tag == "INDI" ? indi_at : fam_at;
    if (indi_at.count(n.xref) || fam_at.count(n.xref))
      fail("識別子 " + text_of(n.xref) + " が二度使われています（" + at_line(n.line) + "）。");
    map[n.xref] = n.tag == "INDI" ? indis.size() : fams.size();
    (n.tag == "INDI" ? indis : fams).push_back(r);
  }
  if (indis.size() > GedcomLimits::max_persons)
    fail("人物が多すぎます（" + std::to_string(GedcomLimits::max_persons) + "人まで）。");
  // A HUSB, WIFE or CHIL value must name an INDI of the file; a FAM xref or an unknown xref fails.
  auto person = [&](const Node& ref) {
    auto it = indi_at.find(std::string(trim(ref.value)));
    if (it == indi_at.end())
      fail(at_line(ref.line) + "の " + text_of(ref.value) + " という人物がありません。");
    return it->second;
  };

  LoadedDocument doc;
  BoxStyleRecord style = box_init_style();
  // Ids count from 1, first through every box and then through the lines; the next free one
  // becomes absidnow.
  Absid next = 1;
  std::vector<std::shared_ptr<Vemmo>> boxes;
  for (std::size_t k = 0; k < indis.size(); ++k) {
    const Node& n = nodes[indis[k]];
    // Boxes start in one row, xttl apart, and arrange places them later.
    const double x = xmargin + static_cast<double>(k) * xttl, y = ymargin;
    auto b = std::make_shared<Vemmo>(std::vector<double>{x, y, x + xsize, y + ysize}, style);
    std::vector<std::string> more;
    if (const Node* nm = child(nodes, n, "NAME")) b->name = name_of(nm->value);
    for (std::size_t c : n.kids) {
      const Node& f = nodes[c];
      // A NOTE whose value starts with "@" points at a record and is skipped. One starting with
      // "続柄: " sets the relation, and the last such note wins; the rest are added to the name,
      // each on its own line.
      if (f.tag == "NOTE" && !f.value.empty() && f.value[0] != '@') {
        std::string note = text_of(f.value);
        if (note.rfind("続柄: ", 0) == 0) {
          b->zoku = note.substr(std::string("続柄: ").size());
        } else {
          more.push_back(note);
        }
      }
    }
    for (const auto& m : more) b->name += (b->name.empty() ? "" : "\n") + m;
    // Only the first BIRT and the first DEAT are read, and only the first DATE under each.
    for (auto [tag, field] : {std::pair{"BIRT", &b->birth}, std::pair{"DEAT", &b->die}}) {
      if (const Node* ev = child(nodes, n, tag))
        if (const Node* d = child(nodes, *ev, "DATE")) *field = gedcom_date_text(d->value);
    }
    if (const Node* resi = child(nodes, n, "RESI"))
      if (const Node* addr = child(nodes, *resi, "ADDR")) b->addr = text_of(addr->value);
    b->tate_zoku = zentategaki(b->zoku);
    b->tate_name = Columns{true, memotatenaka(b->name)};
    b->tate_birth = tatedatestr(b->birth);
    b->tate_die = tatedatestr(b->die);
    b->tate_addr = Columns{true, memotatenaka(b->addr)};
    b->set_font_size_style(tatefont);
    b->absid = next++;
    // The caller's map takes the xref to the box's id; only the first character of SEX is kept.
    if (people) {
      people->xref[n.xref] = b->absid;
      if (const Node* sx = child(nodes, n, "SEX"); sx && !sx->value.empty())
        people->sex[b->absid] = sx->value[0];
    }
    doc.vemmolist.push_back({b, 0, b->absid});
    boxes.push_back(b);
  }
  // Adoptions as the person's FAMC says them (PEDI adopted), keyed by family and child.
  std::map<std::pair<std::string, std::size_t>, bool> adopted;
  // A FAMC under an INDI with PEDI adopted marks that child as adopted in that family; the key is
  // the family's xref and the child's index.
  for (std::size_t k = 0; k < indis.size(); ++k) {
    for (std::size_t c : nodes[indis[k]].kids) {
      const Node& f = nodes[c];
      if (f.tag != "FAMC") continue;
      if (const Node* pedi = child(nodes, f, "PEDI")) {
        auto w = words(pedi->value);
        if (!w.empty() && w[0] == "ADOPTED") adopted[{std::string(trim(f.value)), k}] = true;
      }
    }
  }

  std::vector<std::vector<std::size_t>> kids_of(indis.size());
  // Each line gets the next id and goes into the list after all the boxes; marriage lines are
  // twice as wide.
  auto make_line = [&](const char* kind) {
    auto l = std::make_shared<Setsuzoku>();
    l->twoof = kind;
    l->line_width = std::string(kind) == "fuhu" ? 2 : 1;
    l->absid = next++;
    doc.vemmolist.push_back({l, 0, l->absid});
    return l;
  };
  for (std::size_t fi : fams) {
    const Node& f = nodes[fi];
    std::vector<std::size_t> spouses, children;
    for (std::size_t c : f.kids) {
      const Node& r = nodes[c];
      if (r.tag == "HUSB" || r.tag == "WIFE") spouses.push_back(person(r));
      if (r.tag == "CHIL") {
        const std::size_t ch = person(r);
        children.push_back(ch);
        // Extensions some programs write under CHIL: the relation to each parent.
        for (std::size_t q : r.kids) {
          // A _FREL, _MREL or PEDI under CHIL that says adopted marks the same pair that the FAMC
          // route marks.
          const auto w = words(nodes[q].value);
          if ((nodes[q].tag == "_FREL" || nodes[q].tag == "_MREL" || nodes[q].tag == "PEDI") &&
              !w.empty() && w[0] == "ADOPTED")
            adopted[{f.xref, ch}] = true;
        }
      }
    }
    // A person listed twice under HUSB or WIFE counts twice, so such a family fails either here or
    // on the next check as two spouses who are the same person.
    if (spouses.size() > 2) fail(at_line(f.line) + "の家族に配偶者が三人以上います。");
    if (spouses.size() == 2 && spouses[0] == spouses[1])
      fail(at_line(f.line) + "の家族で同じ人物が二人の配偶者になっています。");
    std::shared_ptr<Setsuzoku> marriage;
    // With two spouses, a marriage line joins their boxes and is recorded in both; a DIV directly
    // under the family marks it divorced.
    if (spouses.size() == 2) {
      marriage = make_line("fuhu");
      marriage->frtoids = {boxes[spouses[0]]->absid, boxes[spouses[1]]->absid};
      if (child(nodes, f, "DIV")) marriage->rikon = 1;
      for (std::size_t s : spouses) boxes[s]->lineids.push_back(marriage->absid);
    }
    // A family without spouses makes no lines, though its CHIL references were already checked
    // above.
    if (spouses.empty()) continue;  // children of nobody in the file: no line to hang them
    // Each child gets one parent-child line, from the marriage when there are two spouses, or else
    // from the one parent's box, which then records the line. kids_of links every spouse to the
    // child for the cycle check.
    for (std::size_t ch : children) {
      if (std::find(spouses.begin(), spouses.end(), ch) != spouses.end())
        fail(boxes[ch]->name + " が自分自身の親になっています。");
      for (std::size_t s : spouses) kids_of[s].push_back(ch);
      auto l = make_line("oyako");
      if (marriage) {
        l->frtoids = {marriage->absid, boxes[ch]->absid};
        marriage->lineids.push_back(l->absid);
      } else {
        l->frtoids = {boxes[spouses[0]]->absid, boxes[ch]->absid};
        boxes[spouses[0]]->lineids.push_back(l->absid);
      }
      if (adopted.count({f.xref, ch})) l->yoshi = 1;
      boxes[ch]->lineids.push_back(l->absid);
    }
  }
  // A person their own ancestor cannot be drawn.
  std::vector<int> state(indis.size());
  // An iterative depth-first walk over kids_of, where 0 means unseen, 1 on the current path and 2
  // finished. Reaching a person still at 1 means a line of descent leads back to them, and the
  // loop keeps the depth of generations off the call stack.
  for (std::size_t s = 0; s < indis.size(); ++s) {
    if (state[s]) continue;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{s, 0}};
    state[s] = 1;
    while (!stack.empty()) {
      auto& [p, i] = stack.back();
      if (i < kids_of[p].size()) {
        const std::size_t c = kids_of[p][i++];
        if (state[c] == 1)
          fail((boxes[c]->name.empty() ? std::string("名前のない人物") : boxes[c]->name) +
               " が自分自身の祖先になっています。");
        if (state[c] == 0) {
          state[c] = 1;
          stack.push_back({c, 0});
        }
      } else {
        state[p] = 2;
        stack.pop_back();
      }
    }
  }
  // The count is checked after the lines are made, since boxes and lines share the limit.
  if (doc.vemmolist.size() > DocumentLimits::max_objects)
    fail("人物と線が多すぎて一つの図に収まりません。");
  doc.absidnow = next;
  doc.datestyle = wareki::DateStyle{wareki::Calendar::kWareki, wareki::Numerals::kArabic};
  // After arranging, each box's right and bottom edges (kukei[2] and kukei[3], as built above)
  // must stay within the largest sheet.
  ArrangeSheet sheet{defmax, defmax};
  arrange(doc.vemmolist, sheet);
  for (const auto& b : boxes)
    if (b->kukei[2] > DocumentLimits::max_sheet || b->kukei[3] > DocumentLimits::max_sheet)
      fail("家系が広すぎて（または世代が多すぎて）一枚のシートに収まりません。");
  // The sheet that arrange filled becomes the document's size.
  doc.xmax = sheet.xmax;
  doc.ymax = sheet.ymax;
  return doc;
}

}  // namespace vemmo
