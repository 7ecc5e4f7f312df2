// The converter's pure pieces: numbers, colours, dashes, escaping, shapes and serialisation.
#include <gtest/gtest.h>

#include <stdexcept>

#include "export/plumvex.h"
#include "export/svg_format.h"
#include "export/svg_shapes.h"

namespace vemmo::svg {
namespace {

// Serialises one element into a fresh string, so a test can compare the whole markup, attributes
// and text together.
std::string text_of(const Element& e) {
  std::string s;
  e.serialize(s);
  return s;
}

TEST(FmtFloat, ShortestRoundTripWithPointZeroAndExponents) {
  const std::pair<double, const char*> cases[] = {{50.0, "50.0"},
                                                  {62.5, "62.5"},
                                                  {-3.0, "-3.0"},
                                                  {0.0, "0.0"},
                                                  {-0.0, "-0.0"},
                                                  {0.1 + 0.2, "0.30000000000000004"},
                                                  {1e-05, "1e-05"},
                                                  {2.5e-07, "2.5e-07"},
                                                  {0.0001, "0.0001"},
                                                  {1e15, "1000000000000000.0"},
                                                  {1e16, "1e+16"},
                                                  {1.5e16, "1.5e+16"},
                                                  {1e100, "1e+100"},
                                                  {123456789.125, "123456789.125"},
                                                  {32.49999999999999, "32.49999999999999"}};
  for (auto [v, want] : cases) EXPECT_EQ(fmt_float(v), want) << v;
  // fmt_fixed3 always writes exactly three decimals, for negative values too.
  EXPECT_EQ(fmt_fixed3(916), "916.000");
  EXPECT_EQ(fmt_fixed3(-21), "-21.000");
}

// Components are 16-bit. Taking 0x66ff, 0xcc00, 0xcc99 and dividing each by 256 gives 66, cc, cc,
// and all three pairs repeat, so the short "#6cc" is written. Raising the blue to 0xcd99 gives cd,
// which breaks the repeat and forces the six-digit form.
TEST(HtmlColor, ThreeDigitFormOnlyWhenEveryPairRepeats) {
  const std::pair<std::array<unsigned, 3>, const char*> cases[] = {
      {{0, 0, 0}, "#000"},
      {{65535, 65535, 65535}, "#fff"},
      {{0xe4e4, 0xe4e4, 0xe4e4}, "#e4e4e4"},
      {{0xeeee, 0xeeee, 0xeeee}, "#eee"},
      {{0xadad, 0xd8d8, 0xe6e6}, "#add8e6"},
      {{0xffff, 0xa5a5, 0}, "#ffa500"},
      {{0x66ff, 0xcc00, 0xcc99}, "#6cc"},  // components are divided by 256, rounding down
      {{0x66ff, 0xcc00, 0xcd99}, "#66cccd"},
  };
  for (const auto& [rgb, want] : cases) EXPECT_EQ(html_color(rgb), want);
}

// Each expected list is what parse_dash gives for a Tk dash pattern at that line width, joined
// with commas. A width of 0.4 gives the same list as width 1 for "-.", and the "x" in "-x." adds
// nothing.
TEST(Dash, CharacterPatternsAndIntegerLists) {
  struct Case {
    const char* pattern;
    double width;
    const char* want;
  } cases[] = {
      {"-.", 1, "6,4,2,4"}, {"- ", 2, "12,11"},      {"_", 1, "8,4"},          {",", 3, "12,12"},
      {" -", 1, "6,4"},     {"-x.", 0.4, "6,4,2,4"}, {"..", 2.5, "6,12,6,12"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(join_ints(parse_dash(c.pattern, c.width), ','), c.want) << c.pattern;
  // dash_integers takes only integers separated by spaces, with extra spaces ignored. Character
  // patterns, commas and letters give an empty result.
  EXPECT_EQ(join_ints(*dash_integers("4 2"), ','), "4,2");
  EXPECT_EQ(join_ints(*dash_integers(" 6  4 2 "), ','), "6,4,2");
  EXPECT_FALSE(dash_integers("-."));
  EXPECT_FALSE(dash_integers("4,2"));
  EXPECT_FALSE(dash_integers("4 x"));
}

// Only &, <, > and the double quote are replaced. The apostrophe, space, newline and non-ASCII
// text pass through unchanged.
TEST(Escape, FourEntitiesOnly) {
  EXPECT_EQ(escape("a&b<c>d\"e'f 甲\n"), "a&amp;b&lt;c&gt;d&quot;e'f 甲\n");
}

// Pasted text may hold characters XML 1.0 cannot carry: they are left out, a carriage return
// becomes a reference, and every other character (beyond the BMP too) stays.
TEST(Escape, CharactersXmlCannotCarryAreLeftOut) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\vb", "ab"},
      {std::string("a\0b", 3), "ab"},
      {"\x01\x08\x0c\x1b\x1f", ""},
      {"a\r\nb\tc", "a&#13;\nb\tc"},
      {"x\xef\xbf\xbey\xef\xbf\xbfz", "xyz"},  // U+FFFE, U+FFFF
      {"x\xed\xa0\x80y\xed\xbf\xbfz", "xyz"},  // lone surrogates
      {"x\xc0\x80y", "xy"},                    // Tcl's form of NUL
      {"x\xe7\x94", "x"},                      // cut short
      {"\xff\x80甲", "甲"},                    // no UTF-8
      {"甲\xf0\xa0\xae\xb7\xef\xbf\xbd\x7f",
       "甲\xf0\xa0\xae\xb7\xef\xbf\xbd\x7f"},  // 𠮷, U+FFFD, DEL
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(escape(in), want) << in;
  // The same filtering applies during serialisation to attribute values and element text. A
  // vertical tab is dropped from both, and a trailing carriage return in text becomes &#13;.
  Element t("text");
  t.set("font-family", "IPA\v明朝");
  t.text = "長\v男\r";
  EXPECT_EQ(text_of(t), "<text font-family=\"IPA明朝\">長男&#13;</text>");
}

// The rectangle and oval take a box x0,y0,x1,y1, and an oval with equal sides becomes a circle. A
// smoothline of only two points gives an empty path. A cubic_bezier missing its last point repeats
// the final one.
TEST(Shapes, ElementsAndTheirAttributes) {
  const std::pair<Element, const char*> cases[] = {
      {segment_to_line({1, 2, 3, 4.5}), R"(<line x1="1.0" y1="2.0" x2="3.0" y2="4.5"/>)"},
      {segment_to_path({1, 2, 3, 4.5}), R"(<path d="M1.0,2.0 3.0,4.5"/>)"},
      {polyline({1, 2, 3, 4, 5, 6}), R"(<polyline points="1.0,2.0 3.0,4.0 5.0,6.0"/>)"},
      {polygon({0, 0, 10, 0, 5, 5}), R"(<polygon points="0.0,0.0 10.0,0.0 5.0,5.0"/>)"},
      {rectangle({50, 50, 130, 200}), R"(<rect x="50.0" y="50.0" width="80.0" height="150.0"/>)"},
      {oval({10, 10, 30, 30}), R"(<circle cx="20.0" cy="20.0" r="10.0"/>)"},
      {oval({10, 10, 30, 40}), R"(<ellipse cx="20.0" cy="25.0" rx="10.0" ry="15.0"/>)"},
      {smoothline({0, 0, 10, 20, 20, 0}), R"(<path d="M0.0,0.0 Q10.0,20.0 20.0,0.0"/>)"},
      {smoothline({0, 0, 10, 0, 10, 10, 20, 10}),
       R"(<path d="M0.0,0.0 Q10.0,0.0 10.0,5.0 T20.0,10.0"/>)"},
      {smoothline({0, 0, 10, 0}), R"(<path d=""/>)"},
      {smoothpolygon({0, 0, 10, 0, 10, 10}),
       R"(<path d="M5.0,5.0 Q0.0,0.0 5.0,0.0 T10.0,5.0 T5.0,5.0 z"/>)"},
      {cubic_bezier({0, 0, 1, 2, 3, 4, 5, 6}), R"(<path d="M0.0 0.0 C1.0,2.0 3.0,4.0 5.0,6.0"/>)"},
      {cubic_bezier({0, 0, 1, 2, 3, 4}), R"(<path d="M0.0 0.0 C1.0,2.0 3.0,4.0 3.0,4.0"/>)"},
      {arc({10, 20, 110, 70}, 30, 120, "pieslice"),
       R"(<path d="M103.30127018922194,32.5A50.0,25.0 0 0 0 16.698729810778076,32.49999999999999L60.0,45.0z"/>)"},
      {arc({0, 0, 100, 100}, 0, 270, "chord"),
       R"(<path d="M100.0,50.0A50.0,50.0 0 1 0 49.99999999999999,100.0z"/>)"},
      {arc({0, 0, 100, 100}, 90, -45, "arc"),
       R"(<path d="M50.0,0.0A50.0,50.0 0 0 1 85.35533905932738,14.64466094067263"/>)"},
      {arrow_head(100, 50, 50, 50, {8, 10, 3}),
       R"(<polygon points="50.0 50.0 60.0 47.0 58.0 50.0 60.0 53.0"/>)"},
      {arrow_head(10, 10, 40, 50, {8, 10, 3}),
       R"(<polygon points="40.0 50.0 31.6 43.8 35.2 43.6 36.4 40.2"/>)"},
      {arrow_head(5, 5, 5, 5, {8, 10, 3}), R"(<polygon/>)"},
  };
  for (const auto& [e, want] : cases) EXPECT_EQ(text_of(e), want);
}

// The Tk defaults butt, miter, the west anchors, roman and normal map to the empty string.
// "projecting" maps to square, and parse_arrowshape also accepts a braced Tcl list.
TEST(Shapes, LookupTables) {
  EXPECT_EQ(cap_style("butt"), "");
  EXPECT_EQ(cap_style("round"), "round");
  EXPECT_EQ(cap_style("projecting"), "square");
  EXPECT_EQ(join_style("miter"), "");
  EXPECT_EQ(join_style("bevel"), "bevel");
  EXPECT_EQ(join_style("round"), "round");
  for (const char* a : {"se", "e", "ne"}) EXPECT_EQ(text_anchor(a), "end");
  for (const char* a : {"sw", "w", "nw"}) EXPECT_EQ(text_anchor(a), "");
  for (const char* a : {"n", "s", "center"}) EXPECT_EQ(text_anchor(a), "middle");
  EXPECT_EQ(font_style("italic"), "italic");
  EXPECT_EQ(font_style("roman"), "");
  EXPECT_EQ(font_weight("bold"), "bold");
  EXPECT_EQ(font_weight("normal"), "");
  EXPECT_EQ(parse_arrowshape("8 10 3"), (std::array<double, 3>{8, 10, 3}));
  EXPECT_EQ(parse_arrowshape("{4 5.5 2}"), (std::array<double, 3>{4, 5.5, 2}));
}

// The XML declaration and the SVG 1.1 doctype come first. The children are written inside the root
// with their text escaped, and an empty child list gives a self-closing svg element.
TEST(Serialize, DeclarationDoctypeAndRoot) {
  Element root = plumvex::SVGdocument();
  root.set("width", "916.000");
  Element t("text");
  t.set("x", "1.0");
  t.text = "a<b";
  EXPECT_EQ(serialize_document(root, {t}),
            "<?xml version=\"1.0\" ?><!DOCTYPE svg  PUBLIC '-//W3C//DTD SVG 1.1//EN'  "
            "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'><svg "
            "xmlns=\"http://www.w3.org/2000/svg\" width=\"916.000\"><text "
            "x=\"1.0\">a&lt;b</text></svg>");
  const std::string empty = serialize_document(root, {});
  EXPECT_EQ(empty.substr(empty.find("<svg")),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"916.000\"/>");
}

TEST(Settings, WarningsAndConfigureRefuseOtherValues) {
  // warnings refuses a level it does not know. configure checks its flags one by one, so the bad 7
  // is reported only after SEGMENT_TO_PATH has been applied.
  EXPECT_THROW(plumvex::warnings(150), std::invalid_argument);
  try {
    plumvex::configure({plumvex::SEGMENT_TO_PATH, 7});
    FAIL() << "accepted 7";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Please use one of constants: SEGMENT_TO_LINE, SEGMENT_TO_PATH");
  }
  EXPECT_EQ(plumvex::segment_mode(), plumvex::SEGMENT_TO_PATH);  // flags before it were taken
  // SEGMENT_TO_LINE and kWarnStderr are set again before self_check runs.
  plumvex::configure({plumvex::SEGMENT_TO_LINE});
  plumvex::warnings(plumvex::kWarnStderr);
  EXPECT_TRUE(plumvex::self_check());
}

}  // namespace
}  // namespace vemmo::svg
