// The one-page A4 PDF on the running editor: its dialog, the page as the poppler tools read and
// draw it, the small-text question, the restored sheet, and vemmo_doc a4pdf.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tk/canvas.h"
#include "edit/undo_stack.h"
#include "export/a4_output.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "model/vemmo.h"
#include "tests/files/sample_document.h"
#include "tests/objects/dialog_testing.h"
#include "tests/support/pdf_words.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

namespace fs = std::filesystem;
using Texts = std::array<std::string, 5>;

constexpr double kDotsPerMm = 72 / 25.4;  // the raster is drawn at 72 dpi: one dot per point

// A page drawn by pdftoppm in grey, one dot per point.
struct Raster {
  int width = 0, height = 0;
  std::string grey;
  bool dark(int x, int y) const { return static_cast<unsigned char>(grey[y * width + x]) < 160; }
  // The dark dots' box [x0, y0, x1, y1]; all -1 when the page is blank.
  std::array<int, 4> ink() const {
    std::array<int, 4> b{-1, -1, -1, -1};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (dark(x, y)) {
          if (b[0] < 0 || x < b[0]) b[0] = x;
          if (b[1] < 0) b[1] = y;
          b[2] = std::max(b[2], x);
          b[3] = y;
        }
    return b;
  }
};

Raster rasterise(const std::string& pdf, const testing::TempDir& dir) {
  auto r = testing::run({"pdftoppm", "-r", "72", "-gray", "-singlefile", pdf, dir / "page"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream in(dir / "page.pgm", std::ios::binary);
  std::string magic;
  int maxval = 0;
  Raster ras;
  in >> magic >> ras.width >> ras.height >> maxval;
  in.get();
  ras.grey.resize(static_cast<size_t>(ras.width) * ras.height);
  in.read(ras.grey.data(), static_cast<std::streamsize>(ras.grey.size()));
  EXPECT_EQ(magic, "P5");
  return ras;
}

class A4OutputTest : public testing::DialogTest {
 protected:
  void begin() {
    // No Inkscape, no poster: this output needs neither.
    Chkres c = testing::linux_chkres();
    c.inkscape = false;
    c.poster = false;
    start(c);
    svg_ = std::make_unique<SvgOutput>(ed());
    a4_ = std::make_unique<A4Output>(ed(), *svg_);
  }
  void open_sample() {
    write_document(dir_ / "a.sav", testing::sample_entries(), testing::sample_settings());
    ed().feature<DocFiles>()->open_file(dir_ / "a.sav");
    update();
  }
  // Boxes with names and dates down the given rows of columns 0 and 1.
  void family(int rows, int columns = 2) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        place_box(cell_of(c, r), Texts{"長男", names_[(r * columns + c) % names_.size()],
                                       "昭和10年1月1日", "令和5年2月3日", "東京都千代田区"});
    update();
  }
  // The layout dialog: orientation and blank field chosen through its widgets, then OK; the
  // file dialog answered with the name, then `next`.
  void choose(bool landscape, bool cert, const std::string& file, std::function<void()> next) {
    drive_dialog("A4一覧図PDF出力", [=, this](const std::string& top) {
      tk().call({top + (landscape ? A4Dlg::yoko_button : A4Dlg::tate_button), "invoke"});
      const std::string var = tk().str({top + A4Dlg::cert_button, "cget", "-variable"});
      if ((tk().str({"set", var}) == "1") != cert) tk().call({top + A4Dlg::cert_button, "invoke"});
      tk().call({top + A4Dlg::ok_button, "invoke"});
      answer_next_dialog([=, this](const std::string& fd) {
        fill(fd + ".contents.f2.ent", file);
        tk().call({fd + ".contents.f2.ok", "invoke"});
        if (next) next();
      });
    });
  }
  std::string pdfinfo(const std::string& pdf) { return testing::run({"pdfinfo", pdf}, work_).out; }

  const std::vector<std::string> names_{"相続太郎", "𠮷田花子", "山田一郎", "鈴木次郎"};
  testing::TempDir dir_{"vemmo_a4"};
  testing::TempDir work_{"vemmo_a4work"};
  std::unique_ptr<SvgOutput> svg_;
  std::unique_ptr<A4Output> a4_;
};

TEST_F(A4OutputTest, DialogDefaultsAndTheBlankFieldAsTheUserSetsIt) {
  begin();
  A4Dlg dlg(tk(), Editor::root, "A4一覧図PDF出力");
  drive_dialog("A4一覧図PDF出力", [this](const std::string& top) {
    auto cert = [&] {
      return tk().str({"set", tk().str({top + A4Dlg::cert_button, "cget", "-variable"})});
    };
    EXPECT_EQ(tk().str({top + A4Dlg::cert_button, "cget", "-text"}),
              "下部5cmを認証文欄として空ける");
    EXPECT_EQ(cert(), "1");
    tk().call({top + A4Dlg::yoko_button, "invoke"});
    EXPECT_EQ(cert(), "1");
    tk().call({top + A4Dlg::cert_button, "invoke"});
    tk().call({top + A4Dlg::tate_button, "invoke"});
    EXPECT_EQ(cert(), "0");
    tk().call({top + A4Dlg::yoko_button, "invoke"});
    focus_on(top);
    key("Return");
  });
  ASSERT_TRUE(dlg.run());
  ASSERT_TRUE(dlg.result);
  EXPECT_TRUE(dlg.result->landscape);
  EXPECT_FALSE(dlg.result->cert_margin);

  A4Dlg cancelled(tk(), Editor::root, "A4一覧図PDF出力");
  drive_dialog("A4一覧図PDF出力", [this](const std::string& top) {
    tk().call({top + A4Dlg::cancel_button, "invoke"});
  });
  EXPECT_FALSE(cancelled.run());
  EXPECT_FALSE(cancelled.result);
}

// Real clicks and keys through the X server: a click leaves the focus on 縦 (or where Tab put
// it), and Return confirms what the dialog shows, whichever button has the focus.
TEST_F(A4OutputTest, ReturnAfterRealClicksConfirmsWhatIsShown) {
  begin();
  struct Case {
    const char* name;
    std::vector<const char*> clicks;
    std::vector<std::string> keys;
    bool landscape, cert;
  };
  const Case cases[] = {
      {"横", {A4Dlg::yoko_button}, {"Return"}, true, true},
      {"blank field cleared, then 横 and 縦",
       {A4Dlg::cert_button, A4Dlg::yoko_button, A4Dlg::tate_button},
       {"Return"},
       false,
       false},
      {"Return on the check button", {".body.label"}, {"Tab", "Tab", "Return"}, false, true},
  };
  // The pointer goes back where it was, so that no later test finds it over the sheet.
  const auto rest = tk().to_strings(tk().call({"winfo", "pointerxy", "."}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    A4Dlg dlg(tk(), Editor::root, "A4一覧図PDF出力");
    drive_dialog("A4一覧図PDF出力", [&](const std::string& top) {
      pointer_to_sheet();
      for (const char* w : c.clicks) real_click_on(top + w);
      std::vector<std::string> keys{"key"};
      keys.insert(keys.end(), c.keys.begin(), c.keys.end());
      xdo(keys);
    });
    ASSERT_TRUE(dlg.run());
    ASSERT_TRUE(dlg.result);
    EXPECT_EQ(dlg.result->landscape, c.landscape);
    EXPECT_EQ(dlg.result->cert_margin, c.cert);
  }
  xdo({"mousemove", rest.at(0), rest.at(1)});
}

// From a real click on the File menu to the page: one A4 sheet, fonts embedded, every name and
// date there, the bottom 5 cm blank, the drawing at its own size; the sheet as it was.
TEST_F(A4OutputTest, FromTheFileMenuToOnePortraitPage) {
  begin();
  open_sample();
  family(1);  // two more boxes beside the sample's, with names and dates
  ed().set_modified();
  ed().undolist.push({"ADD", "BOX", Value(1)});
  const auto before = canvas_state();
  const auto undo_before = ed().undolist.size();
  const auto extent = ed().canvas->bbox("vemmo");

  const std::string menu = shown_menu(Editor::file_menu);
  const long i = tk().integer({menu, "index", "A4一覧図PDF出力"});
  EXPECT_EQ(tk().str({menu, "entrycget", i - 1, "-label"}), "分割印刷用PS出力");
  EXPECT_EQ(tk().str({menu, "entrycget", i - 1, "-state"}), "disabled");
  EXPECT_NE(tk().str({menu, "entrycget", i, "-state"}), "disabled");

  const std::string pdf = dir_ / "一覧 図.pdf";
  real_click(menubar_point(0));
  ASSERT_TRUE(posted(Editor::file_menu));
  // Set after the menu took the grab, which is not the dialog's.
  choose(false, true, pdf, [this] { answer_message_box("ok"); });
  const long top = tk().integer({menu, "yposition", i});
  const long bottom = tk().integer({menu, "yposition", i + 1});
  real_click({tk().integer({"winfo", "rootx", menu}) + tk().integer({"winfo", "width", menu}) / 2,
              tk().integer({"winfo", "rooty", menu}) + (top + bottom) / 2});
  for (int k = 0; k < 100 && message_boxes.empty(); ++k) settle(50);
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "A4一覧図PDF出力");
  EXPECT_EQ(message_boxes[0].message, pdf + "に出力しました。");

  const std::string info = pdfinfo(pdf);
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  const std::string fonts = testing::run({"pdffonts", pdf}, work_).out;
  EXPECT_NE(fonts.find("IPAMincho"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts;
  std::string text = testing::run({"pdftotext", pdf, "-"}, work_).out;
  // Vertical columns come out a character at a time: every character of every name and date
  // as the boxes show them must be there.
  int checked = 0;
  for (const auto& e : ed().doc.registry.entries()) {
    const auto* b = dynamic_cast<const Vemmo*>(e.obj.get());
    if (b == nullptr) continue;
    std::string shown = b->tate_birth + b->tate_die;
    for (const auto& col : b->tate_name.cols) shown += col;
    for (size_t p = 0; p < shown.size();) {
      const auto lead = static_cast<unsigned char>(shown[p]);
      const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      const std::string ch = shown.substr(p, n);
      p += n;
      if (ch == "\n" || ch == " ") continue;
      EXPECT_NE(text.find(ch), std::string::npos) << ch;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
  EXPECT_NE(text.find("𠮷"), std::string::npos);  // drawn from IPAmj明朝

  // 1:1 (0.75 pt per pixel), centred, from the top margin, nothing in the bottom 5 cm.
  const Raster ras = rasterise(pdf, work_);
  ASSERT_NEAR(ras.width, 595, 1);
  const auto ink = ras.ink();
  EXPECT_NEAR(ink[2] - ink[0], (extent[2] - extent[0]) * 0.75, 4);
  EXPECT_NEAR(ink[3] - ink[1], (extent[3] - extent[1]) * 0.75, 4);
  EXPECT_NEAR((ink[0] + ink[2]) / 2.0, 595.276 / 2, 3);
  EXPECT_NEAR(ink[1], 15 * kDotsPerMm, 3);
  EXPECT_LT(ink[3], ras.height - 50 * kDotsPerMm);

  EXPECT_EQ(canvas_state(), before);
  EXPECT_TRUE(ed().is_modified());
  EXPECT_EQ(ed().undolist.size(), undo_before);
  EXPECT_TRUE(background_errors.empty());
}

// A family taller than the page: scaled to fit above the blank field, or reaching into the
// bottom 5 cm without it; the same in landscape.
TEST_F(A4OutputTest, TheBlankFieldAtTheBottom) {
  begin();
  family(5);
  struct Case {
    bool landscape, cert;
    const char* size;
  };
  for (const Case& c :
       {Case{false, true, "595.276 x 841.89"}, Case{false, false, "595.276 x 841.89"},
        Case{true, true, "841.89 x 595.276"}, Case{true, false, "841.89 x 595.276"}}) {
    SCOPED_TRACE(std::string(c.landscape ? "横" : "縦") + (c.cert ? " 空欄あり" : " 空欄なし"));
    const std::string pdf = dir_ / "tall.pdf";
    fs::remove(pdf);
    // Portrait keeps the texts readable; five rows across a landscape sheet do not.
    auto yes = [&c](const std::string& w) {
      EXPECT_TRUE(c.landscape) << "unexpected warning: " << w;
      return true;
    };
    ASSERT_EQ(a4_->write_a4pdf(pdf, false, {c.landscape, c.cert}, yes),
              A4Output::Outcome::kWritten);
    EXPECT_NE(pdfinfo(pdf).find(c.size), std::string::npos);
    const Raster ras = rasterise(pdf, work_);
    const auto ink = ras.ink();
    const double field = ras.height - 50 * kDotsPerMm;
    if (c.cert) {
      EXPECT_LT(ink[3], field);
      EXPECT_GT(ink[3], field - 4);  // scaled to fill the room left
    } else {
      EXPECT_GT(ink[3], field + 10);
      EXPECT_LT(ink[3], ras.height - 15 * kDotsPerMm + 1);
    }
  }
}

// 40 x 20 cells shrink the texts below 6 pt: the user is asked, and No writes nothing.
TEST_F(A4OutputTest, AWideDrawingAsksBeforeShrinkingTheText) {
  begin();
  place_box(cell_of(0, 0), Texts{"長男", "相続太郎", "昭和10年1月1日", "", "東京都"});
  place_box(cell_of(39, 19), Texts{"長女", "山田花子", "昭和12年3月4日", "", "大阪府"});
  update();
  const std::string pdf = dir_ / "wide.pdf";
  const std::regex warning("文字が約([0-9]+\\.[0-9])ポイントまで縮小されます。続けますか？");
  for (const char* answer : {"no", "yes"}) {
    SCOPED_TRACE(answer);
    message_boxes.clear();
    choose(false, true, pdf, [this, answer] {
      // The question, then (after Yes) the message that the page was written.
      answer_next_dialog([this, answer](const std::string& top) {
        message_boxes.push_back(
            {tk().str({"wm", "title", top}), tk().str({top + ".msg", "cget", "-text"})});
        tk().call({top + "." + answer, "invoke"});
        if (std::string(answer) == "yes") answer_message_box("ok");
      });
    });
    a4_->a4pdfout();
    ASSERT_GE(message_boxes.size(), 1u);
    EXPECT_EQ(message_boxes[0].title, "A4一覧図PDF出力");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(message_boxes[0].message, m, warning)) << message_boxes[0].message;
    // The address (8 pt) at about a tenth of its size.
    EXPECT_NEAR(std::stod(m[1]), 8 * 180 / 25.4 * 72 / (cell_of(39, 0)[2] - 50) / 0.75, 0.25);
    if (std::string(answer) == "no") {
      EXPECT_EQ(message_boxes.size(), 1u);
      EXPECT_FALSE(fs::exists(pdf));
    } else {
      ASSERT_EQ(message_boxes.size(), 2u);
      EXPECT_EQ(message_boxes[1].message, pdf + "に出力しました。");
      EXPECT_NE(pdfinfo(pdf).find("Pages:           1\n"), std::string::npos);
      const auto ink = rasterise(pdf, work_).ink();
      EXPECT_NEAR(ink[2] - ink[0], 180 * kDotsPerMm, 3);  // across between the side margins
    }
  }
}

TEST_F(A4OutputTest, NothingToPrintAndAFailedWrite) {
  begin();
  answer_message_box("ok");
  a4_->a4pdfout();
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "メッセージ");
  EXPECT_EQ(message_boxes[0].message, "データがありません");

  family(1);
  const auto before = canvas_state();
  // The folder goes away between the file dialog and the write.
  const std::string folder = dir_ / "gone";
  fs::create_directory(folder);
  const std::string pdf = folder + "/a.pdf";
  choose(false, true, pdf, [this, folder] {
    fs::remove_all(folder);
    answer_message_box("ok");
  });
  a4_->a4pdfout();
  ASSERT_EQ(message_boxes.size(), 2u);
  EXPECT_EQ(message_boxes[1].title, "エラー");
  EXPECT_EQ(message_boxes[1].message, pdf + "に出力できませんでした。");
  EXPECT_EQ(canvas_state(), before);
  EXPECT_FALSE(ed().is_modified());
}

// A memo line that starts with ideographic spaces ("　　　　氏名　山田　一郎" of the example) is
// indented on the page as on the sheet: on the A4 page, and in the SVG as librsvg draws it (as
// the preview and the printer's page are drawn). Where the text starts is told by the first
// character after the spaces: four full-width characters to the right of the line above it.
TEST_F(A4OutputTest, LeadingIdeographicSpacesKeepTheirPlace) {
  begin();
  ed().ops.at("ichiran_template")();
  update();
  const std::string a4pdf = dir_ / "a4.pdf", svg = dir_ / "a.svg", rsvg = dir_ / "rsvg.pdf";
  ASSERT_EQ(a4_->write_a4pdf(a4pdf, false, a4::Options{}, [](const std::string&) { return true; }),
            A4Output::Outcome::kWritten);
  ASSERT_TRUE(svg_->write_print_form(svg, false));
  auto r = testing::run({"rsvg-convert", "-f", "pdf", "-o", rsvg, svg}, work_);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& pdf : {a4pdf, rsvg}) {
    const auto pages = testing::pdf_words(pdf, work_);
    ASSERT_EQ(pages.size(), 1u) << pdf;
    const auto* above = testing::find_word(pages[0], "作成者");
    const auto* name = testing::find_word(pages[0], "氏名");
    ASSERT_TRUE(above && name) << pdf;
    const double em = (name->x1 - name->x0) / 2;  // "氏名": two full-width characters
    EXPECT_NEAR(name->x0 - above->x0, 4 * em, em / 4) << pdf;
    EXPECT_GT(name->y0, above->y1 - em / 4) << pdf;  // the next line down
  }
}

// A drawing with more text than one sheet can show at a readable size is refused at once, from
// the menu and from the command line, before the renderer spends minutes on it.
TEST_F(A4OutputTest, MoreTextThanAPageCanShowIsRefused) {
  begin();
  std::string rows = "字";
  for (int i = 1; i < 1000; ++i) rows += "\n字";
  std::vector<RegistryEntry> entries;
  const int boxes = static_cast<int>(a4::kMostLegibleCharacters / 1000) + 1;
  for (int i = 0; i < boxes; ++i) {
    const double x = 50 + 140 * (i % 10), y = 50 + 230 * (i / 10);
    auto b = testing::sample_box(i + 1, {x, y, x + 80, y + 150}, i + 1);
    b->tate_zoku = rows;
    entries.push_back({b, i + 1, i + 1});
  }
  DocumentSettings settings;
  settings.absidnow = boxes + 1;
  write_document(dir_ / "many.sav", entries, settings);
  const std::string why = "図の文字が多すぎるため（" + std::to_string(1000 * boxes) +
                          "文字）、出力しませんでした。A4の1枚に読める大きさで収まるのはおよそ" +
                          std::to_string(a4::kMostLegibleCharacters) + "文字までです。";

  ed().feature<DocFiles>()->open_file(dir_ / "many.sav");
  update();
  ASSERT_EQ(ed().doc.registry.size(), static_cast<std::size_t>(boxes));
  const auto before = canvas_state();
  const std::string pdf = dir_ / "many.pdf";
  choose(false, true, pdf, [this] { answer_message_box("ok"); });
  a4_->a4pdfout();
  ASSERT_EQ(message_boxes.size(), 1u);
  EXPECT_EQ(message_boxes[0].title, "A4一覧図PDF出力");
  EXPECT_EQ(message_boxes[0].message, why);
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(canvas_state(), before);

  auto r = testing::run(
      {std::string(VEMMO_BINARY_DIR) + "/files/vemmo_doc", "a4pdf", dir_ / "many.sav", pdf}, work_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, why + "\n");
  EXPECT_FALSE(fs::exists(pdf));
}

// vemmo_doc a4pdf: the same page without the window; the warning is told, the page written.
TEST_F(A4OutputTest, FromTheCommandLine) {
  begin();
  write_document(dir_ / "a.sav", testing::sample_entries(), testing::sample_settings());
  auto doc = [this](std::vector<std::string> args) {
    args.insert(args.begin(), std::string(VEMMO_BINARY_DIR) + "/files/vemmo_doc");
    return testing::run(args, work_);
  };
  const std::string pdf = dir_ / "b c.pdf";
  auto r = doc({"a4pdf", dir_ / "a.sav", pdf, "--landscape", "--no-cert-margin"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(pdfinfo(pdf).find("841.89 x 595.276 pts"), std::string::npos);
  EXPECT_NE(testing::run({"pdftotext", pdf, "-"}, work_).out.find("太"), std::string::npos);
  EXPECT_EQ(doc({"a4pdf", dir_ / "a.sav"}).status, 2);
  EXPECT_EQ(doc({"a4pdf", dir_ / "a.sav", pdf, "--portrait"}).status, 2);
  auto bad = doc({"a4pdf", dir_ / "missing.sav", pdf});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "保存データがロードできません\n");
}

}  // namespace
}  // namespace vemmo
