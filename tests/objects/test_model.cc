// Document objects as values: field order, optional fields, kept attributes, round trips.
#include <gtest/gtest.h>

#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"

namespace vemmo {
namespace {

// Collects the attribute names of an instance's state in their stored order, so the tests can
// check both which fields are written and at which position.
std::vector<std::string> keys(const Value& v) {
  std::vector<std::string> out;
  for (const auto& [k, x] : v.as_instance().state.items) out.push_back(k.as_str());
  return out;
}

// A new box writes 51 attributes. Setting x, y and skuid adds three more, for 54, and the first
// added key, skuid, lands at index 51.
TEST(Model, BoxFieldsComeInConstructorOrderAndDragFieldsOnlyOnceSet) {
  Vemmo b({50, 50, 130, 200}, box_init_style());
  b.set_font_size_style("IPA明朝");
  Value v = b.to_value();
  EXPECT_EQ(v.as_instance().module, "__main__");
  EXPECT_EQ(v.as_instance().name, "Vemmo");
  auto k = keys(v);
  ASSERT_EQ(k.size(), 51u);
  EXPECT_EQ(k.front(), "type");
  EXPECT_EQ(k[2], "kukei");
  EXPECT_EQ(k[17], "size_zoku");
  EXPECT_EQ(k.back(), "kuid");
  // The name form is "" until the dialog made a list; fonts are tuples once computed.
  EXPECT_EQ(*v.as_instance().state.find("tate_name"), Value(""));
  EXPECT_EQ(*v.as_instance().state.find("namefont"), Value(Tuple{{Value("IPA明朝"), Value(12)}}));

  b.x = 60;
  b.y = 70;
  b.skuid = 42;
  b.tate_name = Columns{true, {"山\n田"}};
  b.name_bold = 1;
  // namefont is computed by set_font_size_style, so it must run again after name_bold changes for
  // "bold" to appear as the tuple's third element.
  b.set_font_size_style("IPA明朝");
  v = b.to_value();
  k = keys(v);
  EXPECT_EQ(k.size(), 54u);
  EXPECT_EQ(k[51], "skuid");
  EXPECT_EQ(*v.as_instance().state.find("namefont"),
            Value(Tuple{{Value("IPA明朝"), Value(12), Value("bold")}}));

  // Reading the value back and writing it again must give an identical value; evx was never set,
  // so it stays empty after the round trip.
  auto back = Vemmo::from_value(v);
  EXPECT_EQ(back->to_value(), v);
  EXPECT_EQ(back->tate_name.cols, std::vector<std::string>{"山\n田"});
  EXPECT_FALSE(back->evx.has_value());
}

TEST(Model, UnknownAttributesAreKeptAndWrittenBack) {
  Vemmo b({50, 50, 130, 200}, box_init_style());
  Value v = b.to_value();
  // An attribute the model does not know is added by hand; from_value must carry it through to the
  // next to_value.
  v.as_instance().state.set("future_field", Value(List{{Value(1), Value("x")}}));
  // An earlier version had no memoids.
  auto& items = v.as_instance().state.items;
  // Removing memoids mimics an older file; from_value must then fall back to an empty list rather
  // than fail.
  std::erase_if(items, [](const auto& kv) { return kv.first.as_str() == "memoids"; });
  auto back = Vemmo::from_value(v);
  EXPECT_TRUE(back->memoids.empty());
  Value again = back->to_value();
  EXPECT_EQ(*again.as_instance().state.find("future_field"), Value(List{{Value(1), Value("x")}}));
}

TEST(Model, MemoBoxidIsNoneWhenUnlinkedAndKeepIsOptional) {
  MemoText m;
  m.coords = {300, 200};
  Value v = m.to_value();
  auto k = keys(v);
  // An unlinked memo writes 15 attributes, with boxid last and holding None.
  ASSERT_EQ(k.size(), 15u);
  EXPECT_EQ(k[14], "boxid");
  EXPECT_TRUE(v.as_instance().state.find("boxid")->is_none());

  m.boxid = 7;
  // keep takes a snapshot of the memo before x changes; once set, it is written at index 15, right
  // after boxid.
  m.keep = m.to_value(false);
  m.x = 1;
  v = m.to_value();
  EXPECT_EQ(*v.as_instance().state.find("boxid"), Value(7));
  EXPECT_EQ(keys(v)[15], "keep");
  auto back = MemoText::from_value(v);
  EXPECT_EQ(back->boxid, 7);
  EXPECT_EQ(back->to_value(), v);
  EXPECT_EQ(keys(back->keep.value()).size(), 15u);  // a press snapshot holds no keep of its own

  // Files of earlier versions have no boxid: an unlinked memo.
  auto& items = v.as_instance().state.items;
  // Without a boxid key, from_value must give an empty optional rather than a linked memo.
  std::erase_if(items, [](const auto& kv) { return kv.first.as_str() == "boxid"; });
  EXPECT_FALSE(MemoText::from_value(v)->boxid.has_value());
}

TEST(Model, LineDragFieldsOnlyOnceSet) {
  Setsuzoku l;
  l.twoof = "fuhu";
  l.frtoids = {1, 2};
  l.linecoords = {130, 125, 190, 125};
  // With only kind, ends and route set, a line writes 11 attributes; x, y, keep and movtarget add
  // four more, for 15, with keep at index 13.
  EXPECT_EQ(keys(l.to_value()).size(), 11u);
  l.x = 150;
  l.y = 125;
  l.keep = l.linecoords;
  l.movtarget = Value(List{{Value("y"), Value(0)}});
  auto k = keys(l.to_value());
  EXPECT_EQ(k.size(), 15u);
  EXPECT_EQ(k[13], "keep");
  EXPECT_EQ(Setsuzoku::from_value(l.to_value())->to_value(), l.to_value());
}

}  // namespace
}  // namespace vemmo
