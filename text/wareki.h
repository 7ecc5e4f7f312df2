// Dates as people write them on these diagrams: reading 和暦 and 西暦, and writing them either way.
#ifndef VEMMO_TEXT_WAREKI_H_
#define VEMMO_TEXT_WAREKI_H_

#include <optional>
#include <string>
#include <string_view>

namespace vemmo::wareki {

enum class Calendar { kWareki, kSeireki };
// How the numbers of a written date look: 25, 二十五 or 弐拾五.
enum class Numerals { kArabic, kKanji, kDaiji };

// A day of the Gregorian calendar; month and day are 0 when the text gave only a year (平成元年)
// or a year and a month.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const Date&) const = default;
};

// What a text says. kNotDate: it does not have the shape of a date ("不詳", "昭和", "25/3/4").
// kInvalid: it has, but that day does not exist (2月30日, 昭和65年, 令和0年, 昭和64年1月8日,
// 明治5年: before 明治6年 the calendar was not the Gregorian one).
enum class Status { kDate, kInvalid, kNotDate };

struct Reading {
  Status status = Status::kNotDate;
  Date date;                 // for kDate
  Calendar written{};        // the calendar the text used (for kDate and kInvalid)
  std::string era;           // its era when written in 和暦: 平成元年 is not all of 1989
  std::string lead, trail;  // blanks before; blanks and 生, 死亡 or 没 after (as typed)
};

// Reads one date. Accepted, with half- or full-width digits and blanks between the parts:
//   西暦  1950年3月4日  1950/3/4  1950-03-04  1950.3.4  一九五〇年三月四日  1950年  1950年3月
//   和暦  昭和25年3月4日  昭和二十五年三月四日  昭和弐拾五年参月四日  平成元年1月8日  平成元年
//         S25.3.4  H1.1.8  R1.5.1  (M T S H R in either case, or 明 大 昭 平 令, with . / -)
// followed by 生, 死亡 or 没. Invalid days are recognised, never moved to a neighbouring one.
Reading read_date(std::string_view text);

// The era a day belongs to and its year in that era, e.g. 1989-01-08 -> 平成, 1. Nothing before
// 明治6年1月1日. A date of only a year or a month needs that whole span to lie in one era.
struct EraYear {
  std::string era;  // 明治 大正 昭和 平成 令和
  int year = 0;
};
std::optional<EraYear> era_of(const Date& date);

// The date written in the calendar with the numerals: 昭和25年3月4日, 昭和二十五年三月四日,
// 昭和弐拾五年参月四日, 1950年3月4日, 一九五〇年三月四日, 千九百五拾年参月四日. The first year of an
// era is 元年. Nothing when the calendar cannot say it (和暦 before 明治6年, or a year that
// spans two eras).
std::optional<std::string> format_date(const Date& date, Calendar calendar, Numerals numerals);

// What converting one text gives.
struct Conversion {
  enum class Outcome {
    kConverted,    // `text` holds the new text (possibly the same as before)
    kEmpty,        // blank text, left alone
    kNotDate,      // left alone
    kInvalid,      // left alone
    kUnsayable,    // a real date the calendar cannot say; left alone
  };
  Outcome outcome = Outcome::kEmpty;
  std::string text;
};

// The text with its date written anew; `calendar` empty keeps the calendar it was written in.
// Blanks and the trailing 生, 死亡 or 没 stay as typed.
Conversion convert_date(std::string_view text, std::optional<Calendar> calendar,
                        Numerals numerals);

// One line for the user on how the text reads: "昭和25年3月4日 = 1950年3月4日", or why it
// cannot be read; "" for a blank text.
std::string date_hint(std::string_view text);

// The user's words for a failed conversion.
inline constexpr const char* kNotDateText = "日付として読めません";
inline constexpr const char* kInvalidText = "存在しない日付です";
inline constexpr const char* kUnsayableText = "和暦では表せません";

}  // namespace vemmo::wareki

#endif  // VEMMO_TEXT_WAREKI_H_
