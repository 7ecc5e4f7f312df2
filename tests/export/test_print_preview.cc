// The print preview on the running editor: the page it shows against the A4 PDF's page as
// pdftoppm draws it, its buttons through their widgets and real clicks, and Escape.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "export/a4_output.h"
#include "export/cups_print.h"
#include "export/print_preview.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "tests/objects/dialog_testing.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

namespace fs = std::filesystem;
using Texts = std::array<std::string, 5>;

// A picture read from a binary PPM (P6) file.
struct Rgb {
  int width = 0, height = 0;
  std::string data;
  int at(int x, int y, int c) const {
    return static_cast<unsigned char>(data[(static_cast<size_t>(y) * width + x) * 3 + c]);
  }
  bool ink(int x, int y) const { return at(x, y, 0) + at(x, y, 1) + at(x, y, 2) < 3 * 200; }
  // The box [x0, y0, x1, y1] around the dark dots; all -1 on a blank page.
  std::array<int, 4> ink_box() const {
    std::array<int, 4> b{-1, -1, -1, -1};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (ink(x, y)) {
          if (b[0] < 0 || x < b[0]) b[0] = x;
          if (b[1] < 0) b[1] = y;
          b[2] = std::max(b[2], x);
          b[3] = y;
        }
    return b;
  }
};

Rgb read_ppm(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Rgb r;
  in >> magic >> r.width >> r.height >> maxval;
  in.get();
  r.data.resize(static_cast<size_t>(r.width) * r.height * 3);
  in.read(r.data.data(), static_cast<std::streamsize>(r.data.size()));
  EXPECT_EQ(magic, "P6") << file;
  EXPECT_EQ(maxval, 255) << file;
  return r;
}

// The share of a's dark dots that have a dark dot of b within one dot: poppler draws a line
// thinner than a dot as one black dot, cairo as a grey one, and neither moves a line further.
double ink_found(const Rgb& a, const Rgb& b) {
  long dark = 0, found = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!a.ink(x, y)) continue;
      ++dark;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int u = x + dx, v = y + dy;
          near = u >= 0 && v >= 0 && u < b.width && v < b.height && b.ink(u, v);
        }
      found += near;
    }
  return dark == 0 ? 0 : static_cast<double>(found) / static_cast<double>(dark);
}

// The mean difference of the colour values (0..255) within the box around both pages' ink:
// where the drawing is, not the blank paper that would thin any difference out.
double mean_difference(const Rgb& a, const Rgb& b) {
  const auto ia = a.ink_box(), ib = b.ink_box();
  if (ia[0] < 0 || ib[0] < 0) return 255;
  const int x0 = std::min(ia[0], ib[0]), y0 = std::min(ia[1], ib[1]);
  const int x1 = std::min({std::max(ia[2], ib[2]), a.width - 1, b.width - 1});
  const int y1 = std::min({std::max(ia[3], ib[3]), a.height - 1, b.height - 1});
  double sum = 0;
  long n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (int c = 0; c < 3; ++c, ++n) sum += std::abs(a.at(x, y, c) - b.at(x, y, c));
  return n == 0 ? 255 : sum / static_cast<double>(n);
}

