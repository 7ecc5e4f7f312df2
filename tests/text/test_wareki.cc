// Tests of reading and writing dates in 和暦 and 西暦.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/wareki.h"

namespace vemmo::wareki {
namespace {

using Outcome = Conversion::Outcome;

// One text through the converter to both calendars with arabic numerals. The expected texts
// are "" when the text is left alone for the outcome given.
struct Case {
  // The input as typed, blanks and trailing words included; it is also the text expected back
  // whenever the conversion must leave the input alone.
  std::string text;
  // The outcome expected only for a calendar whose expected text is empty. When the text is not
  // empty the loop expects kConverted instead, so a kUnsayable row still demands kConverted for
  // 西暦.
  Outcome outcome;
  // Expected 和暦 text with arabic numerals; it is normalised, so "S25.3.4" and "昭和弐拾五年参月四日" both
  // give "昭和25年3月4日", and year 1 is written 元.
  std::string wareki;
  // Expected 西暦 text. For "1872年12月31日" this is filled while the 和暦 side is empty, so one row
  // checks both a conversion and an unsayable day.
  std::string seireki;
};

// Each case is run twice, once for each calendar, so every row makes two checks of outcome and
// text.
TEST(WarekiTest, ReadsAndConvertsEveryFormAndBoundary) {
  // Boundary rows pair each era's last day with the next era's first day, in both directions, so
  // an off-by-one in the era table fails here.
  const std::vector<Case> cases = {
      // The forms of 西暦 and 和暦, full-width digits and letters, kanji numbers.
      {"1950年3月4日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"1950/3/4", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"1950-03-04", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"1950.3.4", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"１９５０年３月４日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"１９５０／３／４", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"西暦1950年3月4日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"一九五〇年三月四日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"千九百五十年三月四日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"昭和25年3月4日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"昭和 25年 3月 4日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"昭和二十五年三月四日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"昭和弐拾五年参月四日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"昭和２５年３月４日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"S25.3.4", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"s25/3/4", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"Ｓ２５．３．４", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"昭25.3.4", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"H1.1.8", Outcome::kConverted, "平成元年1月8日", "1989年1月8日"},
      {"H1-1-8", Outcome::kConverted, "平成元年1月8日", "1989年1月8日"},
      {"H元.1.8", Outcome::kConverted, "平成元年1月8日", "1989年1月8日"},
      {"M45.7.29", Outcome::kConverted, "明治45年7月29日", "1912年7月29日"},
      {"T15.12.24", Outcome::kConverted, "大正15年12月24日", "1926年12月24日"},
      {"明45.7.29", Outcome::kConverted, "明治45年7月29日", "1912年7月29日"},
      {"大15.12.24", Outcome::kConverted, "大正15年12月24日", "1926年12月24日"},
      {"平1.1.8", Outcome::kConverted, "平成元年1月8日", "1989年1月8日"},
      {"令1.5.1", Outcome::kConverted, "令和元年5月1日", "2019年5月1日"},
      {"令和2年1月2日", Outcome::kConverted, "令和2年1月2日", "2020年1月2日"},
      {"1950−3−4", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"1950‐3‐4", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"1950―3―4", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"一九五零年三月四日", Outcome::kConverted, "昭和25年3月4日", "1950年3月4日"},
      {"昭和貳拾五年參月壹日", Outcome::kConverted, "昭和25年3月1日", "1950年3月1日"},
      {"昭和二十五年十月十日", Outcome::kConverted, "昭和25年10月10日", "1950年10月10日"},
      {"R1.5.1", Outcome::kConverted, "令和元年5月1日", "2019年5月1日"},
      {"平成元年", Outcome::kConverted, "平成元年", "1989年"},
      {"昭和64年", Outcome::kConverted, "昭和64年", "1989年"},
      {"平成元年1月8日", Outcome::kConverted, "平成元年1月8日", "1989年1月8日"},
      {"昭和25年3月", Outcome::kConverted, "昭和25年3月", "1950年3月"},
      {"1950年", Outcome::kConverted, "昭和25年", "1950年"},
      // Blanks and the trailing 生, 死亡 or 没 stay apart, as typed.
      {"昭和25年3月4日生", Outcome::kConverted, "昭和25年3月4日生", "1950年3月4日生"},
      {"1950年3月4日 死亡", Outcome::kConverted, "昭和25年3月4日 死亡", "1950年3月4日 死亡"},
      {" 2020/1/2没　", Outcome::kConverted, " 令和2年1月2日没　", " 2020年1月2日没　"},
      // Every era's first and last day.
      {"1873年1月1日", Outcome::kConverted, "明治6年1月1日", "1873年1月1日"},
      {"1912年7月29日", Outcome::kConverted, "明治45年7月29日", "1912年7月29日"},
      {"1912年7月30日", Outcome::kConverted, "大正元年7月30日", "1912年7月30日"},
      {"1926年12月24日", Outcome::kConverted, "大正15年12月24日", "1926年12月24日"},
      {"1926年12月25日", Outcome::kConverted, "昭和元年12月25日", "1926年12月25日"},
      {"1989年1月7日", Outcome::kConverted, "昭和64年1月7日", "1989年1月7日"},
      {"1989年1月8日", Outcome::kConverted, "平成元年1月8日", "1989年1月8日"},
      {"2019年4月30日", Outcome::kConverted, "平成31年4月30日", "2019年4月30日"},
      {"2019年5月1日", Outcome::kConverted, "令和元年5月1日", "2019年5月1日"},
      {"明治6年1月1日", Outcome::kConverted, "明治6年1月1日", "1873年1月1日"},
      {"明治45年7月29日", Outcome::kConverted, "明治45年7月29日", "1912年7月29日"},
      {"大正元年7月30日", Outcome::kConverted, "大正元年7月30日", "1912年7月30日"},
      {"昭和64年1月7日", Outcome::kConverted, "昭和64年1月7日", "1989年1月7日"},
      {"平成31年4月30日", Outcome::kConverted, "平成31年4月30日", "2019年4月30日"},
      // 閏年.
      {"2000年2月29日", Outcome::kConverted, "平成12年2月29日", "2000年2月29日"},
      {"2024年2月29日", Outcome::kConverted, "令和6年2月29日", "2024年2月29日"},
      {"1900年2月29日", Outcome::kInvalid, "", ""},
      {"2023年2月29日", Outcome::kInvalid, "", ""},
      // Days that do not exist are never moved to a neighbour.
      {"1950年2月30日", Outcome::kInvalid, "", ""},
      {"1950年13月1日", Outcome::kInvalid, "", ""},
      {"1950年0月1日", Outcome::kInvalid, "", ""},
      {"1950/4/31", Outcome::kInvalid, "", ""},
      {"昭和65年", Outcome::kInvalid, "", ""},
      {"昭和64年2月", Outcome::kInvalid, "", ""},
      {"昭和64年1月8日", Outcome::kInvalid, "", ""},
      {"平成元年1月7日", Outcome::kInvalid, "", ""},
      {"平成31年5月1日", Outcome::kInvalid, "", ""},
      {"平成32年", Outcome::kInvalid, "", ""},
      {"令和0年", Outcome::kInvalid, "", ""},
      {"大正元年7月29日", Outcome::kInvalid, "", ""},
      {"明治5年12月31日", Outcome::kInvalid, "", ""},
      {"R0.5.1", Outcome::kInvalid, "", ""},
      // Day 0 is no day: never read as a year and a month.
      {"1950年3月0日", Outcome::kInvalid, "", ""},
      {"昭和25年3月0日", Outcome::kInvalid, "", ""},
      {"1950/3/0", Outcome::kInvalid, "", ""},
      {"昭和二十五年三月〇日", Outcome::kInvalid, "", ""},
      // Real days that 和暦 cannot say: before 明治6年, or a year of two eras.
      {"1872年12月31日", Outcome::kUnsayable, "", "1872年12月31日"},
      {"1989年", Outcome::kUnsayable, "", "1989年"},
      {"1989年1月", Outcome::kUnsayable, "", "1989年1月"},
      // Texts that are no date are left alone; blank texts too.
      {"不詳", Outcome::kNotDate, "", ""},
      {"昭和", Outcome::kNotDate, "", ""},
      {"25/3/4", Outcome::kNotDate, "", ""},
      {"1950/3-4", Outcome::kNotDate, "", ""},
      {"1950年3月4日頃", Outcome::kNotDate, "", ""},
      {"生", Outcome::kNotDate, "", ""},
      {"平成元", Outcome::kNotDate, "", ""},
      {"Sunday", Outcome::kNotDate, "", ""},
      {"12345/1/1", Outcome::kNotDate, "", ""},
      {"0950年", Outcome::kNotDate, "", ""},
      {"一九五〇〇年", Outcome::kNotDate, "", ""},
      {"昭和二三十年", Outcome::kNotDate, "", ""},
      {"昭和十十年", Outcome::kNotDate, "", ""},
      {"1950年3", Outcome::kNotDate, "", ""},
      {"1950年3月4", Outcome::kNotDate, "", ""},
      {"1950/3", Outcome::kNotDate, "", ""},
      {"1950/3/4/5", Outcome::kNotDate, "", ""},
      {"\xff\xfe", Outcome::kNotDate, "", ""},
      {"", Outcome::kEmpty, "", ""},
      {" \u3000", Outcome::kEmpty, "", ""},
  };
  for (const Case& c : cases) {
    // The pairs are built from the case's strings and unpacked by value, so `expected` is a local
    // string for this calendar.
    for (auto [calendar, expected] : {std::pair{Calendar::kWareki, c.wareki},
                                      std::pair{Calendar::kSeireki, c.seireki}}) {
      // Numerals are fixed to arabic, so every expected text in the table uses the digits 0 to 9.
      const Conversion got = convert_date(c.text, calendar, Numerals::kArabic);
      // An empty expectation means "left alone". For example, "1989年" has no 和暦 text, because 1989
      // holds both 昭和64年 and 平成元年; the 和暦 run therefore expects kUnsayable, while the 西暦 run
      // expects kConverted and "1989年".
      const bool converted = !expected.empty();
      EXPECT_EQ(got.outcome, converted ? Outcome::kConverted : c.outcome) << c.text;
      // When nothing is converted, the text must come back byte for byte, blanks and invalid UTF-8
      // included.
      EXPECT_EQ(got.text, converted ? expected : c.text) << c.text;
    }
  }
}

// Checks kanji and daiji output, then reads each written text back, so the formatter and the
// reader must agree on every numeral form.
TEST(WarekiTest, WritesNumeralsAsKanjiAndDaiji) {
  struct Numbered {
    // A month and day of 0 leave only the year, as in {1989, 0, 0}, whose year spans two eras.
    Date date;
    Calendar calendar;
    Numerals numerals;
    // Expected text; empty when format_date gives no value, either because the era cannot say the
    // day or because the day does not exist.
    std::string text;
  };
  // 西暦 kanji years are spelled digit by digit (1950 as 一九五〇), while daiji years use place words.
  // For example, 2024 gives 弐千, no hundreds, 弐拾, 四, which is 弐千弐拾四; ten is 拾 alone, not 壱拾.
  const std::vector<Numbered> cases = {
      {{1950, 3, 4}, Calendar::kWareki, Numerals::kKanji, "昭和二十五年三月四日"},
      {{1950, 3, 4}, Calendar::kWareki, Numerals::kDaiji, "昭和弐拾五年参月四日"},
      {{1950, 3, 4}, Calendar::kSeireki, Numerals::kKanji, "一九五〇年三月四日"},
      {{1950, 3, 4}, Calendar::kSeireki, Numerals::kDaiji, "千九百五拾年参月四日"},
      {{2024, 2, 29}, Calendar::kSeireki, Numerals::kDaiji, "弐千弐拾四年弐月弐拾九日"},
      {{2000, 10, 20}, Calendar::kSeireki, Numerals::kKanji, "二〇〇〇年十月二十日"},
      {{1989, 1, 8}, Calendar::kWareki, Numerals::kDaiji, "平成元年壱月八日"},
      {{1989, 1, 8}, Calendar::kWareki, Numerals::kKanji, "平成元年一月八日"},
      {{1998, 11, 30}, Calendar::kWareki, Numerals::kDaiji, "平成拾年拾壱月参拾日"},
      {{1998, 12, 31}, Calendar::kWareki, Numerals::kKanji, "平成十年十二月三十一日"},
      {{1950, 12, 21}, Calendar::kWareki, Numerals::kDaiji, "昭和弐拾五年拾弐月弐拾壱日"},
      {{1989, 0, 0}, Calendar::kWareki, Numerals::kKanji, ""},  // two eras
      {{1872, 12, 31}, Calendar::kWareki, Numerals::kKanji, ""},
      {{1950, 2, 30}, Calendar::kSeireki, Numerals::kArabic, ""},
  };
  for (const Numbered& c : cases) {
    // value_or("") turns a missing result into the empty string, so the rows that must fail
    // compare against "".
    EXPECT_EQ(format_date(c.date, c.calendar, c.numerals).value_or(""), c.text) << c.text;
    // A row with no text has nothing to read back.
    if (c.text.empty()) continue;
    // What is written reads back as the same day.
    const Reading r = read_date(c.text);
    EXPECT_EQ(r.status, DateStatus::kDate) << c.text;
    // The read date must equal the source date field by field, so a year-only entry would need
    // month and day 0 back.
    EXPECT_EQ(r.date, c.date) << c.text;
  }
  // Keeping the calendar as written changes only the numerals (and the separators).
  EXPECT_EQ(convert_date("S25.3.4生", std::nullopt, Numerals::kDaiji).text, "昭和弐拾五年参月四日生");
  // With no calendar given, the input's calendar is kept. Here 西暦 in kanji comes out digit by
  // digit, and the trailing 生 in the line above survives.
  EXPECT_EQ(convert_date("1950/3/4", std::nullopt, Numerals::kKanji).text, "一九五〇年三月四日");
}

// era_of gives an era name and a year within that era, or nothing.
TEST(WarekiTest, EraOfADay) {
  // 1989-01-08 is the first day of 平成, so its year within the era is 1.
  EXPECT_EQ(era_of({1989, 1, 8})->era, "平成");
  EXPECT_EQ(era_of({1989, 1, 8})->year, 1);
  // A month and day of 0 mean the whole year 1926, which two eras share, so there is no single era
  // to give.
  EXPECT_FALSE(era_of({1926, 0, 0}));  // 大正15年 and 昭和元年
  // The day before 明治6年 began, which the table of eras does not reach.
  EXPECT_FALSE(era_of({1872, 12, 31}));
}

// A hint shows the normalised input first, then " = " and the other calendar. Trailing words such
// as 生 are dropped. Unsayable, impossible and unreadable texts get a fixed Japanese message, and
// empty input gives an empty hint.
TEST(WarekiTest, HintsTellHowTheDateReadsInTheOtherCalendar) {
  // Kanji and daiji input is echoed with arabic numerals, as the 昭和弐拾五年参月四日 row shows.
  const std::pair<std::string, std::string> cases[] = {
      {"昭和25年3月4日", "昭和25年3月4日 = 1950年3月4日"},
      {"1950/3/4 生", "1950年3月4日 = 昭和25年3月4日"},
      {"H1.1.8", "平成元年1月8日 = 1989年1月8日"},
      {"平成元年", "平成元年 = 1989年"},
      {"昭和64年", "昭和64年 = 1989年"},
      {"昭和弐拾五年参月四日", "昭和25年3月4日 = 1950年3月4日"},
      {"1850年1月1日", "1850年1月1日（和暦では表せません）"},
      {"昭和64年1月8日", "存在しない日付です"},
      {"1950年3月0日", "存在しない日付です"},
      {"昭和25年3月0日", "存在しない日付です"},
      {"1950/3/0", "存在しない日付です"},
      {"いつか", "日付として読めません"},
      {"", ""},
  };
  // Each text is looked up on its own; the hint depends only on that text.
  for (const auto& [text, hint] : cases) EXPECT_EQ(date_hint(text), hint) << text;
}

}  // namespace
}  // namespace vemmo::wareki
