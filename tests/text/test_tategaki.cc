// Tests of the vertical forms and of the white-space set they strip with.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/kiwaro.h"
#include "text/tategaki.h"
#include "text/unicode.h"

namespace vemmo {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

// Removing a mark until none is left: a removal that brings two halves together removes those
// too, as erasing the first occurrence again and again would.
TEST(UnicodeTest, EraseAllRemovesUntilNoneIsLeft) {
  struct Case {
    std::string text, part, left;
  };
  const std::vector<Case> cases = {
      {"a##b##", "##", "ab"},           {"###", "##", "#"},
      {"申出申出人人", "申出人", ""},   {"被代襲者（申出人）", "代襲者", "被（申出人）"},
      {"＃＃1＃＃＃", "＃＃", "1＃"},   {"", "x", ""},
      {"abc", "", "abc"},             {"aab", "ab", "a"},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    unicode::erase_all(s, c.part);
    EXPECT_EQ(s, c.left) << c.text << " - " << c.part;
  }
}

TEST(TategakiTest, Zentategaki) {
  const std::vector<TextCase> cases = {
      {"ABC-ー", "Ａ\nＢ\nＣ\n\u2212\n｜"},
      {"￥一", "一"},
      {"AB\nCDE", "ＣＡ\nＤＢ\nＥ\u3000"},
      {"A\n\nB", "Ｂ\u3000Ａ"},  // an empty middle line is a column of fill
      {"ー一‐｜|ｰ", "｜\n｜\n｜\n｜\n｜\n｜"},
      {"-\u2212", "\u2212\n\u2212"},
      {"\\|", "一"},  // a typed backslash asks for 一 too
      {"￥ー￥‐￥｜", "一\n一\n一"},
      {"￥￥一", "￥\n一"},
      {"￥一一", "一\n｜"},
      {"￥A", "￥\nＡ"},
      {"ｶﾞｷﾞ長男", "ガ\nギ\n長\n男"},
      {"𠮷田", "𠮷\n田"},
      {"a b", "ａ\n\u3000\nｂ"},
      {"  長女\u3000\n", "長\n女"},
      {"", ""},
      {" \u3000\n\t", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(zentategaki(c.input), c.expected) << c.input;
}

TEST(TategakiTest, Tatedatestr) {
  const std::vector<TextCase> cases = {
      {"平成29年3月31日", "平\n成\n29\n年\n3\n月\n31\n日"},
      {"2017", "20\n17"},
      {"123", "12\n3"},
      {"5", "5"},
      {"２０１７年", "20\n17\n年"},
      {"H1-2", "Ｈ\n1\n\u2212\n2"},
      {"R1 5", "Ｒ\n1\n\u3000\n5"},  // an inner space stays as a row
      {"ｶﾞ12", "ガ\n12"},
      {"𠮷12", "𠮷\n12"},
      {"  昭和1年 ", "昭\n和\n1\n年"},
      {"", ""},
      {"   ", ""},
      {"\u3000\u3000", ""},
      // The long-vowel mark stands upright as in the full-width style; other dashes stay.
      {"ルーシー", "ル\n｜\nシ\n｜"},
      {"ｾﾝﾀｰ2", "セ\nン\nタ\n｜\n2"},
      {"1ー2", "1\n｜\n2"},
      {"一‐-", "一\n‐\n\u2212"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(tatedatestr(c.input), c.expected) << c.input;
}

struct ColumnsCase {
  std::string input;
  std::vector<std::string> expected;
};

TEST(TategakiTest, Memotatenaka) {
  const std::vector<ColumnsCase> cases = {
      {"##ABC", {"Ａ\nＢ\nＣ"}},
      {"1-2##3-4", {"1\n\u2212\n2\n３\n\u2212\n４"}},
      {"＃＃12", {"１\n２"}},  // full-width ＃＃ is a marker too
      {"1#2", {"1\n＃\n2"}},
      {"###1", {"＃\n１"}},
      {"####12", {"12"}},
      // A marker at the end of the first line holds for the following lines.
      {"1##\n23\n45", {"1", "２\n３", "４\n５"}},
      {"##\n12\n3##45", {"", "１\n２", "３\n45"}},
      {"12\n\n34", {"12", "", "34"}},
      {"\n", {"", ""}},
      {"", {""}},
      {"1## ##2", {"1\n\n2"}},  // a blank segment still switches
      {"１２ＡＢ", {"12\nＡ\nＢ"}},
      {"1\u30002", {"1\n\u3000\n2"}},  // ideographic spaces are kept
      {"ｱｲ\n長男", {"ア\nイ", "長\n男"}},
      {"𠮷田\n##𠮷", {"𠮷\n田", "𠮷"}},
      // A name or address with the long-vowel mark: upright with "##" or without.
      {"メアリー", {"メ\nア\nリ\n｜"}},
      {"##メアリー", {"メ\nア\nリ\n｜"}},
      {"センター1\nコーポ", {"セ\nン\nタ\n｜\n1", "コ\n｜\nポ"}},
  };
  for (const ColumnsCase& c : cases) EXPECT_EQ(memotatenaka(c.input), c.expected) << c.input;
}

TEST(TategakiTest, MemotatenakaFontsample) {
  const std::string address = "あの県あの市とある町\n大字某２３４５\nABCマンション２３号";
  const std::vector<ColumnsCase> cases = {
      {address,
       {"あ\nの\n県\nあ\nの\n市\nと\nあ\nる\n町", "大\n字\n某\n23\n45",
        "Ａ\nＢ\nＣ\nマ\nン\nシ\nョ\nン\n23\n号"}},
      {"##" + address,
       {"あ\nの\n県\nあ\nの\n市\nと\nあ\nる\n町", "大\n字\n某\n２\n３\n４\n５",
        "Ａ\nＢ\nＣ\nマ\nン\nシ\nョ\nン\n２\n３\n号"}},
      {"12\u300034", {"12", "34"}},
      {"12 \n\n\t34", {"12", "34"}},
      {" 1##2 3 ", {"1\n２", "３"}},
      {"", {}},
      {"\n\u3000\n", {}},
  };
  for (const ColumnsCase& c : cases)
    EXPECT_EQ(memotatenaka_fontsample(c.input), c.expected) << c.input;
}

TEST(TategakiTest, InvalidUtf8Fails) {
  const std::string bad = "1\xFF";
  for (auto layout : {&zentategaki, &tatedatestr}) {
    try {
      layout(bad);
      ADD_FAILURE() << "no error";
    } catch (const kiwaro::Error& e) {
      EXPECT_STREQ(e.what(), "You must set unicode string");
    }
  }
  EXPECT_THROW(memotatenaka(bad), kiwaro::Error);
  EXPECT_THROW(memotatenaka_fontsample(bad), kiwaro::Error);
}

// The white space that every strip and split uses, and nothing else.
const std::vector<char32_t> kWhiteSpace = {
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,
    0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
    0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

TEST(WhiteSpaceTest, IsExactlyTheTable) {
  const std::set<char32_t> spaces(kWhiteSpace.begin(), kWhiteSpace.end());
  for (char32_t c = 0; c <= 0x10FFFF; ++c)
    ASSERT_EQ(unicode::is_space(c), spaces.count(c) == 1) << std::hex << "U+" << std::uint32_t{c};
}

TEST(WhiteSpaceTest, EveryEntryIsStrippedAndSplitsWords) {
  for (char32_t space : kWhiteSpace) {
    std::string s;
    unicode::append_utf8(s, space);
    const std::string padded = s + s + "5" + s;
    EXPECT_EQ(unicode::strip(std::string_view(padded)), "5") << std::hex << std::uint32_t{space};
    EXPECT_EQ(tatedatestr(padded), "5") << std::hex << std::uint32_t{space};
    EXPECT_EQ(zentategaki(s + "a" + s), "ａ") << std::hex << std::uint32_t{space};
    EXPECT_EQ(memotatenaka_fontsample("1" + s + "2"), (std::vector<std::string>{"1", "2"}))
        << std::hex << std::uint32_t{space};
    EXPECT_EQ(unicode::split_words_utf8(s + "東京" + s + s + "都" + s),
              (std::vector<std::string_view>{"東京", "都"}))
        << std::hex << std::uint32_t{space};
  }
  // Look-alikes that are not white space stay.
  for (const std::string kept : {"\u200B", "\uFEFF", "\u180E", "\u3164"}) {
    const std::string text = kept + "a" + kept;
    EXPECT_EQ(unicode::strip(std::string_view(text)), text);
  }
  // Bytes that are not UTF-8 are not white space either.
  EXPECT_EQ(unicode::strip(std::string_view(" \xFF \x80 ")), "\xFF \x80");
  EXPECT_EQ(unicode::split_words_utf8(" \xFF \x80 "), std::nullopt);
  EXPECT_EQ(unicode::split_words_utf8("　 "), std::vector<std::string_view>{});
}

TEST(Utf8Test, CharStartsAreWhereEachCharacterBegins) {
  EXPECT_EQ(unicode::char_starts("平成1年"), (std::vector<std::size_t>{0, 3, 6, 7}));
  EXPECT_EQ(unicode::char_starts("a\u00E9\U0001F600z"), (std::vector<std::size_t>{0, 1, 3, 7}));
  EXPECT_EQ(unicode::char_starts(""), std::vector<std::size_t>{});
  for (const char* bad : {"\xFF", "a\xE3\x81", "\xED\xA0\x80", "\xC0\xAF"})
    EXPECT_EQ(unicode::char_starts(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace vemmo