class PrintPreviewTest : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    start();
    svg_ = std::make_unique<SvgOutput>(ed());
    a4_ = std::make_unique<A4Output>(ed(), *svg_);
  }
  void TearDown() override {
    if (exists(PrintPreview::window)) tk().call({"destroy", PrintPreview::window});
    DialogTest::TearDown();
  }
  // Five rows of two boxes: taller than a portrait page's room, more so above the blank
  // field, so the field changes the page's scale.
  void family() {
    const char* names[] = {"相続太郎", "相続花子", "山田一郎", "鈴木次郎"};
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 2; ++c)
        place_box(cell_of(c, r), Texts{c == 0 ? "長男" : "妻", names[(r * 2 + c) % 4],
                                       "昭和10年1月1日", "令和5年2月3日", "東京都千代田区"});
    update();
  }
  // What the preview shows, written by Tk as a PPM file and read back.
  Rgb preview_picture(const std::string& name) {
    const std::string file = work_ / (name + ".ppm");
    const std::string photo = tk().str({PrintPreview::page_label, "cget", "-image"});
    tk().call({photo, "write", file, "-format", "ppm"});
    return read_ppm(file);
  }
  Rgb pdf_page(const std::string& pdf, double dpi, const std::string& name) {
    auto r = testing::run({"pdftoppm", "-r", std::to_string(dpi), "-singlefile", pdf, work_ / name},
                          work_);
    EXPECT_EQ(r.status, 0) << r.err;
    return read_ppm(work_ / (name + ".ppm"));
  }
  std::pair<long, long> photo_size() {
    const std::string photo = tk().str({PrintPreview::page_label, "cget", "-image"});
    return {tk().integer({"image", "width", photo}), tk().integer({"image", "height", photo})};
  }
  // Sets the orientation and the blank field through the preview's buttons.
  // The preview's "PDF出力…" through the file dialog, which opens on the preview's window.
  void write_from_preview(const std::string& pdf) {
    message_boxes.clear();
    answer_next_dialog([&](const std::string& fd) {
      EXPECT_EQ(fd, std::string(PrintPreview::window) + ".__tk_filedialog");
      fill(fd + ".contents.f2.ent", pdf);
      tk().call({fd + ".contents.f2.ok", "invoke"});
      answer_message_box("ok");
    });
    tk().call({PrintPreview::pdf_button, "invoke"});
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].message, pdf + "に出力しました。");
  }
  void choose(bool landscape, bool cert) {
    tk().call({landscape ? PrintPreview::yoko_button : PrintPreview::tate_button, "invoke"});
    const std::string var = tk().str({PrintPreview::cert_button, "cget", "-variable"});
    if ((tk().str({"set", var}) == "1") != cert) tk().call({PrintPreview::cert_button, "invoke"});
  }
  std::string status() { return tk().str({PrintPreview::status_label, "cget", "-text"}); }
  // The File menu's entry, by its label, through real clicks on the menu bar and the menu.
  void click_file_entry(const std::string& label) {
    const long bar = tk().integer({Editor::menu_bar, "index", "F)ファイル"});
    real_click(menubar_point(static_cast<int>(bar)));
    ASSERT_TRUE(posted(Editor::file_menu));
    const std::string menu = shown_menu(Editor::file_menu);
    const long i = tk().integer({menu, "index", label});
    const long top = tk().integer({menu, "yposition", i});
    const long bottom = tk().integer({menu, "yposition", i + 1});
    real_click({tk().integer({"winfo", "rootx", menu}) + tk().integer({"winfo", "width", menu}) / 2,
                tk().integer({"winfo", "rooty", menu}) + (top + bottom) / 2});
  }

  testing::TempDir dir_{"vemmo_preview"};
  testing::TempDir work_{"vemmo_previewwork"};
  std::unique_ptr<SvgOutput> svg_;
  std::unique_ptr<A4Output> a4_;
};

