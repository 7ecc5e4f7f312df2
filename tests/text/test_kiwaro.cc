// Tests of the width converter: tables, both directions, the sound-mark rules and the errors.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/kiwaro.h"
#include "text/unicode.h"

namespace vemmo::kiwaro {
namespace {

struct Case {
  std::string text;
  int mode;
  std::string ignore;
  std::string expected;
};

TEST(KiwaroTest, Z2h) {
  const std::vector<Case> cases = {
      {"ガ", ALL, "", "ｶﾞ"},
      {"パピ", ALL, "", "ﾊﾟﾋﾟ"},
      {"ＡＢｃ１２３", ALL, "", "ABc123"},
      {"Ａ－", ALL, "", "A－"},  // U+FF0D has no partner
      {"\u201D\u2019\u2018", ALL, "", "\"'`"},
      {"\u201C", ALL, "", "\u201C"},
      {"\u2212￥〜\u3000", ALL, "", "-\\~ "},
      {"＂＇＼｀～", ALL, "", "＂＇＼｀～"},  // the six full-width forms without a pair
      {"。、・「」ー゛゜", ALL, "", "｡､･｢｣ｰﾞﾟ"},
      {"ヲァッン", ALL, "", "ｦｧｯﾝ"},
      {"ひらがな漢字ゐヰ", ALL, "", "ひらがな漢字ゐヰ"},
      {"𠮷田ガ", ALL, "", "𠮷田ｶﾞ"},
      {"", ALL, "", ""},
      {"", 0, "", ""},
      {"ＡＢ１ガ", 0, "", "ＡＢ１ガ"},
      {"ＡＢ１ガ", ASCII, "", "AB１ガ"},
      {"ＡＢ１ガ", DIGIT, "", "ＡＢ1ガ"},
      {"ＡＢ１ガ", KANA, "", "ＡＢ１ｶﾞ"},
      {"Ａ\u3000１ガ", ASCII | DIGIT, "\u3000", "A\u30001ガ"},
      {"ＡＢ", ALL, "Ｂ", "AＢ"},
      {"ＡＢ", ALL, "ＢＡ", "ＡＢ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(z2h(c.text, c.mode, c.ignore), c.expected)
        << c.text << " mode " << c.mode << " ignore " << c.ignore;
  }
}

TEST(KiwaroTest, H2z) {
  const std::vector<Case> cases = {
      {"ｶﾞｷﾞ", ALL, "", "ガギ"},
      {"ｳﾞﾊﾟﾎﾟ", ALL, "", "ヴパポ"},
      {"ｱﾞ", ALL, "", "ア゛"},
      {"ﾞ", ALL, "", "゛"},  // a mark at the very start converts alone
      {"ﾟｶ", ALL, "", "゜カ"},
      {"ﾞﾞ", ALL, "", "゛゛"},
      {"ｶﾞﾞ", ALL, "", "ガ゛"},  // two marks in a row
      {"ﾅﾞ", ALL, "", "ナ゛"},
      {"ﾊﾟﾞ", ALL, "", "パ゛"},
      {"ｶﾟ", ALL, "", "カ゜"},
      {"Aﾞ", ALL, "", "Ａ゛"},
      {"𠮷ﾞ", ALL, "", "𠮷゛"},
      {"ｶﾞ", ASCII | DIGIT, "", "ｶﾞ"},
      {"ﾞ", ASCII | DIGIT, "", "ﾞ"},
      {"Aｶﾞ1", KANA, "", "Aガ1"},
      {"Aｶﾞ1", ASCII, "", "Ａｶﾞ1"},
      {"Aｶﾞ1", DIGIT, "", "Aｶﾞ１"},
      {"Aｶﾞ1", 0, "", "Aｶﾞ1"},
      {"", ALL, "", ""},
      {" \"'-\\`~|", ALL, "", "\u3000\u201D\u2019\u2212￥\u2018〜｜"},
      {"｡､･｢｣ｰｦｧｯﾝ", ALL, "", "。、・「」ーヲァッン"},
      {"ひらがな漢字", ALL, "", "ひらがな漢字"},
      {"A B", ALL, " ", "Ａ Ｂ"},
      {"ｶﾞ", ALL, "ﾞ", "カﾞ"},
      // The mark looks at the raw previous character, even when that one was ignored.
      {"ｶﾞ", ALL, "ｶ", "ガ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(h2z(c.text, c.mode, c.ignore), c.expected)
        << c.text << " mode " << c.mode << " ignore " << c.ignore;
  }
}

TEST(KiwaroTest, BadArgumentsFailWithTheirMessage) {
  struct Bad {
    std::string text;
    int mode;
    std::string message;
  };
  const std::vector<Bad> cases = {
      {"\xFF", ALL, "You must set unicode string"},
      {"ab\xE3\x81", ALL, "You must set unicode string"},    // cut short
      {"\xC0\xAF", ALL, "You must set unicode string"},      // overlong
      {"\xED\xA0\x80", ALL, "You must set unicode string"},  // surrogate
      {"\xF4\x90\x80\x80", ALL, "You must set unicode string"},
      {"\xFF", 8, "You must set unicode string"},  // the text is checked first
      {"abc", 8, "Invalid mode value"},
      {"abc", -1, "Invalid mode value"},
      {"", 8, "Invalid mode value"},
  };
  for (const Bad& c : cases) {
    for (auto convert : {&z2h, &h2z}) {
      try {
        convert(c.text, c.mode, "");
        ADD_FAILURE() << "no error for mode " << c.mode;
      } catch (const Error& e) {
        EXPECT_STREQ(e.what(), c.message.c_str()) << "mode " << c.mode;
      }
    }
  }
  EXPECT_THROW(z2h("a", 8), std::invalid_argument);
}

TEST(KiwaroTest, TablesHoldTheirPairs) {
  EXPECT_EQ(ascii_pairs().size(), 85u);
  EXPECT_EQ(digit_pairs().size(), 10u);
  EXPECT_EQ(kana_pairs().size(), 89u);

  // ASCII: every printable character but the digits, at +0xFEE0 apart from seven.
  const std::map<std::string, std::string> exceptions = {
      {" ", "\u3000"}, {"\"", "\u201D"}, {"'", "\u2019"}, {"-", "\u2212"},
      {"\\", "￥"},    {"`", "\u2018"},  {"~", "〜"},
  };
  std::set<std::string> han_side;
  for (const Pair& pair : ascii_pairs()) {
    han_side.insert(pair.han);
    const char32_t c = static_cast<unsigned char>(pair.han[0]);
    const auto exception = exceptions.find(pair.han);
    std::string regular;
    unicode::append_utf8(regular, c + 0xFEE0);
    EXPECT_EQ(pair.zen, exception == exceptions.end() ? regular : exception->second) << pair.han;
  }
  EXPECT_EQ(han_side.size(), 85u);
  for (const auto& [han, zen] : exceptions) EXPECT_TRUE(han_side.count(han)) << han;

  // Kana: each half-width letter with the full-width letter of the same sound.
  const std::u32string half = U"ｦｧｨｩｪｫｬｭｮｯｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ";
  const std::u32string full =
      U"ヲァィゥェォャュョッアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモ"
      U"ヤユヨラリルレロワン";
  ASSERT_EQ(half.size(), 55u);
  ASSERT_EQ(full.size(), 55u);
  for (std::size_t i = 0; i < half.size(); ++i) {
    const std::string h = unicode::encode_utf8(half.substr(i, 1));
    const std::string z = unicode::encode_utf8(full.substr(i, 1));
    EXPECT_EQ(h2z(h), z);
    EXPECT_EQ(z2h(z), h);
  }
}

// Voiced and semi-voiced letters with the letter they are made from, as the spacing marks
// ゛ and ゜ would have to follow it.
std::map<std::string, std::string> joined_letters() {
  const std::u32string voiced = U"ヴガギグゲゴザジズゼゾダヂヅデドバビブベボ";
  const std::u32string voiced_base = U"ウカキクケコサシスセソタチツテトハヒフヘホ";
  const std::u32string semi = U"パピプペポ";
  const std::u32string semi_base = U"ハヒフヘホ";
  std::map<std::string, std::string> joined;
  for (std::size_t i = 0; i < voiced.size(); ++i)
    joined[unicode::encode_utf8(voiced_base.substr(i, 1)) + "゛"] =
        unicode::encode_utf8(voiced.substr(i, 1));
  for (std::size_t i = 0; i < semi.size(); ++i)
    joined[unicode::encode_utf8(semi_base.substr(i, 1)) + "゜"] =
        unicode::encode_utf8(semi.substr(i, 1));
  return joined;
}

// Half-width and back gives the text again, for every character and every two characters of the
// full-width side, except that a letter followed by the spacing mark that it pairs with comes
// back as one letter.
TEST(KiwaroTest, FullWidthRoundTrip) {
  std::vector<std::string> zen;
  for (const auto* table : {&ascii_pairs(), &digit_pairs(), &kana_pairs()})
    for (const Pair& pair : *table) zen.push_back(pair.zen);
  ASSERT_EQ(zen.size(), 184u);

  const std::map<std::string, std::string> joined = joined_letters();
  ASSERT_EQ(joined.size(), 26u);
  std::size_t exceptions = 0;
  for (const std::string& first : zen) {
    EXPECT_EQ(h2z(z2h(first, ALL), ALL), first);
    for (const std::string& second : zen) {
      const std::string text = first + second;
      const auto it = joined.find(text);
      const std::string& expected = it == joined.end() ? text : it->second;
      exceptions += it != joined.end();
      ASSERT_EQ(h2z(z2h(text, ALL), ALL), expected) << text;
    }
  }
  EXPECT_EQ(exceptions, 26u);
  EXPECT_EQ(h2z(z2h("カ゛", ALL), ALL), "ガ");
}

}  // namespace
}  // namespace vemmo::kiwaro
