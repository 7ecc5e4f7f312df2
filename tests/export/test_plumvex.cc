// The converter on a real Tk canvas: every item type with its options, as exact SVG text.
#include <gtest/gtest.h>

#include <memory>

#include "app/tk/interp.h"
#include "export/plumvex.h"
#include "export/tk_canvas_source.h"
#include "files/file_io.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

// Each test gets a fresh Tk interpreter holding a 400 by 300 canvas ".c". The canvas is packed and
// updated so that bbox and font metrics are answered for a laid-out widget.
class PlumvexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tk_ = tk::Interp::create("plumvex_test");
    tk_->call({"canvas", ".c", "-width", 400, "-height", 300});
    tk_->call({"pack", ".c"});
    tk_->update();
  }
  void TearDown() override { tk_.reset(); }

  // Puts ".c create" in front of the item words and returns the new item's id.
  long create(tk::Args words) {
    words.insert(words.begin(), {".c", "create"});
    return tk_->to_long(tk_->call(words));
  }
  // The elements of every item on the canvas, serialised one after the other.
  std::string converted(const plumvex::TextFunction& f = {}) {
    TkCanvasSource src(*tk_, ".c");
    std::string out;
    for (const auto& e : plumvex::convert(src, {}, f)) e.serialize(out);
    return out;
  }
  // Clears the canvas first, so the result is that one item's SVG alone.
  std::string svg_of(tk::Args words) {
    tk_->call({".c", "delete", "all"});
    create(std::move(words));
    return converted();
  }
  // Gives the font's ascent. The bbox top plus the ascent is the baseline y the converter is
  // expected to write for a text item.
  long metric(const std::string& font) {
    return tk_->integer({"font", "metrics", font, "-ascent"});
  }
  long bbox_top(long id) { return tk_->to_longs(tk_->call({".c", "bbox", id}))[1]; }

  std::unique_ptr<tk::Interp> tk_;
};

