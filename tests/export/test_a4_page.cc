// The A4 page geometry, the small-text warning, and the PDF page drawn by librsvg and cairo,
// read back with the poppler tools.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "export/a4_pdf.h"
#include "files/file_io.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

constexpr double mm = 72 / 25.4;

TEST(A4Layout, NaturalSizeWhenItFitsElseScaledIntoTheMargins) {
  struct Case {
    double w, h;
    bool landscape, cert;
    double scale;  // expected points per pixel
  };
  const Case cases[] = {
      {400, 300, false, true, 0.75},                      // small: 1:1
      {680, 876, false, true, 0.75},                      // just fits above the blank field
      {2000, 300, false, true, 180 * mm / 2000},          // too wide: the side margins
      {400, 2000, false, true, (297 - 65) * mm / 2000},   // too tall: the 5 cm field
      {400, 2000, false, false, (297 - 30) * mm / 2000},  // too tall without it
      {400, 1000, true, true, (210 - 65) * mm / 1000},    // landscape with the field
      {1000, 1000, true, false, (210 - 30) * mm / 1000},  // landscape without it
      {5650, 4600, false, true, 180 * mm / 5650},         // 40 x 20 cells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.landscape ? " landscape" : "")
                                      << (c.cert ? " cert" : ""));
    const a4::Layout l = a4::layout(c.w, c.h, {c.landscape, c.cert});
    EXPECT_NEAR(l.page_width, (c.landscape ? 297 : 210) * mm, 1e-9);
    EXPECT_NEAR(l.page_height, (c.landscape ? 210 : 297) * mm, 1e-9);
    EXPECT_NEAR(l.scale, c.scale, 1e-9);
    EXPECT_NEAR(l.width, c.w * c.scale, 1e-6);
    EXPECT_NEAR(l.height, c.h * c.scale, 1e-6);
    EXPECT_NEAR(l.x + l.width / 2, l.page_width / 2, 1e-6);  // centred across
    EXPECT_NEAR(l.y, 15 * mm, 1e-9);                         // from the top margin
    EXPECT_LE(l.y + l.height, l.page_height - (c.cert ? 50 : 15) * mm + 1e-6);
  }
}

TEST(A4Layout, SmallestTextOfTheSvg) {
  struct Case {
    std::string svg;
    std::optional<double> px;
  };
  const Case cases[] = {
      {"<svg/>", std::nullopt},
      {R"(<text font-size="10.0pt">a</text><text font-size="8.0pt">b</text>)", 8.0 * 96 / 72},
      {R"(<text font-size="12.0pt">a</text><text font-size="9.0">b</text>)", 9.0},
      {R"(<text font-size="7px">a</text><text font-size="2em">b</text>)", 7.0},
      {R"(<text font-size="">a</text><text font-size="0">b</text>)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.svg);
    auto got = a4::smallest_text_px(c.svg);
    ASSERT_EQ(got.has_value(), c.px.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.px, 1e-9);
    }
  }
}

TEST(A4Layout, WarningBelowSixPoints) {
  const double addr = 8.0 * 96 / 72;  // the address size in pixels
  EXPECT_EQ(a4::small_text_warning(addr, 0.75), "");
  EXPECT_EQ(a4::small_text_warning(addr, 6 / addr), "");  // exactly 6 pt
  EXPECT_EQ(a4::small_text_warning(addr, 0.5), "文字が約5.3ポイントまで縮小されます。続けますか？");
  EXPECT_EQ(a4::small_text_warning(addr, 5.99 / addr),
            "文字が約5.9ポイントまで縮小されます。続けますか？");
  EXPECT_EQ(a4::small_text_warning(std::nullopt, 0.01), "");
}

// The characters of the texts, as a page would show them: an entity is one, a multi-byte
// character one, an empty text none; the page refuses more than it can show at 6 pt.
TEST(A4Layout, TheTextsCharactersAndTheMostAPageShows) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"<svg><rect/></svg>", 0},
      {"<svg><text x=\"1\"></text><text x=\"2\"/></svg>", 0},
      {"<svg><text x=\"1\">相続a</text><text>&amp;&lt;𠮷</text></svg>", 6},
      {"<svg><g><text font-size=\"10\">12</text></g><rect/><text>x</text></svg>", 3},
  };
  for (const auto& [svg, n] : cases) EXPECT_EQ(a4::text_characters(svg), n) << svg;
  EXPECT_EQ(a4::kMostLegibleCharacters, 2u * 99 * 140);
  auto page = [](std::size_t chars) {
    return "<svg><text>" + std::string(chars, 'a') + "</text></svg>";
  };
  EXPECT_EQ(a4::too_much_text(page(a4::kMostLegibleCharacters)), "");
  EXPECT_EQ(a4::too_much_text(page(a4::kMostLegibleCharacters + 1)),
            "図の文字が多すぎるため（27721文字）、出力しませんでした。A4の1枚に読める大きさで"
            "収まるのはおよそ27720文字までです。");
}

// A page from a hand-made SVG with Japanese text, as the poppler tools see it.
TEST(A4Pdf, OnePageWithTextThatStaysText) {
  testing::TempDir dir("vemmo_a4page");
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200" viewBox="0 0 300 200">)"
      R"(<rect x="1" y="1" width="298" height="198" stroke="#000" fill="#fff"/>)"
      R"(<text x="50" y="100" font-family="IPAMincho" font-size="12.0pt">相続太郎</text></svg>)";
  for (bool landscape : {false, true}) {
    const std::string pdf = dir / (landscape ? "l.pdf" : "p.pdf");
    replace_file(pdf, a4::render_pdf(svg, {landscape, true}, "題"));
    auto info = testing::run({"pdfinfo", pdf}, dir);
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(landscape ? "841.89 x 595.276 pts" : "595.276 x 841.89 pts"),
              std::string::npos)
        << info.out;
    auto fonts = testing::run({"pdffonts", pdf}, dir);
    EXPECT_NE(fonts.out.find("IPAMincho"), std::string::npos) << fonts.out;
    EXPECT_EQ(fonts.out.find(" no "), std::string::npos) << "a font is not embedded\n" << fonts.out;
    auto text = testing::run({"pdftotext", pdf, "-"}, dir);
    EXPECT_NE(text.out.find("相続太郎"), std::string::npos) << text.out;
  }
  EXPECT_THROW(a4::render_pdf("<svg", {}), a4::RenderError);
  EXPECT_THROW(a4::render_pdf(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", {}), a4::RenderError);
}

}  // namespace
}  // namespace vemmo