// The page shown is the page written: the preview and the PDF drawn by pdftoppm at the
// preview's resolution match dot for dot but for antialiasing; a page of other choices does not.
TEST_F(PrintPreviewTest, ThePageShownIsThePagePrinted) {
  family();
  CupsPrint cups(ed(), *svg_, *a4_);
  PrintPreview preview(ed(), *svg_, *a4_, cups);
  // It opens with the page the A4 output last used.
  *a4_->last = {true, false};
  preview.open();
  update();
  ASSERT_TRUE(exists(PrintPreview::window));
  EXPECT_EQ(tk().str({"wm", "title", PrintPreview::window}), "印刷プレビュー");
  EXPECT_TRUE(preview.shown().landscape);
  EXPECT_FALSE(preview.shown().cert_margin);
  EXPECT_EQ(tk().str({"set", tk().str({PrintPreview::yoko_button, "cget", "-variable"})}), "yoko");
  const double dpi = preview.dpi();

  struct Case {
    bool landscape, cert;
    bool from_button;  // written by the preview's PDF button, else as the A4 output writes it
    const char* name;
  };
  // Measured here: 9.1 (portrait, band) and 12.0 (landscape), nearly all of it the thin box
  // outlines (grey in cairo, black in poppler); the page of other choices: 21.7.
  constexpr double kMeanLimit = 15;
  for (const Case& c : {Case{false, true, true, "tate_cert"}, Case{true, false, false, "yoko"}}) {
    SCOPED_TRACE(c.name);
    choose(c.landscape, c.cert);
    EXPECT_EQ(preview.shown().landscape, c.landscape);
    EXPECT_EQ(preview.shown().cert_margin, c.cert);
    const Rgb shown = preview_picture(std::string("preview_") + c.name);
    EXPECT_EQ(shown.width > shown.height, c.landscape);

    const std::string pdf = dir_ / (std::string(c.name) + " 一覧図.pdf");
    if (c.from_button) {
      write_from_preview(pdf);
    } else {
      ASSERT_EQ(a4_->write_a4pdf(pdf, false, {c.landscape, c.cert}, [](auto&) { return true; }),
                A4Output::Outcome::kWritten);
    }
    const Rgb page = pdf_page(pdf, dpi, std::string("pdf_") + c.name);
    EXPECT_EQ(page.width, shown.width);
    EXPECT_EQ(page.height, shown.height);
    const auto a = shown.ink_box(), b = page.ink_box();
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], 1) << k;
    EXPECT_GT(ink_found(shown, page), 0.995);
    EXPECT_GT(ink_found(page, shown), 0.995);
    const double d = mean_difference(shown, page);
    std::cout << c.name << ": mean difference " << d << "\n";
    EXPECT_LT(d, kMeanLimit);
  }

  // The portrait page with the band against the PDF without it: the metric tells them apart.
  choose(false, true);
  const Rgb shown = preview_picture("preview_again");
  const std::string other = dir_ / "other.pdf";
  ASSERT_EQ(a4_->write_a4pdf(other, false, {false, false}, [](auto&) { return true; }),
            A4Output::Outcome::kWritten);
  const Rgb page = pdf_page(other, dpi, "pdf_other");
  EXPECT_LT(ink_found(shown, page), 0.5);
  const double wrong = mean_difference(shown, page);
  std::cout << "other page: mean difference " << wrong << "\n";
  EXPECT_GT(wrong, kMeanLimit);
}

// From a real click on the File menu: the window, its buttons by invoke and by real clicks
// (the picture turns with the orientation), and Escape as a real key.
TEST_F(PrintPreviewTest, FromTheFileMenuThroughItsButtons) {
  family();
  const std::string menu = shown_menu(Editor::file_menu);
  const long a4 = tk().integer({menu, "index", "A4一覧図PDF出力"});
  EXPECT_EQ(tk().str({menu, "entrycget", a4 + 1, "-label"}), "印刷プレビュー");
  EXPECT_EQ(tk().str({menu, "entrycget", a4 + 2, "-label"}), "印刷");
  EXPECT_EQ(tk().str({menu, "entrycget", a4 + 2, "-accelerator"}), "Ctrl+P");

  const auto rest = tk().to_strings(tk().call({"winfo", "pointerxy", "."}));
  click_file_entry("印刷プレビュー");
  for (int k = 0; k < 100 && !exists(PrintPreview::window); ++k) settle(50);
  ASSERT_TRUE(exists(PrintPreview::window));
  update();
  EXPECT_EQ(tk().str({"wm", "title", PrintPreview::window}), "印刷プレビュー");
  // It opens with what the A4 output keeps: portrait, the band left blank.
  auto [w, h] = photo_size();
  EXPECT_LT(w, h);
  EXPECT_EQ(status().rfind("A4縦・認証文の余白あり・縮小 ", 0), 0u) << status();

  tk().call({PrintPreview::yoko_button, "invoke"});
  std::tie(w, h) = photo_size();
  EXPECT_GT(w, h);
  EXPECT_EQ(status().rfind("A4横", 0), 0u) << status();

  real_click_on(PrintPreview::tate_button);
  std::tie(w, h) = photo_size();
  EXPECT_LT(w, h);
  const std::string with_band = status();
  real_click_on(PrintPreview::cert_button);
  EXPECT_EQ(status().rfind("A4縦・認証文の余白なし・縮小 ", 0), 0u) << status();
  EXPECT_NE(status(), with_band);  // a larger scale without the band

  // The pointer rests over the window: the key goes there.
  xdo({"key", "Escape"});
  for (int k = 0; k < 40 && exists(PrintPreview::window); ++k) settle(50);
  EXPECT_FALSE(exists(PrintPreview::window));
  xdo({"mousemove", rest.at(0), rest.at(1)});
}