TEST_F(PlumvexTest, ShapesWithTheirOptions) {
  struct Case {
    tk::Args words;
    const char* want;
  };
  // In these cases colours come out as lowercase hex, three digits where they can: black is #000,
  // lightblue is #add8e6, gray50 is #7f7f7f. A hidden item gives no output. The active options
  // never appear. A disabled item takes its disabled outline but keeps width 2. A two-point line
  // is a <line> and more points make a <polyline>. Arrows add one filled polygon per end. -smooth
  // 1 gives quadratic segments and raw gives cubic ones, and an oval with equal radii is a
  // <circle>.
  const Case cases[] = {
      {{"rectangle", 50, 50, 130, 200, "-outline", "black", "-fill", "white"},
       R"(<rect x="50.0" y="50.0" width="80.0" height="150.0" stroke="#000" fill="#fff"/>)"},
      {{"rectangle", 10, 20, 30, 45.5},
       R"(<rect x="10.0" y="20.0" width="20.0" height="25.5" stroke="#000" fill="none"/>)"},
      {{"rectangle", 10, 20, 30, 40, "-width", 2, "-dash", "4 2", "-fill", "#E4E4E4"},
       R"(<rect x="10.0" y="20.0" width="20.0" height="20.0" stroke="#000" fill="#e4e4e4" stroke-width="2.0" stroke-dasharray="4,2" stroke-dashoffset="0"/>)"},
      {{"rectangle", 0, 0, 5, 5, "-outline", "#EEEEEE", "-fill", "lightblue", "-width", 0},
       R"(<rect x="0.0" y="0.0" width="5.0" height="5.0" stroke="#eee" fill="#add8e6" stroke-width="0.0"/>)"},
      {{"rectangle", 0, 0, 5, 5, "-state", "hidden"}, ""},
      // Tk's state option has no "active": the active looks never count for the output.
      {{"rectangle", 0, 0, 5, 5, "-fill", "white", "-activefill", "red", "-activewidth", 3,
        "-activedash", "."},
       R"(<rect x="0.0" y="0.0" width="5.0" height="5.0" stroke="#000" fill="#fff"/>)"},
      {{"rectangle", 0, 0, 5, 5, "-state", "disabled", "-outline", "blue", "-disabledoutline",
        "gray50", "-width", 2, "-disabledwidth", 0},
       R"(<rect x="0.0" y="0.0" width="5.0" height="5.0" stroke="#7f7f7f" fill="none" stroke-width="2.0"/>)"},
      {{"line", 10, 10, 50, 10},
       R"(<line x1="10.0" y1="10.0" x2="50.0" y2="10.0" stroke="#000" fill="none"/>)"},
      {{"line", 10, 10, 50, 10, 50, 60, "-width", 2, "-fill", "red", "-capstyle", "round"},
       R"(<polyline points="10.0,10.0 50.0,10.0 50.0,60.0" stroke="#f00" fill="none" stroke-width="2.0" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {{"line", 0, 0, 9, 0, 9, 9, "-joinstyle", "miter", "-capstyle", "projecting"},
       R"(<polyline points="0.0,0.0 9.0,0.0 9.0,9.0" stroke="#000" fill="none" stroke-linecap="square"/>)"},
      {{"line", 0, 0, 100, 0, "-dash", "-."},
       R"(<line x1="0.0" y1="0.0" x2="100.0" y2="0.0" stroke="#000" fill="none" stroke-dasharray="6,4,2,4" stroke-dashoffset="0"/>)"},
      {{"line", 0, 0, 100, 0, "-dash", "- ", "-width", 2},
       R"(<line x1="0.0" y1="0.0" x2="100.0" y2="0.0" stroke="#000" fill="none" stroke-width="2.0" stroke-dasharray="12,11" stroke-dashoffset="0"/>)"},
      {{"line", 100, 50, 50, 50, "-arrow", "both"},
       R"(<line x1="100.0" y1="50.0" x2="50.0" y2="50.0" stroke="#000" fill="none"/>)"
       R"(<polygon points="100.0 50.0 90.0 53.0 92.0 50.0 90.0 47.0" fill="#000"/>)"
       R"(<polygon points="50.0 50.0 60.0 47.0 58.0 50.0 60.0 53.0" fill="#000"/>)"},
      {{"line", 10, 10, 40, 50, "-arrow", "last", "-fill", "blue"},
       R"(<line x1="10.0" y1="10.0" x2="40.0" y2="50.0" stroke="#00f" fill="none"/>)"
       R"(<polygon points="40.0 50.0 31.6 43.8 35.2 43.6 36.4 40.2" fill="#00f"/>)"},
      {{"line", 0, 0, 10, 20, 20, 0, "-smooth", 1},
       R"(<path d="M0.0,0.0 Q10.0,20.0 20.0,0.0" stroke="#000" fill="none"/>)"},
      {{"line", 0, 0, 1, 2, 3, 4, 5, 6, "-smooth", "raw"},
       R"(<path d="M0.0 0.0 C1.0,2.0 3.0,4.0 5.0,6.0" stroke="#000" fill="none"/>)"},
      {{"oval", 10, 10, 30, 30, "-fill", "#123456"},
       R"(<circle cx="20.0" cy="20.0" r="10.0" stroke="#000" fill="#123456"/>)"},
      {{"oval", 10, 10, 30, 40},
       R"(<ellipse cx="20.0" cy="25.0" rx="10.0" ry="15.0" stroke="#000" fill="none"/>)"},
      {{"polygon", 0, 0, 10, 0, 5, 5, "-fill", "red"},
       R"(<polygon points="0.0,0.0 10.0,0.0 5.0,5.0" fill="#f00" fill-rule="evenodd" stroke-linejoin="round"/>)"},
      {{"polygon", 0, 0, 10, 0, 10, 10, "-smooth", 1, "-outline", "black", "-fill", ""},
       R"(<path d="M5.0,5.0 Q0.0,0.0 5.0,0.0 T10.0,5.0 T5.0,5.0 z" stroke="#000" fill="none" fill-rule="evenodd" stroke-linejoin="round"/>)"},
      {{"arc", 10, 20, 110, 70, "-start", 30, "-extent", 120},
       R"(<path d="M103.30127018922194,32.5A50.0,25.0 0 0 0 16.698729810778076,32.49999999999999L60.0,45.0z" stroke="#000" fill="none"/>)"},
      {{"arc", 0, 0, 100, 100, "-start", 90, "-extent", -45, "-style", "arc", "-fill", "red"},
       R"(<path d="M50.0,0.0A50.0,50.0 0 0 1 85.35533905932738,14.64466094067263" stroke="#000" fill="none"/>)"},
      {{"arc", 0, 0, 100, 100, "-start", 0, "-extent", 270, "-style", "chord", "-fill", "red"},
       R"(<path d="M100.0,50.0A50.0,50.0 0 1 0 49.99999999999999,100.0z" stroke="#000" fill="#f00"/>)"},
  };
  // Each failure is labelled with the item's creation words as a Tcl list.
  for (const auto& c : cases) EXPECT_EQ(svg_of(c.words), c.want) << tk::Obj(c.words).str();
}

TEST_F(PlumvexTest, SegmentsAsPathsWhenConfigured) {
  // The mode is global to plumvex. It is set back to SEGMENT_TO_LINE before the check, so a failed
  // expectation cannot leave later tests writing paths.
  plumvex::configure({plumvex::SEGMENT_TO_PATH});
  std::string got = svg_of({"line", 1, 2, 3, 4});
  plumvex::configure({plumvex::SEGMENT_TO_LINE});
  EXPECT_EQ(got, R"(<path d="M1.0,2.0 3.0,4.0" stroke="#000" fill="none"/>)");
}

TEST_F(PlumvexTest, TextsWithTheirFonts) {
  struct Case {
    const char* text;
    const char* anchor;
    const char* font;
    const char* attrs;  // after x, y and fill
  };
  const Case cases[] = {
      {"abc", "nw", "IPAMincho 10",
       R"( stroke-width="0.0" font-family="IPAMincho" font-size="10.0pt")"},
      {"甲乙", "n", "IPAMincho 10 bold italic",
       R"( stroke-width="0.0" text-anchor="middle" font-family="IPAMincho" font-size="10.0pt" font-style="italic" font-weight="bold")"},
      {"x", "e", "IPAGothic 8 underline overstrike",
       R"( stroke-width="0.0" text-anchor="end" font-family="IPAGothic" font-size="8.0pt" text-decoration="underline line-through")"},
      {"x", "center", "IPAGothic 8 overstrike",
       R"( stroke-width="0.0" text-anchor="middle" font-family="IPAGothic" font-size="8.0pt" text-decoration="line-through")"},
      {"a&b<c>\"d\"", "sw", "IPAMincho 12 underline",
       R"( stroke-width="0.0" font-family="IPAMincho" font-size="12.0pt" text-decoration="underline")"},
  };
  for (const auto& c : cases) {
    tk_->call({".c", "delete", "all"});
    // The x of 100.5 is written back as given. Only y is taken from Tk's layout.
    long id = create({"text", 100.5, 100, "-text", c.text, "-anchor", c.anchor, "-font", c.font,
                      "-fill", "#E4E4E4"});
    std::string y = std::to_string(bbox_top(id) + metric(c.font));
    std::string content = c.text;
    std::string escaped;
    // &, <, > and " are written as XML entities. Of the cases, only the fifth has such characters.
    for (char ch : content) {
      escaped += ch == '&'   ? "&amp;"
                 : ch == '<' ? "&lt;"
                 : ch == '>' ? "&gt;"
                 : ch == '"' ? "&quot;"
                             : std::string(1, ch);
    }
    // Anchors nw and sw give no text-anchor, n and center give middle, and e gives end. Bold,
    // italic and the decorations are written as separate attributes.
    EXPECT_EQ(converted(), "<text x=\"100.5\" y=\"" + y + "\" fill=\"#e4e4e4\"" + c.attrs + ">" +
                               escaped + "</text>")
        << c.font;
  }
}

TEST_F(PlumvexTest, PixelFontsKeepTheirPixelSize) {
  // Tk on X11 answers with points (12 for 16 pixels); the size given in pixels is written.
  for (const char* font : {"IPAMincho -16", "-family IPAMincho -size -16"}) {
    tk_->call({".c", "delete", "all"});
    long id = create({"text", 10, 10, "-text", "字", "-font", font});
    // A size given in pixels is written as a bare "16.0" with no pt, where point sizes carry "pt".
    // The default anchor, center, becomes middle.
    EXPECT_EQ(converted(), "<text x=\"10.0\" y=\"" + std::to_string(bbox_top(id) + metric(font)) +
                               "\" fill=\"#000\" stroke-width=\"0.0\" text-anchor=\"middle\" "
                               "font-family=\"IPAMincho\" font-size=\"16.0\">字</text>")
        << font;
  }
}

TEST_F(PlumvexTest, TextFunctionAndLineBreaks) {
  create({"text", 10, 10, "-text", "ab\ncd", "-anchor", "n"});
  // The text function gets the whole text, line break included, and its result stands as the
  // element's content.
  std::string got = converted([](const std::string& s) { return "[" + s + "]"; });
  EXPECT_NE(got.find(">[ab\ncd]</text>"), std::string::npos) << got;
}

TEST_F(PlumvexTest, UnsupportedItemsWarnOnStandardError) {
  tk_->call({"image", "create", "photo", "img", "-width", 4, "-height", 4});
  create({"image", 10, 10, "-image", "img"});
  create({"bitmap", 20, 20, "-bitmap", "error"});
  create({"rectangle", 0, 0, 5, 5});
  ::testing::internal::CaptureStderr();
  std::string got = converted();
  std::string err = ::testing::internal::GetCapturedStderr();
  // The image and the bitmap are left out, with one warning line each on standard error, while the
  // rectangle is still converted.
  EXPECT_EQ(got, R"(<rect x="0.0" y="0.0" width="5.0" height="5.0" stroke="#000" fill="none"/>)");
  EXPECT_EQ(err,
            "plumvex2 warning: Items of type 'image' are not supported.\n"
            "plumvex2 warning: Items of type 'bitmap' are not supported.\n");
  // The warning mode is global too. It is set back to kWarnStderr at the end so that later tests
  // keep their warnings.
  plumvex::warnings(plumvex::kWarnIgnore);
  ::testing::internal::CaptureStderr();
  converted();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  plumvex::warnings(plumvex::kWarnStderr);
}

// A row longer than kRunChars characters goes out as <tspan> pieces of one <text>, which a
// renderer lays out as the whole row (the same picture) in time linear in its length; a row of
// kRunChars characters stays as it was.
TEST_F(PlumvexTest, ALongRowGoesOutInPiecesThatDrawAsTheWholeRow) {
  const std::string font = "{IPAMincho} 12";
  std::string row;
  // The row is 450 characters that cycle through a three-byte UTF-8 character, "a" and "-", so its
  // length in bytes differs from its length in characters.
  for (int i = 0; i < 450; ++i) row += i % 3 == 0 ? "相" : i % 3 == 1 ? "a" : "-";
  // Cuts n characters starting at character from, skipping UTF-8 continuation bytes (10xxxxxx) so
  // that it never splits a character. For example, on "相a" with from 1 and n 1, bytes 1 and 2 are
  // skipped, start becomes 3, and at the end of the string it returns "a".
  auto chars = [](const std::string& s, std::size_t from, std::size_t n) {
    std::size_t start = 0, count = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
      if (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
      if (count == from) start = i;
      if (count == from + n || i == s.size()) return s.substr(start, i - start);
      ++count;
    }
    return std::string();
  };
  create({"text", 300, 40, "-text", row, "-anchor", "n", "-font", font});
  const std::string split = converted();
  // The opening <text ...> tag runs up to the first '>', which is the same for the split row and
  // the whole row.
  const std::string open = split.substr(0, split.find('>') + 1);
  // 450 characters split into 200 + 200 + 50.
  EXPECT_EQ(split, open + "<tspan>" + chars(row, 0, 200) + "</tspan><tspan>" +
                       chars(row, 200, 200) + "</tspan><tspan>" + chars(row, 400, 50) +
                       "</tspan></text>");
  EXPECT_NE(open.find("text-anchor=\"middle\""), std::string::npos) << open;

  // Drawn by librsvg, the pieces give the picture of the row in one piece.
  testing::TempDir dir;
  // Writes the body into a 600 by 80 SVG, renders it with rsvg-convert and returns the PNG's
  // bytes, so equal results mean the same pixels.
  auto png = [&](const std::string& body, const std::string& name) {
    const std::string svg = dir / (name + ".svg"), out = dir / (name + ".png");
    testing::write_all(svg,
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"80\" "
                       "viewBox=\"0 0 600 80\">" +
                           body + "</svg>");
    EXPECT_EQ(testing::run({"rsvg-convert", svg, "-o", out}, dir).status, 0);
    return testing::read_all(out);
  };
  EXPECT_EQ(png(split, "pieces"), png(open + row + "</text>", "whole"));

  // A row of kRunChars characters is one <text>, as before.
  tk_->call({".c", "delete", "all"});
  // A row of exactly 200 characters is not split.
  create({"text", 300, 40, "-text", chars(row, 0, 200), "-anchor", "n", "-font", font});
  const std::string one = converted();
  EXPECT_EQ(one, open + chars(row, 0, 200) + "</text>");
}

TEST_F(PlumvexTest, SaveallSizesTheDocumentToTheDrawingAndMargin) {
  long a = create({"rectangle", 50, 50, 130, 200});
  long b = create({"line", 200, 100, 600, 400});
  testing::TempDir dir;
  // The file name holds a space, <|> and non-ASCII characters, so saveall must write such a path
  // as it is.
  const std::string file = dir / "out 図<|>.svg";
  TkCanvasSource src(*tk_, ".c");
  plumvex::saveall(file, src, {}, 30);
  auto box = tk_->to_longs(tk_->call({".c", "bbox", "all"}));
  auto f3 = [](long v) { return std::to_string(v) + ".000"; };
  // The document is the bbox of all items plus the margin on each side, 2 × 30. The viewBox starts
  // at the bbox corner minus 30.
  long w = box[2] - box[0] + 60, h = box[3] - box[1] + 60;
  EXPECT_EQ(testing::read_all(file),
            "<?xml version=\"1.0\" ?><!DOCTYPE svg  PUBLIC '-//W3C//DTD SVG 1.1//EN'  "
            "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'><svg "
            "xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                f3(w) + "\" height=\"" + f3(h) + "\" viewBox=\"" + f3(box[0] - 30) + " " +
                f3(box[1] - 30) + " " + f3(w) + " " + f3(h) +
                "\"><rect x=\"50.0\" y=\"50.0\" width=\"80.0\" height=\"150.0\" stroke=\"#000\" "
                "fill=\"none\"/><line x1=\"200.0\" y1=\"100.0\" x2=\"600.0\" y2=\"400.0\" "
                "stroke=\"#000\" fill=\"none\"/></svg>");
  // Given items: only they, and only their box.
  plumvex::saveall(file, src, {a}, 10);
  // With margin 10, the expected 102 by 172 and the origin 39 fit a box from 49 to 131 across and
  // 49 to 201 down. That is one pixel beyond the rectangle's corners, plus 10 on each side.
  std::string only = testing::read_all(file);
  EXPECT_NE(only.find("width=\"102.000\" height=\"172.000\" viewBox=\"39.000 39.000"),
            std::string::npos)
      << only;
  EXPECT_EQ(only.find("<line"), std::string::npos);
  (void)b;
  // A folder that does not exist makes saveall throw FileError.
  EXPECT_THROW(plumvex::saveall(dir / "missing/x.svg", src, {}, 30), FileError);
}

}  // namespace
}  // namespace vemmo
