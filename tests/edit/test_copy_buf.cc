// The clipboard record of a person box and what each paste option takes from it.
#include <gtest/gtest.h>

#include "model/copy_buf.h"
#include "model/vemmo.h"

namespace vemmo {
namespace {

// Builds a box on the rect {50, 50, 130, 200} and feeds each text to both forms that take it: t[0]
// goes to zoku and tate_zoku, t[1] to name and the single tate_name column, and t[4] to addr and
// tate_addr. birth and die get no vertical copy here.
Vemmo box_with(const std::array<std::string, 5>& t, const BoxStyleRecord& s) {
  Vemmo b({50, 50, 130, 200}, s);
  b.zoku = t[0];
  b.name = t[1];
  b.birth = t[2];
  b.die = t[3];
  b.addr = t[4];
  b.tate_zoku = t[0];
  b.tate_name = Columns{true, {t[1]}};
  b.tate_addr = Columns{true, {t[4]}};
  return b;
}

TEST(CopyBufTest, EachOptionTakesItsGroupsAndTheRecordIsACopy) {
  // Several style groups differ from box_init_style(), so comparing against styled shows whether a
  // paste took the style or left the target's default.
  BoxStyleRecord styled = box_init_style();
  styled.texts[1] = {14, 1, 1};
  styled.dashptn = {4, 2};
  styled.colors = {"red", "blue", "green", "purple", "brown", "navy", "#ffeecc"};
  styled.diagline = both_diag;
  styled.diagptrn = {2, 2};
  Vemmo source = box_with({"長男", "山田太郎", "昭和1年", "令和2年", "東京都"}, styled);
  const CopyBuf buf = source.copy_buf();
  EXPECT_EQ(buf.texts, source.human());
  EXPECT_EQ(buf.tate_name, source.tate_name);
  EXPECT_EQ(buf.style, styled);

  // Later changes to the source do not reach the record.
  source.name = "別人";
  // dashptn is changed on the box, not on styled, so buf.style can still be compared with styled.
  source.tate_name.cols[0] = "別人";
  source.bg_color = "white";
  source.dashptn.push_back(9);
  EXPECT_EQ(buf.texts[1], "山田太郎");
  EXPECT_EQ(buf.tate_name.cols[0], "山田太郎");
  EXPECT_EQ(buf.style, styled);

  struct Case {
    int opt;
    bool texts, style;
  };
  // with_style should take both texts and style, no_style only the texts, and only_style only the
  // style.
  for (const Case& c :
       {Case{with_style, true, true}, Case{no_style, true, false}, Case{only_style, false, true}}) {
    SCOPED_TRACE(c.opt);
    // A fresh target in each case keeps one paste from feeding the next; its default style is what
    // an option that skips style must leave.
    Vemmo target = box_with({"妻", "花子", "", "", "大阪府"}, box_init_style());
    target.absid = 7;
    target.lineids = {3};
    target.memoids = {4};
    const Vemmo before = target;
    target.paste_from(buf, c.opt);
    EXPECT_EQ(target.human(), c.texts ? buf.texts : before.human());
    EXPECT_EQ(target.tate_zoku, c.texts ? buf.tate_zoku : before.tate_zoku);
    EXPECT_EQ(target.tate_name, c.texts ? buf.tate_name : before.tate_name);
    EXPECT_EQ(target.tate_addr, c.texts ? buf.tate_addr : before.tate_addr);
    EXPECT_EQ(target.style_record(), c.style ? styled : box_init_style());
    // The box keeps who and where it is.
    EXPECT_EQ(target.absid, 7);
    EXPECT_EQ(target.kukei, before.kukei);
    EXPECT_EQ(target.lineids, before.lineids);
    EXPECT_EQ(target.memoids, before.memoids);
  }
}

}  // namespace
}  // namespace vemmo
