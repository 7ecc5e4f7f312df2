// Reading and writing dates in 和暦 and 西暦.
#include "text/wareki.h"

#include <array>
#include <tuple>

#include "text/unicode.h"

namespace vemmo::wareki {
namespace {

struct Era {
  const char* name;
  std::u32string_view names[3];  // the name, its letter, its first character
  int offset;                    // the Gregorian year of its year 0
  Date first, last;              // the first and last day it can be read for
};

// 明治 is read from 明治6年1月1日 on, when the Gregorian calendar was taken up; the last era has
// no end yet.
const std::array<Era, 5> kEras = {{
    {"明治", {U"明治", U"M", U"明"}, 1867, {1873, 1, 1}, {1912, 7, 29}},
    {"大正", {U"大正", U"T", U"大"}, 1911, {1912, 7, 30}, {1926, 12, 24}},
    {"昭和", {U"昭和", U"S", U"昭"}, 1925, {1926, 12, 25}, {1989, 1, 7}},
    {"平成", {U"平成", U"H", U"平"}, 1988, {1989, 1, 8}, {2019, 4, 30}},
    {"令和", {U"令和", U"R", U"令"}, 2018, {2019, 5, 1}, {9999, 12, 31}},
}};

bool before(const Date& a, const Date& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

bool leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// The first and last day a date of a year, a month or a day stands for.
std::pair<Date, Date> span(const Date& d) {
  if (d.month == 0) return {{d.year, 1, 1}, {d.year, 12, 31}};
  if (d.day == 0) return {{d.year, d.month, 1}, {d.year, d.month, days_in(d.year, d.month)}};
  return {d, d};
}

bool gregorian(const Date& d) {
  if (d.year < 1 || d.year > 9999) return false;
  if (d.month == 0) return d.day == 0;
  if (d.month < 1 || d.month > 12) return false;
  return d.day == 0 || (d.day >= 1 && d.day <= days_in(d.year, d.month));
}

// ---- the characters of a date

char32_t narrow(char32_t c) {
  if (c >= U'\uFF01' && c <= U'\uFF5E') return c - 0xFEE0;  // full-width ASCII
  if (c == U'\u2212' || c == U'\u2010' || c == U'\u2015') return U'-';
  return c;
}

bool blank(char32_t c) {
  return unicode::is_space(c);
}

int kanji_digit(char32_t c) {
  switch (c) {
    case U'〇':
    case U'零':
      return 0;
    case U'一':
    case U'壱':
    case U'壹':
      return 1;
    case U'二':
    case U'弐':
    case U'貳':
      return 2;
    case U'三':
    case U'参':
    case U'參':
      return 3;
    case U'四':
      return 4;
    case U'五':
      return 5;
    case U'六':
      return 6;
    case U'七':
      return 7;
    case U'八':
      return 8;
    case U'九':
      return 9;
    default:
      return -1;
  }
}

int kanji_unit(char32_t c) {
  switch (c) {
    case U'十':
    case U'拾':
      return 10;
    case U'百':
      return 100;
    case U'千':
      return 1000;
    default:
      return 0;
  }
}

// A cursor over the date's characters, blanks between the parts skipped.
class Parser {
 public:
  explicit Parser(std::u32string_view s) : s_(s) {}

  void skip_blanks() {
    while (p_ < s_.size() && blank(s_[p_])) ++p_;
  }
  bool at_end() {
    skip_blanks();
    return p_ == s_.size();
  }
  bool take(std::u32string_view word) {
    skip_blanks();
    if (s_.substr(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }
  char32_t peek() {
    skip_blanks();
    return p_ < s_.size() ? s_[p_] : 0;
  }

  // A number in digits (at most four), or in kanji: 二十五, 弐拾五, 千九百五十, 一九五〇.
  // `digits` tells how many arabic or place-less kanji digits it had (0 for 十-style).
  std::optional<int> number(int& digits) {
    skip_blanks();
    std::size_t q = p_;
    int value = 0;
    digits = 0;
    while (q < s_.size() && s_[q] >= U'0' && s_[q] <= U'9') {
      value = value * 10 + static_cast<int>(s_[q] - U'0');
      ++q, ++digits;
      if (digits > 4) return std::nullopt;
    }
    if (digits > 0) {
      p_ = q;
      return value;
    }
    bool units = false;
    std::size_t end = q;
    while (end < s_.size() && (kanji_digit(s_[end]) >= 0 || kanji_unit(s_[end]) > 0)) {
      units = units || kanji_unit(s_[end]) > 0;
      ++end;
    }
    if (end == q) return std::nullopt;
    if (!units) {
      if (end - q > 4) return std::nullopt;
      for (; q < end; ++q) value = value * 10 + kanji_digit(s_[q]);
      digits = static_cast<int>(end - p_);
      p_ = end;
      return value;
    }
    // Places from the largest down, each at most once: 千九百五十, 二十五, 十.
    int last_unit = 10000;
    int pending = -1;
    for (; q < end; ++q) {
      const int d = kanji_digit(s_[q]);
      if (d >= 0) {
        if (pending >= 0 || d == 0) return std::nullopt;
        pending = d;
        continue;
      }
      const int u = kanji_unit(s_[q]);
      if (u >= last_unit) return std::nullopt;
      value += (pending < 0 ? 1 : pending) * u;
      last_unit = u;
      pending = -1;
    }
    if (pending >= 0) value += pending;
    p_ = end;
    return value;
  }

 private:
  std::u32string_view s_;
  std::size_t p_ = 0;
};

const Era* era_named(Parser& p) {
  for (const Era& e : kEras)
    if (p.take(e.names[0])) return &e;
  // A letter or a single character is an era only before a number.
  const char32_t c = p.peek();
  for (const Era& e : kEras) {
    const char32_t up = c >= U'a' && c <= U'z' ? c - 32 : c;
    if (up == e.names[1][0] || c == e.names[2][0]) {
      Parser probe = p;
      probe.take(std::u32string_view(&c, 1));
      int digits;
      if (!probe.number(digits) && !probe.take(U"元")) return nullptr;
      p.take(std::u32string_view(&c, 1));
      return &e;
    }
  }
  return nullptr;
}

// Reads the body of a date (no blanks around it, no suffix).
Reading read_body(std::u32string_view body) {
  Reading r;
  Parser p(body);
  const Era* era = era_named(p);
  if (era == nullptr) p.take(U"西暦");
  r.written = era != nullptr ? Calendar::kWareki : Calendar::kSeireki;
  if (era != nullptr) r.era = era->name;

  int digits = 0;
  std::optional<int> year;
  if (era != nullptr && p.take(U"元")) {
    year = 1;
  } else {
    year = p.number(digits);
  }
  if (!year) return {};
  // A 西暦 year has four digits, or at least the size of one (千九百五十).
  if (era == nullptr && (*year < 1000 || (digits != 0 && digits != 4))) return {};

  Date d{*year, 0, 0};
  std::optional<int> month, day;
  const char32_t sep = p.peek();
  if (sep == U'年') {
    p.take(U"年");
    if (!p.at_end()) {
      month = p.number(digits);
      if (!month || !p.take(U"月")) return {};
      if (!p.at_end()) {
        day = p.number(digits);
        if (!day || !p.take(U"日")) return {};
      }
    }
  } else if (sep == U'.' || sep == U'/' || sep == U'-') {
    const char32_t s[] = {sep, 0};
    p.take(s);
    month = p.number(digits);
    if (!month || !p.take(s)) return {};
    day = p.number(digits);
    if (!day) return {};
  } else {
    return {};
  }
  if (!p.at_end()) return {};

  // From here on the text is a date; whether that day exists is the question.
  r.status = Status::kInvalid;
  if (era != nullptr) {
    if (d.year < 1) return r;
    d.year += era->offset;
  }
  if ((month && (*month < 1 || *month > 12)) || (day && *day < 1)) return r;
  d.month = month.value_or(0);
  d.day = day.value_or(0);
  if (!gregorian(d)) return r;
  if (era != nullptr) {
    const auto [from, to] = span(d);
    if (before(to, era->first) || before(era->last, from)) return r;
  }
  r.status = Status::kDate;
  r.date = d;
  return r;
}

// ---- writing numbers

constexpr const char* kKanjiDigits[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr const char* kDaijiDigits[] = {"〇", "壱", "弐", "参", "四", "五", "六", "七", "八", "九"};

// 十-style: 二十五, 十, 千九百五十; in 大字 弐拾五, 拾, 千九百五拾. A place of one has no digit.
std::string placed(int n, Numerals numerals) {
  const bool daiji = numerals == Numerals::kDaiji;
  const auto* digit = daiji ? kDaijiDigits : kKanjiDigits;
  const std::pair<int, const char*> places[] = {
      {1000, "千"}, {100, "百"}, {10, daiji ? "拾" : "十"}};
  std::string out;
  for (const auto& [value, unit] : places) {
    const int k = n / value % 10;
    if (k == 0) continue;
    if (k > 1) out += digit[k];
    out += unit;
  }
  if (n % 10 != 0 || n == 0) out += digit[n % 10];
  return out;
}

std::string number_text(int n, Numerals numerals) {
  if (numerals == Numerals::kArabic) return std::to_string(n);
  return placed(n, numerals);
}

// A 西暦 year in 漢数字 is read digit by digit, as vertical writing has it: 一九五〇.
std::string year_text(int y, Numerals numerals) {
  if (numerals != Numerals::kKanji) return number_text(y, numerals);
  std::string out;
  for (char c : std::to_string(y)) out += kKanjiDigits[c - '0'];
  return out;
}

const Era* era_for(const Date& d) {
  const auto [from, to] = span(d);
  for (const Era& e : kEras)
    if (!before(from, e.first) && !before(e.last, to)) return &e;
  return nullptr;
}

}  // namespace

Reading read_date(std::string_view text) {
  auto decoded = unicode::decode_utf8(text);
  if (!decoded) return {};
  std::u32string s = *decoded;
  for (char32_t& c : s) c = narrow(c);
  // Blanks before, and blanks with 生, 死亡 or 没 after, are kept apart as typed.
  std::size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  for (std::u32string_view suffix : {U"死亡", U"生", U"没"}) {
    if (b - a > suffix.size() && std::u32string_view(s).substr(b - suffix.size(), suffix.size()) ==
                                     suffix) {
      b -= suffix.size();
      while (b > a && blank(s[b - 1])) --b;
      break;
    }
  }
  if (a == b) return {};
  Reading r = read_body(std::u32string_view(s).substr(a, b - a));
  r.lead = unicode::encode_utf8(std::u32string_view(*decoded).substr(0, a));
  r.trail = unicode::encode_utf8(std::u32string_view(*decoded).substr(b));
  return r;
}

std::optional<EraYear> era_of(const Date& date) {
  if (!gregorian(date)) return std::nullopt;
  const Era* e = era_for(date);
  if (e == nullptr) return std::nullopt;
  return EraYear{e->name, date.year - e->offset};
}

namespace {

// In the given era, or in the era of the day when none is given.
std::optional<std::string> format_in(const Date& date, Calendar calendar, Numerals numerals,
                                     std::string_view era_name) {
  if (!gregorian(date)) return std::nullopt;
  std::string out;
  if (calendar == Calendar::kWareki) {
    std::optional<EraYear> ey;
    for (const Era& e : kEras)
      if (e.name == era_name) ey = EraYear{e.name, date.year - e.offset};
    if (!ey) ey = era_of(date);
    if (!ey) return std::nullopt;
    out = ey->era + (ey->year == 1 ? std::string("元") : number_text(ey->year, numerals)) + "年";
  } else {
    out = year_text(date.year, numerals) + "年";
  }
  if (date.month != 0) out += number_text(date.month, numerals) + "月";
  if (date.day != 0) out += number_text(date.day, numerals) + "日";
  return out;
}

}  // namespace

std::optional<std::string> format_date(const Date& date, Calendar calendar, Numerals numerals) {
  return format_in(date, calendar, numerals, {});
}

Conversion convert_date(std::string_view text, std::optional<Calendar> calendar,
                        Numerals numerals) {
  using Outcome = Conversion::Outcome;
  if (unicode::strip(text).empty()) return {Outcome::kEmpty, std::string(text)};
  const Reading r = read_date(text);
  if (r.status == Status::kNotDate) return {Outcome::kNotDate, std::string(text)};
  if (r.status == Status::kInvalid) return {Outcome::kInvalid, std::string(text)};
  const auto formatted = format_in(r.date, calendar.value_or(r.written), numerals, r.era);
  if (!formatted) return {Outcome::kUnsayable, std::string(text)};
  return {Outcome::kConverted, r.lead + *formatted + r.trail};
}

std::string date_hint(std::string_view text) {
  if (unicode::strip(text).empty()) return "";
  const Reading r = read_date(text);
  if (r.status == Status::kNotDate) return kNotDateText;
  if (r.status == Status::kInvalid) return kInvalidText;
  const std::string own = *format_in(r.date, r.written, Numerals::kArabic, r.era);
  const Calendar other = r.written == Calendar::kWareki ? Calendar::kSeireki : Calendar::kWareki;
  const auto converted = format_date(r.date, other, Numerals::kArabic);
  if (!converted) return own + "（" + kUnsayableText + "）";
  return own + " = " + *converted;
}

}  // namespace vemmo::wareki
