// Where a box's date column starts, and the sizes its texts are drawn at to stay in the box.
#include <gtest/gtest.h>

#include "model/box_layout.h"
#include "model/vemmo.h"
#include "model/box_style.h"
#include "text/tategaki.h"

namespace vemmo {
namespace {

TEST(BoxLayout, ShownRowsStopAtTheLastRowWithSomethingInIt) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0},
      {" ", 0},
      {"被\n相\n続\n人", 4},
      {"長\n男\n\u3000", 2},
      {"\u3000\n長", 2},
      {"ＣＡ\nＤＢ\nＥ\u3000", 3},
      {"\n\n", 0},
  };
  for (const auto& [form, rows] : cases) EXPECT_EQ(shown_rows(form), rows) << form;
}

// The date keeps its own start while the relationship's last row ends at or above it. Once the
// relationship reaches past it, the date starts 3 pixels below that row. For the second-row box,
// four rows of 13 end at 280 + 3 + 52 = 335, so the date starts at 338.
TEST(BoxLayout, DatesStartBelowARelationshipThatReachesThem) {
  struct Case {
    const char* what;
    double top, bottom;
    int date_size;
    std::size_t date_rows;
    bool four;
    int zoku_size;
    std::size_t zoku_rows;
    double expected;
  };
  // Default sizes: rows of 13 pixels; the relationship's rows start at top + 3.
  const Case cases[] = {
      {"two rows above an eight-part date", 50, 200, 10, 8, false, 10, 2, 93},
      {"three rows end at 92, one above the date", 50, 200, 10, 8, false, 10, 3, 93},
      {"four rows end at 105: the date starts 3 below", 50, 200, 10, 8, false, 10, 4, 108},
      {"four rows above a short date", 50, 200, 10, 4, false, 10, 4, 145},
      {"no relationship shown", 50, 200, 10, 11, false, 10, 0, 54},
      {"one row above an eleven-part date", 50, 200, 10, 11, false, 10, 1, 69},
      {"a four-digit group takes a row more", 50, 200, 10, 4, true, 10, 4, 132},
      {"a four-digit group reached", 50, 200, 10, 7, true, 10, 4, 108},
      {"12 pt relationship touching 8 pt dates", 50, 200, 8, 8, false, 12, 4, 117},
      {"12 pt relationship over 8 pt dates", 50, 200, 8, 8, false, 12, 5, 136},
      {"a box of the second row", 280, 430, 10, 8, false, 10, 4, 338},
  };
  // The arguments follow the order of Case's fields, so a new field must be placed in both.
  for (const Case& c : cases)
    EXPECT_EQ(date_top(c.top, c.bottom, c.date_size, c.date_rows, c.four, c.zoku_size, c.zoku_rows),
              c.expected)
        << c.what;
}

// A box of the first cell with the default style, its texts laid out as the dialog does.
Vemmo box_with(const std::array<std::string, 5>& t, BoxSizes sizes = {10, 12, 10, 10}) {
  // The rectangle is the first cell, the same one BoxTest places boxes in. The address size is not
  // set and keeps the style's value.
  Vemmo b({50, 50, 130, 200}, box_init_style());
  b.tate_zoku = zentategaki(t[0]);
  b.tate_name = Columns{true, memotatenaka(t[1])};
  b.tate_birth = tatedatestr(t[2]);
  b.tate_die = tatedatestr(t[3]);
  b.tate_addr = Columns{true, memotatenaka(t[4])};
  // The order of BoxSizes used here is relationship, name, birth date, death date. The expected
  // arrays below follow this order.
  b.size_zoku = sizes[0];
  b.size_name = sizes[1];
  b.size_birth = sizes[2];
  b.size_die = sizes[3];
  return b;
}