// A recoloured box: the question as the A4 output asks it; No keeps its colour on the page shown
// and on the page the preview writes, Yes shows it white.
TEST_F(PrintPreviewTest, TheColourQuestion) {
  auto box = place_box(cell_of(0, 0), Texts{"長男", "相続太郎", "昭和10年1月1日", "", "東京都"});
  box->bg_color = "#ff8080";
  tk().call({Editor::canvas_path, "itemconfigure", box->kuid, "-fill", "#ff8080"});
  update();
  auto reddish = [](const Rgb& p) {
    long n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) n += p.at(x, y, 0) > 200 && p.at(x, y, 1) < 160;
    return n;
  };
  for (const char* answer : {"no", "yes"}) {
    SCOPED_TRACE(answer);
    message_boxes.clear();
    answer_message_box(answer);
    ed().ops.at("print_preview")();
    update();
    ASSERT_EQ(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].title, "Box背景色");
    EXPECT_EQ(message_boxes[0].message, "Boxの背景色を白に統一しますか？");
    const long red = reddish(preview_picture(std::string("colour_") + answer));
    if (std::string(answer) == "no") {
      EXPECT_GT(red, 500);
      // The PDF from the preview asks nothing more and keeps the colour too.
      const std::string pdf = dir_ / "colour.pdf";
      write_from_preview(pdf);
      EXPECT_GT(reddish(pdf_page(pdf, 72, "colour_pdf")), 300);
    } else {
      EXPECT_EQ(red, 0);
    }
    tk().call({PrintPreview::close_button, "invoke"});
    EXPECT_FALSE(exists(PrintPreview::window));
  }
}

// While the page is made anew, both windows show the watch cursor; afterwards neither does.
TEST_F(PrintPreviewTest, TheWatchCursorWhileThePageIsDrawn) {
  family();
  ed().ops.at("print_preview")();
  update();
  ASSERT_TRUE(exists(PrintPreview::window));
  std::set<std::string> seen;
  // Looked at whenever the sheet is drawn for the page.
  const std::string probe = tk().command(
      [&](const tk::CallArgs&) {
        seen.insert(tk().str({PrintPreview::window, "cget", "-cursor"}) + "/" +
                    tk().str({".", "cget", "-cursor"}));
      },
      "probe");
  tk().call({"trace", "add", "execution", Editor::canvas_path, "enter", probe});
  tk().call({PrintPreview::yoko_button, "invoke"});
  tk().call({"trace", "remove", "execution", Editor::canvas_path, "enter", probe});
  tk().delete_command(probe);
  EXPECT_EQ(seen, std::set<std::string>{"watch/watch"});
  EXPECT_EQ(tk().str({PrintPreview::window, "cget", "-cursor"}), "");
  EXPECT_EQ(tk().str({".", "cget", "-cursor"}), "");
}

TEST_F(PrintPreviewTest, NothingToShow) {
  answer_message_box("ok");
  ed().ops.at("print_preview")();
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].message, "データがありません");
  EXPECT_FALSE(exists(PrintPreview::window));
}

}  // namespace
}  // namespace vemmo