// fit.chosen must equal the stored sizes in every case, while fit.drawn may shrink. For example,
// "被相続人" above an eight-part date draws at 8 and 9 pt. Sizes stop at 6 pt; fields that still spill
// over are listed in overflowing. A size already under 6 is never raised.
TEST(BoxLayout, TextsThatLeaveTheBoxAreDrawnAtTheLargestSizeThatFits) {
  struct Case {
    const char* what;
    std::array<std::string, 5> texts;
    BoxSizes chosen, drawn;
    std::vector<BoxField> overflowing;
  };
  using enum BoxField;
  // This lets kZoku, kBirth and kDie be written without the BoxField prefix.
  const Case cases[] = {
      {"an ordinary box stays as it is",
       {"長男", "山田　太郎", "昭和25年3月4日", "令和5年6月7日", "東京都千代田区"},
       {10, 12, 10, 10}, {10, 12, 10, 10}, {}},
      {"a large relationship that fits stays as it is",
       {"長男", "山田太郎", "平成29年3月31日", "", ""}, {14, 12, 10, 10}, {14, 12, 10, 10}, {}},
      {"three name columns touch the side columns but stand clear of them",
       {"長女", "山田一\n花子二\n太郎三", "平成29年3月31日", "令和5年6月7日", ""},
       {10, 12, 10, 10}, {10, 12, 10, 10}, {}},
      {"a four-character relationship above an eight-part date",
       {"被相続人", "山田花子", "平成29年3月31日", "", ""}, {10, 12, 10, 10}, {8, 12, 9, 10}, {}},
      {"a marked relationship beside a date in 漢数字",
       {"妻（申出人）", "山田花子", "昭和二十五年三月四日", "", ""},
       {10, 12, 10, 10}, {6, 12, 7, 10}, {}},
      {"the same beside 大字",
       {"妻（申出人）", "山田花子", "昭和弐拾五年参月四日", "", ""},
       {10, 12, 10, 10}, {6, 12, 7, 10}, {}},
      {"a name longer than the box",
       {"", "山田太郎兵衛門左衛門", "", "", ""}, {10, 12, 10, 10}, {10, 11, 10, 10}, {}},
      {"a death date in 漢数字 longer than the box",
       {"", "", "", "平成三十一年十二月三十一日", ""}, {10, 12, 10, 10}, {10, 12, 10, 8}, {}},
      {"a name of four columns on the death date",
       {"", "山\n田\n太\n郎", "", "令和5年6月7日", ""}, {10, 12, 10, 10}, {10, 8, 10, 9}, {}},
      {"even 6 pt cannot fit",
       {"長男（被代襲者）", "", "令和元年十二月三十一日", "", ""},
       {10, 12, 10, 10}, {6, 12, 6, 10}, {kZoku, kBirth}},
      {"a size chosen under 6 pt is not made larger",
       {"", "", "", "平成三十一年十二月三十一日午後十一時五十九分ころ病院にて死亡", ""}, {10, 12, 10, 5}, {10, 12, 10, 5}, {kDie}},
  };
  for (const Case& c : cases) {
    // The box is rebuilt for each case, so no case sees the sizes or texts of another.
    const BoxFit fit = fit_box(box_with(c.texts, c.chosen));
    EXPECT_EQ(fit.chosen, c.chosen) << c.what;
    EXPECT_EQ(fit.drawn, c.drawn) << c.what;
    EXPECT_EQ(fit.overflowing, c.overflowing) << c.what;
  }
}

// The note is empty when nothing shrinks. Otherwise it names each shrunk field as chosen→drawn.
// When a field cannot fit even at 6 pt, it gives a different sentence naming those fields.
TEST(BoxLayout, TheNoteTellsWhatIsDrawnSmaller) {
  EXPECT_EQ(fit_note(fit_box(box_with({"長男", "山田太郎", "昭和25年3月4日", "", ""}))), "");
  EXPECT_EQ(fit_note(fit_box(box_with({"被相続人", "山田花子", "平成29年3月31日", "", ""}))),
            "ボックスに収まるよう小さく表示しています（続柄 10→8pt、生年月日 10→9pt）");
  EXPECT_EQ(fit_note(fit_box(box_with({"長男（被代襲者）", "", "令和元年十二月三十一日", "", ""}))),
            "続柄・生年月日は6ptまで小さくしてもボックスに収まりません");
}

}  // namespace
}  // namespace vemmo
