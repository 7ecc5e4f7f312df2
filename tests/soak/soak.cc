// The soak's driver: the responder that answers dialogs through their widgets, the random
// operations, the step loop, and the comparisons with a second editor.
#include "tests/soak/soak.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/operations.h"
#include "edit/undo.h"
#include "files/doc_commands.h"
#include "objects/box_ui.h"
#include "objects/line_dialogs.h"
#include "objects/line_ui.h"
#include "objects/memo_dialog.h"
#include "objects/memo_ui.h"
#include "objects/vemmo_dialog.h"
#include "sheet/grid.h"
#include "styles/looks_dialog.h"

namespace vemmo::testing {

namespace {

// Texts a user might type, with the characters that must never reach a script as code.
const char* const kTexts[] = {"長男",
                              "妻",
                              "山田　太郎",
                              "鈴木 花子",
                              "{a} $b [c] \\d",
                              "昭和12年3月4日",
                              "平成1年12月31日",
                              "R2.5.6",
                              "東京都港区1-2-3",
                              "ﾊﾝｶｸｶﾅ ABC 123",
                              "",
                              "二男\n（養子）",
                              "大阪府大阪市北区梅田一丁目\n二番三号",
                              "𠮷野家"};

// Lattice cells that lie in the window with the view at the origin.
constexpr int kCols = 8;
// With kCols it bounds the cells op_add_box and op_paste_cell aim at: a column index is picked
// below 8 and a row index below 4, so a point falls in columns 0..7 and rows 0..3.
constexpr int kRows = 4;

// The resident set size of this process now and at its peak, in kB.
std::pair<long, long> rss_kb() {
  // Linux lists the current resident set as VmRSS and its peak as VmHWM in this file; if it cannot
  // be read, both values stay 0.
  std::ifstream in("/proc/self/status");
  std::string line;
  long now = 0, peak = 0;
  while (std::getline(in, line)) {
    // rfind at position 0 tests for the prefix; stol skips the spaces after the six-character tag
    // and stops at the unit, so "VmRSS:   51234 kB" gives 51234.
    if (line.rfind("VmRSS:", 0) == 0) now = std::stol(line.substr(6));
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
  }
  return {now, peak};
}

// Where two long texts part, with a little of each around it.
std::string difference(const std::string& a, const std::string& b) {
  // i becomes the length of the common prefix; when one text is a prefix of the other, it stops at
  // the shorter one's end.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // The excerpt starts up to 120 characters before the first differing one and runs for 240, so
  // the difference sits near its middle; substr clips at a shorter text's end. For example, i =
  // 300 gives from = 180 and shows characters 180 to 419 of each text.
  size_t from = i > 120 ? i - 120 : 0;
  return "  here: ..." + a.substr(from, 240) + "\n  there: ..." + b.substr(from, 240);
}

}  // namespace

// Builds a separate interpreter and editor with all operations installed. Errors from its
// background error command and from its report_error both go into the caller's list, which must
// outlive this object because both lambdas hold a reference to it.
SecondEditor::SecondEditor(std::vector<std::string>& errors) {
  interp_ = tk::Interp::create("vemmo_second");
  interp_->command_named("::bgerror", [&errors](const tk::CallArgs& a) {
    errors.push_back("second editor: " + (a.size() > 0 ? a.str(0) : "?"));
  });
  // The editor is built on this interpreter, which is why the destructor resets it first.
  editor_ = std::make_unique<Editor>(*interp_, linux_chkres());
  install_operations(*editor_);
  editor_->report_error = [&errors](const std::string& d) {
    errors.push_back("second editor: " + d);
  };
  editor_->build();
  // Out of the way of the real pointer.
  interp_->call({"wm", "withdraw", "."});
  interp_->update();
}

// The editor is reset before the interpreter it was built on, whatever order the members are
// declared in, so the editor never outlives its interpreter.
SecondEditor::~SecondEditor() {
  editor_.reset();
  interp_.reset();
}

// The temporary folder exists before the working folder moves into it. The responder command is
// registered before start(), and its polling is scheduled after start(). The base state is
// captured last, once the editor is built.
void SoakTest::SetUp() {
  EditorTest::SetUp();
  dir_ = std::make_unique<TempDir>("vemmo_soak");
  // The previous working folder is kept so that TearDown can return to it.
  old_cwd_ = std::make_unique<std::filesystem::path>(std::filesystem::current_path());
  // The settings file of the display font is looked for in the working folder.
  std::filesystem::current_path(dir_->path());
  // This is the Tcl command name through which the timer calls back into respond().
  responder_ = "::soak_respond";
  tk().command_named(responder_, [this](const tk::CallArgs&) { respond(); });
  start();
  // Backups are written into the temporary folder.
  ed().feature<DocFiles>()->backups().program_folder = dir_->path().string();
  // Candidate fonts for the font dialog are families whose names start with IPA and do not contain
  // "mj". They are sorted so that, for one seed, pick() chooses the same family whatever order Tk
  // lists them in.
  for (const auto& f : tk().to_strings(tk().call({"font", "families"})))
    if (f.rfind("IPA", 0) == 0 && f.find("mj") == std::string::npos) fonts_.push_back(f);
  std::sort(fonts_.begin(), fonts_.end());
  // Starts the polling: after 2 ms Tk runs the responder, which schedules itself again on each
  // call. The returned id is kept so that TearDown can cancel it.
  responder_after_ = tk().str({"after", 2, responder_});
  capture_base();
}

// Records the document and drawing that undo_all_and_compare expects after undoing everything. The
// motion to (1, 1) first takes the pointer off every object, so no highlight is recorded.
void SoakTest::capture_base() {
  gen("<Motion>", 1, 1);
  update();
  base_doc_ = document_lines(ed(), false);
  base_canvas_ = canvas_lines(ed());
}

// The polling is cancelled before the editor goes, so no later timer calls respond(). The second
// editor goes before the main one, and the working folder is restored before the temporary folder
// is removed.
void SoakTest::TearDown() {
  tk().call({"after", "cancel", responder_after_});
  second_.reset();
  EditorTest::TearDown();
  std::filesystem::current_path(*old_cwd_);
  dir_.reset();
}

// ---- the responder

void SoakTest::respond() {
  // Reschedules first, so polling continues whichever way this call returns.
  responder_after_ = tk().str({"after", 2, responder_});
  // A modal dialog holds the grab. No grab, a vanished or unmapped window, or a menu's grab all
  // mean there is nothing to answer now.
  std::string g = tk().str({"grab", "current"});
  if (g.empty() || !tk().integer({"winfo", "exists", g}) ||
      !tk().integer({"winfo", "ismapped", g}) || tk().str({"winfo", "class", g}) == "Menu") {
    // Tk shows its file dialog again in the same window: each showing starts afresh.
    if (g.empty()) {
      // With no grab at all, the per-window records are dropped, so a window id that shows a
      // dialog again starts from zero.
      attempts_.clear();
      shown_since_.clear();
    }
    return;
  }
  // Dialogs are tracked by their window id, not their path.
  const std::string id = tk().str({"winfo", "id", g});
  // As a person would, answer once it has been up for a moment: the toolkit gives the focus to
  // a widget of the dialog only when that widget becomes visible, a state no person outruns.
  const auto now = std::chrono::steady_clock::now();
  // try_emplace keeps the time this id was first seen; later polls read that time back, so the 30
  // ms wait counts from the first sighting.
  const auto since = shown_since_.try_emplace(id, now).first->second;
  if (now - since < std::chrono::milliseconds(30)) return;
  int& n = attempts_[id];
  // A dialog gets at most three answers: attempt 1 is the normal answer, attempt 2 a fallback, and
  // attempt 3 gives up.
  if (n >= 3) return;
  ++n;
  answer(g, n);
}

// Dispatches on the dialog's path and title. The toolkit's message box, file dialog and colour
// chooser are answered here through their own widgets; every other dialog is answered through
// answer_ours on its first attempt.
void SoakTest::answer(const std::string& top, int attempt) {
  const std::string title = tk().str({"wm", "title", top});
  if (std::getenv("VEMMO_SOAK_TRACE"))
    std::cerr << "  answer " << top << " " << title << " #" << attempt << std::endl;
  auto exists = [this](const std::string& w) { return tk().integer({"winfo", "exists", w}) != 0; };
  // A third attempt means the two earlier answers left the dialog up. The run is marked to stop,
  // and the window is destroyed so the step can return.
  if (attempt == 3) {
    seen_.push_back("!! left open: " + title);
    stop_ = true;
    tk().call({"destroy", top});
    return;
  }
  if (top.find("__tk__messagebox") != std::string::npos) {
    const std::string msg = tk().str({top + ".msg", "cget", "-text"});
    seen_.push_back("message " + title + ": " + msg);
    // The plain message box has only ok.
    std::string button = "ok";
    if (exists(top + ".cancel")) {
      // The save question of New: save (the file dialog follows), keep going without or stay.
      int p = pick(10);
      // pick(10) gives 0..9: yes for 0 to 4, no for 5 to 7, and cancel for 8 and 9.
      button = p < 5 ? "yes" : p < 8 ? "no" : "cancel";
    } else if (exists(top + ".yes")) {
      // A yes/no box without cancel is answered yes, except the one titled 初期フォント, which is
      // answered no.
      button = title == "初期フォント" ? "no" : "yes";
    }
    // On the second attempt, or when the chosen button is missing, the fallback is ok, else no,
    // else yes.
    if (attempt == 2 || !exists(top + "." + button))
      button = exists(top + ".ok") ? "ok" : exists(top + ".no") ? "no" : "yes";
    tk().call({top + "." + button, "invoke"});
    return;
  }
  if (top.find("__tk_filedialog") != std::string::npos) {
    seen_.push_back("file dialog " + title);
    const std::string ent = top + ".contents.f2.ent";
    // Without a planned file name, or when the first answer did not close the dialog, it is
    // cancelled.
    if (attempt == 2 || next_file_.empty()) {
      tk().call({top + ".contents.f2.cancel", "invoke"});
      return;
    }
    // The entry is cleared and given the full path that the operation set in next_file_.
    tk().call({ent, "delete", 0, "end"});
    tk().call({ent, "insert", 0, next_file_});
    tk().call({top + ".contents.f2.ok", "invoke"});
    return;
  }
  if (top.find("__tk__color") != std::string::npos) {
    seen_.push_back("colour chooser");
    // The colour chooser is always cancelled.
    tk().call({top + ".bot.cancel", "invoke"});
    return;
  }
  if (attempt == 2) {
    // The dialog refused our answer: leave it as the user would.
    seen_.push_back("cancel " + title);
    // Dialogs with a .box.cancel button are cancelled through it; the others get an Escape key
    // event.
    if (exists(top + ".box.cancel")) {
      tk().call({top + ".box.cancel", "invoke"});
    } else {
      tk().call({"event", "generate", top, "<Escape>"});
    }
    return;
  }
  answer_ours(top, title);
}

// Recognises a dialog by its title and fills it with texts from kTexts or small numbers, then
// presses OK or cancel. Choices such as an empty field, "0", "x" or "999" may be refused, and the
// dialog is then cancelled on the next poll through answer.
void SoakTest::answer_ours(const std::string& top, const std::string& title) {
  seen_.push_back("dialog " + title);
  auto invoke = [this, &top](const std::string& w) { tk().call({top + w, "invoke"}); };
  auto put = [this, &top](const std::string& w, const std::string& s) { fill(top + w, s); };
  // One draw decides OK or cancel for the whole dialog.
  const bool ok = !chance(10);
  if (title == "相続人属性の編集") {
    for (const char* f :
         {Vemmo_dialog::zoku_field, Vemmo_dialog::name_field, Vemmo_dialog::birth_field,
          Vemmo_dialog::die_field, Vemmo_dialog::addr_field})
      if (chance(70)) put(f, text());
    invoke(ok ? Vemmo_dialog::ok_button : Vemmo_dialog::cancel_button);
  } else if (title == Memo_dialog::default_title) {
    // The memo text is sometimes empty; otherwise it is one text, sometimes followed by a newline
    // and a second text. Then one of the tate and yoko buttons is pressed.
    put(Memo_dialog::text_field, chance(8) ? "" : text() + (chance(30) ? "\n" + text() : ""));
    invoke(chance(50) ? Memo_dialog::tate_button : Memo_dialog::yoko_button);
    invoke(ok ? Memo_dialog::ok_button : Memo_dialog::cancel_button);
  } else if (title == MemoFontSize_dialog::default_title) {
    // Font sizes range from 6 to 13.
    put(MemoFontSize_dialog::size_field, std::to_string(6 + pick(8)));
    if (chance(30)) invoke(MemoFontSize_dialog::bold_button);
    if (chance(20)) invoke(MemoFontSize_dialog::italic_button);
    invoke(ok ? MemoFontSize_dialog::ok_button : MemoFontSize_dialog::cancel_button);
  } else if (title == Setsuzoku_Style_dialog::default_title) {
    // The dash is either none or one of three patterns; the width ranges from 1 to 4.
    const char* dashes[] = {"", "4,2", "2,2", "6,2,2,2"};
    put(Setsuzoku_Style_dialog::dash_field, dashes[pick(4)]);
    put(Setsuzoku_Style_dialog::width_field, std::to_string(1 + pick(4)));
    invoke(ok ? Setsuzoku_Style_dialog::ok_button : Setsuzoku_Style_dialog::cancel_button);
  } else if (title == "ボックス表示設定" || title == "ボックス表示一括変更" ||
             title == "Boxスタイル既定値の編集") {
    using D = VemmoLooks_dialog;
    // Each of the five size fields may get a value from 6 to 15, and each of the five bold checks
    // may be toggled.
    for (int i = 0; i < 5; ++i)
      if (chance(30)) put(D::size_field(i), std::to_string(6 + pick(10)));
    for (int i = 0; i < 5; ++i)
      if (chance(15)) invoke(D::bold_check(i));
    if (chance(30)) put(D::outwidth_field, std::to_string(1 + pick(3)));
    if (chance(30)) put(D::outdash_field, chance(50) ? "" : "4,2");
    if (chance(40)) invoke(D::diag_radio(pick(4)));
    if (chance(20)) put(D::diagdash_field, chance(50) ? "" : "2,2");
    if (chance(10)) invoke(D::init_button);
    // The setdef button is pressed only in the ボックス表示設定 dialog.
    if (title == "ボックス表示設定" && chance(10)) invoke(D::setdef_button);
    invoke(ok ? D::ok_button : D::cancel_button);
  } else if (title == "全体移動量") {
    // The counts include an empty value, zero, signed values and a non-number.
    const char* counts[] = {"", "1", "-1", "+2", "0", "x"};
    put(".body.e1", counts[pick(6)]);
    put(".body.e2", counts[pick(6)]);
    invoke(ok ? ".box.ok" : ".box.cancel");
  } else if (title == "作業シートサイズの変更") {
    // The sizes include an empty value and 999 beside round sizes.
    const char* sizes[] = {"", "1000", "1500", "2000", "2400", "999"};
    put(".body.e1", sizes[pick(6)]);
    put(".body.e2", sizes[pick(6)]);
    invoke(ok ? ".box.ok" : ".box.cancel");
  } else if (title == "フォント名選択ダイアログ") {
    const std::string list = top + ".body.list";
    auto listed = tk().to_strings(tk().call({list, "get", 0, "end"}));
    // With no candidate fonts, want is empty. When want is not in the dialog's list, or cancel was
    // drawn, cancel is pressed.
    std::string want = fonts_.empty() ? "" : fonts_[pick(static_cast<int>(fonts_.size()))];
    auto it = std::find(listed.begin(), listed.end(), want);
    if (it != listed.end() && ok) {
      tk().call({list, "selection", "clear", 0, "end"});
      // The list index of the wanted family is the iterator's distance from the start.
      tk().call({list, "selection", "set", it - listed.begin()});
      tk().call({top + ".box.ok", "invoke"});
    } else {
      tk().call({top + ".box.cancel", "invoke"});
    }
  } else if (tk().integer({"winfo", "exists", top + KonOyaDlg::fuhu_button})) {
    invoke(chance(50) ? KonOyaDlg::fuhu_button : KonOyaDlg::oyako_button);
    invoke(ok ? KonOyaDlg::ok_button : KonOyaDlg::cancel_button);
  } else if (tk().integer({"winfo", "exists", top + ".box.ok"})) {
    seen_.push_back("unknown dialog, OK");
    invoke(".box.ok");
  } else {
    // A dialog with neither button stops the run and is destroyed.
    seen_.push_back("!! unknown dialog " + top);
    stop_ = true;
    tk().call({"destroy", top});
  }
}

// ---- helpers

std::string SoakTest::text() {
  // Each entry of kTexts is equally likely, the empty one included.
  return kTexts[pick(static_cast<int>(std::size(kTexts)))];
}

void SoakTest::mode(const char* label) {
  ed().invoke_entry(Editor::mode_menu, label);
}

// Only boxes with a four-value rectangle whose right edge is left of 1170 and bottom edge above
// 910 are returned, so operations pick boxes within that region.
std::vector<std::shared_ptr<Vemmo>> SoakTest::boxes() {
  std::vector<std::shared_ptr<Vemmo>> out;
  for (auto& e : ed().doc.registry.entries())
    if (auto b = std::dynamic_pointer_cast<Vemmo>(e.obj))
      if (b->kukei.size() == 4 && b->kukei[2] < 1170 && b->kukei[3] < 910) out.push_back(b);
  return out;
}

std::vector<std::shared_ptr<Setsuzoku>> SoakTest::lines() {
  std::vector<std::shared_ptr<Setsuzoku>> out;
  for (auto& e : ed().doc.registry.entries())
    if (auto l = std::dynamic_pointer_cast<Setsuzoku>(e.obj)) out.push_back(l);
  return out;
}

std::vector<std::shared_ptr<MemoText>> SoakTest::memos() {
  std::vector<std::shared_ptr<MemoText>> out;
  for (auto& e : ed().doc.registry.entries())
    if (auto m = std::dynamic_pointer_cast<MemoText>(e.obj)) out.push_back(m);
  return out;
}

// The offset of 6 from the upper-left corner places the point inside the rectangle.
std::pair<double, double> SoakTest::box_point(const Vemmo& b) {
  // The upper-left corner of the rectangle holds no text.
  return {b.kukei[0] + 6, b.kukei[1] + 6};
}

// Takes the midpoint of a random segment, rounded to whole units. With n points there are n - 1
// segments and i runs from 0 to n - 2. For {0,0, 10,0, 10,20}, segs is 2, and i = 1 gives (10,
// 10).
std::pair<double, double> SoakTest::line_point(const Setsuzoku& l) {
  const auto& c = l.linecoords;
  size_t segs = c.size() / 2 - 1;
  size_t i = static_cast<size_t>(pick(static_cast<int>(std::max<size_t>(segs, 1))));
  return {std::round((c[2 * i] + c[2 * i + 2]) / 2), std::round((c[2 * i + 1] + c[2 * i + 3]) / 2)};
}

// A memo's canvas items carry the tag "<absid>memo". The middle of the bounding box of the item
// with the smallest id is used; with no items, the point lies 4 below the memo's stored anchor.
std::pair<double, double> SoakTest::memo_point(const MemoText& m) {
  auto ids = canvas().find_withtag(std::to_string(m.absid) + "memo");
  if (ids.empty()) return {m.coords.at(0), m.coords.at(1) + 4};
  auto bb = canvas().bbox(std::to_string(*std::min_element(ids.begin(), ids.end())));
  return {std::round((bb[0] + bb[2]) / 2), std::round((bb[1] + bb[3]) / 2)};
}

// x ranges from 45 to 1144 and y from 45 to 884.
std::pair<double, double> SoakTest::random_point() {
  return {double(45 + pick(1100)), double(45 + pick(840))};
}

bool SoakTest::in_view(double x, double y) {
  // A point beyond the window's view (an object moved off the sheet's edge) cannot be reached
  // with the real pointer.
  auto p = screen_point(x, y);
  const long rx = tk().integer({"winfo", "rootx", Editor::canvas_path});
  const long ry = tk().integer({"winfo", "rooty", Editor::canvas_path});
  const long w = tk().integer({"winfo", "width", Editor::canvas_path});
  const long h = tk().integer({"winfo", "height", Editor::canvas_path});
  // The inequalities are strict, so a point on the window's border counts as out of view.
  return p.first > rx && p.first < rx + w && p.second > ry && p.second < ry + h;
}

// Right-clicks at (x, y), with the real pointer when asked and the point is in view, otherwise
// with a synthesised event. Returns the path of the mapped pop-up menu, or an empty string when
// none is mapped. The menu is unposted and any grab released before returning, so menu_entry then
// invokes the entry of an unposted menu.
std::string SoakTest::context_menu(double x, double y, bool real) {
  if (real && in_view(x, y)) {
    real_click(screen_point(x, y), 3);
  } else {
    tap(x, y, 3);
  }
  update();
  std::string shown;
  // If more than one of the four were mapped, the last in this list wins.
  for (const char* m :
       {Editor::popup_menu, Editor::paste_menu, Editor::memo_pop_menu, Editor::line_pop_menu})
    if (tk().integer({"winfo", "ismapped", m})) shown = m;
  // The menu is taken down as a click elsewhere would; its entry is then run as chosen.
  if (!shown.empty()) tk().call({"::tk::MenuUnpost", shown});
  if (tk().str({"grab", "current"}) != "")
    tk().call({"grab", "release", tk().str({"grab", "current"})});
  update();
  return shown;
}

// Finds an entry by label, skipping separators. If labels repeat, the last match is used. A
// missing or disabled entry leaves the operation doing nothing.
void SoakTest::menu_entry(const std::string& menu, const std::string& label) {
  // "index end" gives "none" for an empty menu; last is then -1 and the loop does not run.
  long i = -1, last = tk().str({menu, "index", "end"}) == "none"
                          ? -1
                          : tk().integer({menu, "index", "end"});
  for (long k = 0; k <= last; ++k)
    if (tk().str({menu, "type", k}) != "separator" &&
        tk().str({menu, "entrycget", k, "-label"}) == label)
      i = k;
  if (i < 0 || tk().str({menu, "entrycget", i, "-state"}) == "disabled") return;
  tk().call({menu, "invoke", i});
  update();
}

// Synthesises an event on the canvas at sheet point (x, y). canvasx(0) and canvasy(0) are the
// sheet coordinates at the window's left and top edges, so subtracting them gives window
// coordinates. Each event's time is 10 later than the previous one.
void SoakTest::gen(const std::string& ev, double x, double y, int state) {
  tk::Args opts{"-x",    static_cast<long>(x - canvas().canvasx(0)),
                "-y",    static_cast<long>(y - canvas().canvasy(0)),
                "-time", time_ += 10};
  // A state of 0 sends no -state. The callers use 256 (the button-1 mask while a button is held),
  // 1 (Shift) and 4 (Control).
  if (state) {
    opts.emplace_back("-state");
    opts.emplace_back(state);
  }
  event(Editor::canvas_path, ev, opts);
}

// The 1000 ms jump before each press keeps separate taps from being read as a double click.
void SoakTest::tap(double x, double y, int button) {
  time_ += 1000;
  gen("<ButtonPress-" + std::to_string(button) + ">", x, y);
  gen("<ButtonRelease-" + std::to_string(button) + ">", x, y);
}

// One jump for both pairs: the second press comes 20 ms after the first, inside the double-click
// interval.
void SoakTest::tap2(double x, double y) {
  time_ += 1000;
  for (int i = 0; i < 2; ++i) {
    gen("<ButtonPress-1>", x, y);
    gen("<ButtonRelease-1>", x, y);
  }
}

// Presses at the start, moves along the path with button 1 held, and releases at the path's last
// point, or at the start when the path is empty.
void SoakTest::drag(double x, double y, const std::vector<std::pair<double, double>>& path) {
  time_ += 1000;
  gen("<ButtonPress-1>", x, y);
  for (auto [px, py] : path) gen("<Motion>", px, py, 256);
  auto [ex, ey] = path.empty() ? std::pair{x, y} : path.back();
  gen("<ButtonRelease-1>", ex, ey, 256);
}

// Scrolls the view to the sheet's origin, so the point ranges used by the operations lie in the
// window at the start of every step.
void SoakTest::settle_view() {
  tk().call({Editor::canvas_path, "xview", "moveto", 0});
  tk().call({Editor::canvas_path, "yview", "moveto", 0});
  update();
}

// ---- operations

void SoakTest::op_add_box() {
  mode("Box追加");
  // Aims 10 to 69 right of and 10 to 139 below a random cell's corner.
  tap(xmargin + xttl * pick(kCols) + 10 + pick(60), ymargin + yttl * pick(kRows) + 10 + pick(130));
}

void SoakTest::op_edit_box() {
  auto b = any(boxes());
  // Without a box there is nothing to do.
  if (!b) return;
  // Edits either by a double click in the standard mode or through the box's pop-up entry.
  if (chance(50)) {
    mode("標準モード");
    auto [x, y] = box_point(*b);
    tap2(x, y);
  } else {
    auto [x, y] = box_point(*b);
    if (context_menu(x, y) == Editor::popup_menu) menu_entry(Editor::popup_menu, "編集");
  }
}

void SoakTest::op_drag_box(bool real) {
  auto b = any(boxes());
  if (!b) return;
  mode("標準モード");
  auto [x, y] = box_point(*b);
  // One to three cells in any direction, one motion per cell step.
  int dc = pick(5) - 2, dr = pick(3) - 1;
  double tx = x + dc * xttl, ty = y + dr * yttl;
  // With the real pointer, one xdo call presses at the start, moves once to the midpoint and once
  // to the target, then releases.
  if (real && in_view(x, y)) {
    // The pointer stays over the sheet's window.
    tx = std::clamp(tx, 5.0, 1170.0);
    ty = std::clamp(ty, 5.0, 900.0);
    auto p = screen_point(x, y);
    auto q = screen_point(tx, ty);
    xdo({"mousemove", std::to_string(p.first), std::to_string(p.second), "mousedown", "1",
         "mousemove", std::to_string((p.first + q.first) / 2),
         std::to_string((p.second + q.second) / 2), "mousemove", std::to_string(q.first),
         std::to_string(q.second), "mouseup", "1"});
    return;
  }
  std::vector<std::pair<double, double>> path;
  // Makes 1 to 3 evenly spaced motions; for example, 2 steps from y 100 to y 330 move to 215, then
  // 330.
  int steps = 1 + pick(3);
  for (int i = 1; i <= steps; ++i)
    path.emplace_back(x + (tx - x) * i / steps, y + (ty - y) * i / steps);
  drag(x, y, path);
}

void SoakTest::op_delete_box() {
  auto b = any(boxes());
  if (!b) return;
  auto [x, y] = box_point(*b);
  if (chance(50)) {
    mode("削除モード");
    tap(x, y);
  } else if (context_menu(x, y) == Editor::popup_menu) {
    menu_entry(Editor::popup_menu, "削除");
  }
}

// In the Line mode, taps one box, then a second box or a segment of a fuhu line. The two boxes are
// drawn independently, so the same box may be tapped twice.
void SoakTest::op_add_line() {
  auto bs = boxes();
  if (bs.size() < 2) return;
  mode("Line追加");
  auto a = any(bs);
  auto [x, y] = box_point(*a);
  tap(x, y);
  // The other end: another box, or a marriage line to hang a child from.
  std::vector<std::shared_ptr<Setsuzoku>> fuhu;
  for (auto& l : lines())
    if (l->twoof == "fuhu") fuhu.push_back(l);
  if (!fuhu.empty() && chance(35)) {
    auto l = any(fuhu);
    auto [lx, ly] = line_point(*l);
    tap(lx, ly);
  } else {
    auto b = any(bs);
    auto [bx, by] = box_point(*b);
    tap(bx, by);
  }
}

void SoakTest::op_line_style() {
  auto l = any(lines());
  if (!l) return;
  auto [x, y] = line_point(*l);
  if (context_menu(x, y) == Editor::line_pop_menu) menu_entry(Editor::line_pop_menu, "スタイル");
}

void SoakTest::op_line_mark() {
  auto l = any(lines());
  if (!l) return;
  auto [x, y] = line_point(*l);
  // The mark's entry label depends on the line's twoof.
  if (context_menu(x, y) == Editor::line_pop_menu)
    menu_entry(Editor::line_pop_menu, l->twoof == "fuhu" ? "離婚の印" : "養子縁組（二重線）");
}

void SoakTest::op_delete_line() {
  auto l = any(lines());
  if (!l) return;
  auto [x, y] = line_point(*l);
  if (chance(50)) {
    mode("削除モード");
    tap(x, y);
  } else if (context_menu(x, y) == Editor::line_pop_menu) {
    menu_entry(Editor::line_pop_menu, "削除");
  }
}

void SoakTest::op_drag_line() {
  auto l = any(lines());
  if (!l) return;
  mode("標準モード");
  auto [x, y] = line_point(*l);
  // dx and dy range from -30 to 30 and are reached in two equal motions.
  double dx = pick(61) - 30, dy = pick(61) - 30;
  drag(x, y, {{x + dx / 2, y + dy / 2}, {x + dx, y + dy}});
}

void SoakTest::op_add_memo() {
  mode("Memo追加");
  auto [x, y] = random_point();
  tap(x, y);
}

void SoakTest::op_edit_memo() {
  auto m = any(memos());
  if (!m) return;
  auto [x, y] = memo_point(*m);
  if (chance(50)) {
    mode("標準モード");
    tap2(x, y);
  } else if (context_menu(x, y) == Editor::memo_pop_menu) {
    menu_entry(Editor::memo_pop_menu, "編集");
  }
}

void SoakTest::op_memo_size() {
  auto m = any(memos());
  if (!m) return;
  auto [x, y] = memo_point(*m);
  if (context_menu(x, y) == Editor::memo_pop_menu) menu_entry(Editor::memo_pop_menu, "スタイル");
}

void SoakTest::op_drag_memo() {
  auto m = any(memos());
  if (!m) return;
  mode("標準モード");
  auto [x, y] = memo_point(*m);
  // dx and dy range from -100 to 100 and are reached in two equal motions.
  double dx = pick(201) - 100, dy = pick(201) - 100;
  drag(x, y, {{x + dx / 2, y + dy / 2}, {x + dx, y + dy}});
}

void SoakTest::op_delete_memo() {
  auto m = any(memos());
  if (!m) return;
  auto [x, y] = memo_point(*m);
  if (chance(50)) {
    mode("削除モード");
    tap(x, y);
  } else if (context_menu(x, y) == Editor::memo_pop_menu) {
    menu_entry(Editor::memo_pop_menu, "削除");
  }
}

// The pop-up entry 連動メモ追加 of a box is chosen, then a tap at a random point places the memo. The
// mode is set only on some runs, so the pop-up is also tried from whatever mode is current.
void SoakTest::op_add_linked_memo() {
  auto b = any(boxes());
  if (!b) return;
  if (chance(70)) mode("標準モード");
  auto [x, y] = box_point(*b);
  // If the box's menu did not come up, the step ends here.
  if (context_menu(x, y) != Editor::popup_menu) return;
  menu_entry(Editor::popup_menu, "連動メモ追加");
  auto [mx, my] = random_point();
  tap(mx, my);
}

void SoakTest::op_link_memo() {
  auto m = any(memos());
  auto b = any(boxes());
  if (!m || !b) return;
  if (chance(80)) mode("標準モード");
  auto [x, y] = memo_point(*m);
  if (context_menu(x, y) != Editor::memo_pop_menu) return;
  // After the entry, a tap on a random box completes the link.
  menu_entry(Editor::memo_pop_menu, "連動メモに変更");
  auto [bx, by] = box_point(*b);
  tap(bx, by);
}

void SoakTest::op_unlink_memo() {
  std::vector<std::shared_ptr<MemoText>> linked;
  for (auto& m : memos())
    if (m->boxid) linked.push_back(m);
  auto m = any(linked);
  if (!m) return;
  mode("標準モード");
  auto [x, y] = memo_point(*m);
  if (context_menu(x, y) == Editor::memo_pop_menu)
    menu_entry(Editor::memo_pop_menu, "通常メモに変更");
}

void SoakTest::op_copy() {
  auto b = any(boxes());
  if (!b) return;
  auto [x, y] = box_point(*b);
  // Now and then the whole way with the real pointer: right click, then a click on the entry.
  const bool real = chance(10);
  if (real && in_view(x, y)) {
    mode("標準モード");
    real_click(screen_point(x, y), 3);
    if (!posted(Editor::popup_menu)) return;
    const std::string m = Editor::popup_menu;
    // The click lands 5 pixels below the top of the entry at index 1 and 20 pixels from the menu's
    // left edge.
    long ey = tk().integer({m, "yposition", 1}) + 5;
    real_click(
        {tk().integer({"winfo", "rootx", m}) + 20, tk().integer({"winfo", "rooty", m}) + ey});
    // Closes any menu the click left up.
    close_menus();
    return;
  }
  if (context_menu(x, y) == Editor::popup_menu) menu_entry(Editor::popup_menu, "コピー");
}

void SoakTest::op_paste_on_box() {
  auto b = any(boxes());
  if (!b) return;
  auto [x, y] = box_point(*b);
  const char* labels[] = {"スタイル付き", "スタイルなし", "スタイルのみ"};
  if (context_menu(x, y) == Editor::popup_menu)
    menu_entry(std::string(Editor::popup_menu) + ".paste", labels[pick(3)]);
}

void SoakTest::op_paste_cell() {
  mode(chance(80) ? "標準モード" : "Box追加");
  double x = xmargin + xttl * pick(kCols) + 10 + pick(60);
  double y = ymargin + yttl * pick(kRows) + 10 + pick(130);
  const char* labels[] = {"スタイル付き", "スタイルなし", "スタイルのみ"};
  if (context_menu(x, y) == Editor::paste_menu)
    menu_entry(std::string(Editor::paste_menu) + ".paste", labels[pick(3)]);
}

void SoakTest::op_box_style() {
  auto b = any(boxes());
  if (!b) return;
  auto [x, y] = box_point(*b);
  if (context_menu(x, y) == Editor::popup_menu) menu_entry(Editor::popup_menu, "スタイル");
}

void SoakTest::op_style_all() {
  // Runs the entry from the .boxstyle cascade of the edit menu.
  ed().invoke_entry(std::string(Editor::edit_menu) + ".boxstyle", "スタイル一括変更");
}

void SoakTest::op_default_style() {
  ed().invoke_entry(std::string(Editor::edit_menu) + ".boxstyle", "既定値を変更する");
}

void SoakTest::op_display_font() {
  // pre_menu_bar runs before the font menu's first entry is invoked directly.
  ed().pre_menu_bar();
  tk().call({Editor::font_menu, "invoke", 0});
}

void SoakTest::op_undo() {
  // n is 1, or 1 + 0..3 when chance(30) holds. Each undo is done by key when chance(5) holds,
  // otherwise through the menu.
  int n = 1 + (chance(30) ? pick(4) : 0);
  for (int i = 0; i < n; ++i) undo_once(chance(5));
}

void SoakTest::op_redo() {
  int n = 1 + (chance(30) ? pick(4) : 0);
  // how is 0 (the menu) when chance(90) holds, otherwise 1 or 2, one of the two redo keys.
  for (int i = 0; i < n; ++i) redo_once(chance(90) ? 0 : 1 + pick(2));
}

// The snapshot for redo comparisons holds the document lines (with the flag true), the drawing
// lines, and whether line_target is set. The motion first moves the pointer off all objects.
SoakTest::Shown SoakTest::shown() {
  gen("<Motion>", 1, 1);
  update();
  return {document_lines(ed(), true), canvas_lines(ed()), !ed().feature<Lines>()->line_target.empty()};
}

namespace {
// The drawing without the fills of rectangles and lines, one of which a chosen line end lit.
std::vector<std::string> unlit(std::vector<std::string> drawing) {
  for (auto& s : drawing) {
    // Only rectangle and line entries have their fill removed.
    if (s.rfind("rectangle ", 0) != 0 && s.rfind("line ", 0) != 0) continue;
    const size_t from = s.find(" -fill=");
    if (from != std::string::npos) s.erase(from, s.find(" -", from + 1) - from);
  }
  // Sorting is needed for set_difference in compare_shown.
  std::sort(drawing.begin(), drawing.end());
  return drawing;
}
}  // namespace

// Document lines are compared by position, with a missing line shown as "-". Drawing lines are
// compared as sets through set_difference, which needs both lists sorted.
std::vector<std::string> SoakTest::compare_shown(const Shown& now, const Shown& then,
                                                 const std::string& what) {
  std::vector<std::string> bad;
  if (now.doc != then.doc) {
    bad.push_back(what + ": the document differs:");
    for (size_t i = 0; i < std::max(now.doc.size(), then.doc.size()); ++i) {
      std::string a = i < now.doc.size() ? now.doc[i] : "-";
      std::string b = i < then.doc.size() ? then.doc[i] : "-";
      if (a != b) bad.push_back(difference(a, b));
    }
  }
  if (now.drawing != then.drawing) {
    std::vector<std::string> only_now, only_then;
    std::set_difference(now.drawing.begin(), now.drawing.end(), then.drawing.begin(),
                        then.drawing.end(), std::back_inserter(only_now));
    std::set_difference(then.drawing.begin(), then.drawing.end(), now.drawing.begin(),
                        now.drawing.end(), std::back_inserter(only_then));
    bad.push_back(what + ": the drawing differs:");
    for (const auto& s : only_now) bad.push_back("  only now: " + s);
    for (const auto& s : only_then) bad.push_back("  only then: " + s);
  }
  return bad;
}

// Takes the snapshot before undoing. When the undo took a record, the redo list must have grown by
// exactly one.
void SoakTest::undo_once(bool real) {
  if (ed().undolist.empty()) return;
  Shown before = shown();
  const size_t depth = ed().undolist.size();
  const size_t waiting = ed().undolist.redo_list().size();
  // The record is copied because top() changes once the undo runs.
  const UndoRecord record = ed().undolist.top();
  if (real) {
    real_key("ctrl+z");
  } else {
    ed().invoke_entry(Editor::edit_menu, "元に戻す");
  }
  update();
  const auto& redo = ed().undolist.redo_list();
  // Each step undone waits to be redone, on top of those undone before.
  if (ed().undolist.size() < depth && redo.size() != waiting + 1)
    redo_bad_.push_back("undoing " + record.op + " " + record.target + " left " +
                        std::to_string(redo.size()) + " steps to redo, not " +
                        std::to_string(waiting + 1));
  if (ed().undolist.size() < depth && !redo.empty()) {
    // undone_ is cut to one less than the redo list, dropping snapshots of steps that can no
    // longer be redone; after the push, its size equals the redo list's. For example, with a redo
    // list of 3 after the undo and 5 snapshots, they are cut to 2 and pushed to 3.
    undone_.resize(std::min(undone_.size(), redo.size() - 1));
    undone_.push_back(std::move(before));
  }
}

// Checks that the redo took exactly one step and that undone_ holds one snapshot per waiting step.
// It then compares the state now with the newest snapshot, taken just before the matching undo,
// and pops that snapshot.
void SoakTest::redo_once(int how) {
  const size_t waiting = ed().undolist.redo_list().size();
  if (waiting == 0) return;
  if (how == 1) {
    real_key("ctrl+y");
  } else if (how == 2) {
    real_key("ctrl+shift+z");
  } else {
    ed().invoke_entry(Editor::edit_menu, "やり直し");
  }
  update();
  // waiting is at least 1 here, so waiting - 1 cannot wrap.
  if (ed().undolist.redo_list().size() != waiting - 1) {
    redo_bad_.push_back("redo took no step");
    return;
  }
  if (undone_.size() != waiting) {
    redo_bad_.push_back("redo list of " + std::to_string(waiting) + " steps, " +
                        std::to_string(undone_.size()) + " undone seen");
    return;
  }
  Shown now = shown();
  Shown& then = undone_.back();
  // Redo draws the sheet anew and gives up a half-made line, as any new step would.
  if (then.gesture) {
    now.drawing = unlit(now.drawing);
    then.drawing = unlit(then.drawing);
  }
  auto bad = compare_shown(now, then, "after redo");
  undone_.pop_back();
  redo_bad_.insert(redo_bad_.end(), bad.begin(), bad.end());
}

void SoakTest::op_save() {
  // Names rotate among doc0, doc1 and doc2 (saves_ modulo 3); a name is used only if a file dialog
  // comes up.
  next_file_ = (*dir_) / ("doc" + std::to_string(saves_++ % 3) + ".sav");
  if (chance(50)) {
    ed().invoke_entry(Editor::file_menu, "上書き保存");
  } else {
    ed().invoke_entry(Editor::file_menu, "名前を付けて保存");
  }
}

void SoakTest::op_new() {
  // next_file_ answers the file dialog that follows the save question.
  next_file_ = (*dir_) / ("doc" + std::to_string(saves_++ % 3) + ".sav");
  ed().invoke_entry(Editor::file_menu, "新規");
  // A new document is the one the final undo must come back to.
  if (ed().doc.registry.empty() && ed().undolist.empty() && ed().doc.registry.absidnow() == 1) {
    base_file_.clear();
    capture_base();
  }
}

void SoakTest::op_open() {
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    std::string f = (*dir_) / ("doc" + std::to_string(i) + ".sav");
    if (std::filesystem::exists(f)) files.push_back(f);
  }
  if (files.empty()) return;
  const std::string f = files[pick(static_cast<int>(files.size()))];
  // The file to open, and the name under which a modified document is saved first.
  next_file_ = f;
  const std::string copy = (*dir_) / "base.sav";
  // opening.sav holds f as it was before the menu entry ran. It becomes base.sav, the file the
  // fresh editor opens, only when the open landed on f with an empty undo list.
  std::filesystem::copy_file(f, (*dir_) / "opening.sav",
                             std::filesystem::copy_options::overwrite_existing);
  ed().invoke_entry(Editor::file_menu, "開く");
  if (ed().feature<DocFiles>()->filepathname() == f && ed().undolist.empty()) {
    std::filesystem::copy_file((*dir_) / "opening.sav", copy,
                               std::filesystem::copy_options::overwrite_existing);
    base_file_ = copy;
    capture_base();
  }
}

void SoakTest::op_select() {
  mode("標準モード");
  // how 0 or 1 selects everything, 2 to 4 drags a band, and 5 to 9 clicks one object.
  const int how = pick(10);
  if (how < 2) {
    ed().invoke_entry(Editor::edit_menu, "すべて選択");
  } else if (how < 5) {
    // A band from a random point, often an empty one.
    auto [x, y] = random_point();
    drag(x, y, {{x + 40, y + 40}, {x + 80 + pick(500), y + 80 + pick(400)}});
  } else {
    std::pair<double, double> p;
    const int kind = pick(3);
    // kind chooses the object type; if that type has no object, the step ends with nothing done.
    if (auto b = kind == 0 ? any(boxes()) : nullptr) {
      p = box_point(*b);
    } else if (auto l = kind == 1 ? any(lines()) : nullptr) {
      p = line_point(*l);
    } else if (auto m = kind == 2 ? any(memos()) : nullptr) {
      p = memo_point(*m);
    } else {
      return;
    }
    // Shift or Ctrl adds or takes away; a plain click picks one.
    const int state = how < 8 ? 0 : how == 8 ? 1 : 4;
    time_ += 1000;
    gen("<ButtonPress-1>", p.first, p.second, state);
    // The release also carries the button-1 mask, as a held button would.
    gen("<ButtonRelease-1>", p.first, p.second, state | 256);
  }
}

void SoakTest::op_selection_edit() {
  const std::string nudge = std::string(Editor::edit_menu) + ".nudge";
  const char* arrows[] = {"上へ", "下へ", "左へ", "右へ"};
  // Case 0 deletes, cases 1 and 2 nudge in a random direction, 3 copies, 4 cuts and 5 pastes.
  switch (pick(6)) {
    case 0: ed().invoke_entry(Editor::edit_menu, "削除"); break;
    case 1:
    case 2: ed().invoke_entry(nudge, arrows[pick(4)]); break;
    case 3: ed().invoke_entry(Editor::edit_menu, "コピー"); break;
    case 4: ed().invoke_entry(Editor::edit_menu, "切り取り"); break;
    default: ed().invoke_entry(Editor::edit_menu, "貼り付け"); break;
  }
}

void SoakTest::op_escape() {
  ed().key_ev();
}

void SoakTest::op_rowcol() {
  // A row or column grid line in the window, by its mode or by its menu.
  std::vector<ULGridline> shown;
  for (const auto& [id, g] : ed().feature<Grid>()->interactive())
    if (g.coord < (g.type == "upper" ? 900 : 1170)) shown.push_back(g);
  if (shown.empty()) return;
  const ULGridline g = shown[pick(static_cast<int>(shown.size()))];
  const bool row = g.type == "upper";
  // The point along the line lies at 20..1119 for a row and 20..869 for a column.
  double along = 20 + pick(row ? 1100 : 850);
  // A grid line lies in a gap: 30 beside a box edge, so the click finds the line alone.
  double x = row ? along : g.coord, y = row ? g.coord : along;
  const bool insert = chance(55);
  if (chance(50)) {
    // The radio entries of the cascade "行・列" of the mode menu.
    ed().pre_menu_bar();
    tk().call(
        {std::string(Editor::mode_menu) + ".rc", "invoke", insert ? "挿入モード" : "削除モード"});
    tap(x, y);
  } else {
    mode("標準モード");
    std::string menu = context_menu(x, y);
    // The pop-up menu decides whether a row or a column entry is used; any other menu does
    // nothing.
    if (menu == Editor::onerow_pop_menu) menu_entry(menu, insert ? "１行挿入" : "１行削除");
    if (menu == Editor::onecolumn_pop_menu) menu_entry(menu, insert ? "１列挿入" : "１列削除");
  }
}

void SoakTest::op_move_all() {
  ed().invoke_entry(Editor::edit_menu, "全体移動");
}

void SoakTest::op_sheet_size() {
  ed().invoke_entry(Editor::edit_menu, "シートサイズ");
}

void SoakTest::op_svg() {
  // The SVG file dialog is answered with out.svg in the temporary folder.
  next_file_ = (*dir_) / "out.svg";
  ed().invoke_entry(Editor::file_menu, "SVG出力");
}

// ---- the run

void SoakTest::soak(std::uint64_t seed, int steps) {
  // Seeding rng_ makes a run repeat for one seed, as long as the same draws happen in the same
  // order.
  rng_.seed(seed);
  struct Op {
    const char* name;
    int weight;
    std::function<void()> run;
  };
  // The weights add up to 133; an operation's share is its weight out of that total.
  const std::vector<Op> ops = {
      {"add_box", 12, [this] { op_add_box(); }},
      {"edit_box", 4, [this] { op_edit_box(); }},
      {"drag_box", 8, [this] { op_drag_box(false); }},
      {"real_drag_box", 1, [this] { op_drag_box(true); }},
      {"delete_box", 3, [this] { op_delete_box(); }},
      {"add_line", 10, [this] { op_add_line(); }},
      {"line_style", 3, [this] { op_line_style(); }},
      {"line_mark", 2, [this] { op_line_mark(); }},
      {"delete_line", 2, [this] { op_delete_line(); }},
      {"drag_line", 3, [this] { op_drag_line(); }},
      {"add_memo", 6, [this] { op_add_memo(); }},
      {"edit_memo", 3, [this] { op_edit_memo(); }},
      {"memo_size", 2, [this] { op_memo_size(); }},
      {"drag_memo", 3, [this] { op_drag_memo(); }},
      {"delete_memo", 2, [this] { op_delete_memo(); }},
      {"add_linked_memo", 3, [this] { op_add_linked_memo(); }},
      {"link_memo", 2, [this] { op_link_memo(); }},
      {"unlink_memo", 2, [this] { op_unlink_memo(); }},
      {"copy", 3, [this] { op_copy(); }},
      {"paste_on_box", 3, [this] { op_paste_on_box(); }},
      {"paste_cell", 3, [this] { op_paste_cell(); }},
      {"box_style", 3, [this] { op_box_style(); }},
      {"style_all", 1, [this] { op_style_all(); }},
      {"default_style", 1, [this] { op_default_style(); }},
      {"display_font", 1, [this] { op_display_font(); }},
      {"undo", 14, [this] { op_undo(); }},
      {"redo", 6, [this] { op_redo(); }},
      {"save", 2, [this] { op_save(); }},
      {"new", 1, [this] { op_new(); }},
      {"open", 1, [this] { op_open(); }},
      {"escape", 1, [this] { op_escape(); }},
      {"select", 6, [this] { op_select(); }},
      {"selection_edit", 6, [this] { op_selection_edit(); }},
      {"rowcol", 6, [this] { op_rowcol(); }},
      {"move_all", 2, [this] { op_move_all(); }},
      {"sheet_size", 1, [this] { op_sheet_size(); }},
      {"svg", 1, [this] { op_svg(); }},
  };
  int total = 0;
  for (const auto& o : ops) total += o.weight;
  const bool trace = std::getenv("VEMMO_SOAK_TRACE") != nullptr;
  // With VEMMO_SOAK_MEMORY the resident set is reported every 1,000 steps (bench/).
  const bool memory = std::getenv("VEMMO_SOAK_MEMORY") != nullptr;
  // With VEMMO_SOAK_REOPEN_FROM=N every step from N on is compared with its reopened copy, to
  // find the step that broke a comparison made every 50 steps.
  const char* reopen_text = std::getenv("VEMMO_SOAK_REOPEN_FROM");
  const int reopen_from = reopen_text ? std::atoi(reopen_text) : 0;

  auto fail = [&](int step, const std::vector<std::string>& problems) {
    std::ostringstream s;
    s << "soak seed " << seed << " failed at step " << step << "\n";
    for (const auto& p : problems) s << "  " << p << "\n";
    s << "steps (replay with SEED=" << seed << " STEPS=" << step << "):\n";
    size_t from = log_.size() > 60 ? log_.size() - 60 : 0;
    for (size_t i = from; i < log_.size(); ++i) s << "  " << log_[i] << "\n";
    ADD_FAILURE() << s.str();
  };

  for (int step = 1; step <= steps; ++step) {
    // Weighted choice: r lies in 0..total-1 and walks the table, losing each weight until it falls
    // below one. For example, r = 15 passes add_box (12), leaving 3, and lands on edit_box (weight
    // 4).
    int r = pick(total);
    const Op* op = &ops.front();
    for (const auto& o : ops) {
      if (r < o.weight) {
        op = &o;
        break;
      }
      r -= o.weight;
    }
    // The per-step notes are cleared so each log entry carries only this step's.
    seen_.clear();
    redo_bad_.clear();
    settle_view();
    if (trace) std::cerr << "step " << step << " " << op->name << std::endl;
    op->run();
    update();
    std::string entry = std::to_string(step) + " " + op->name + " [" +
                        std::to_string(ed().doc.registry.size()) + " objects, " +
                        std::to_string(ed().undolist.size()) + " records]";
    for (const auto& s : seen_) entry += " | " + s;
    log_.push_back(entry);
    if (trace) std::cerr << entry << std::endl;
    // The checks run in order: an unanswered dialog, background errors, invariants, then redo
    // mismatches; the first failure ends the run.
    if (stop_) return fail(step, {"a dialog could not be answered"});
    if (!background_errors.empty()) return fail(step, background_errors);
    if (auto bad = check_invariants(); !bad.empty()) return fail(step, bad);
    if (!redo_bad_.empty()) return fail(step, redo_bad_);
    // A new step, New or Open ended what could be redone.
    undone_.resize(std::min(undone_.size(), ed().undolist.redo_list().size()));
    if (memory && step % 1000 == 0) {
      auto [now, peak] = rss_kb();
      const size_t objects = ed().doc.registry.size(), records = ed().undolist.size();
      // Every sample is also taken in one same state, an empty document without undo records,
      // with the allocator's free pages handed back: what grows from one such sample to the
      // next is what the program failed to free.
      for (int i = 0; i < 5 && !(ed().doc.registry.empty() && ed().undolist.empty()); ++i)
        op_new();
      undone_.resize(std::min(undone_.size(), ed().undolist.redo_list().size()));
      // Hands the allocator's free memory back to the system before the after-New sample.
      malloc_trim(0);
      const long held = rss_kb().first;
      std::cout << "soak memory: step " << step << " rss " << now << " kB, peak " << peak
                << " kB, " << objects << " objects, " << records << " undo records; after New "
                << held << " kB" << std::endl;
    }
    // A reopen check runs every 50 steps, or on every step from reopen_from on.
    if (step % 50 == 0 || (reopen_from > 0 && step >= reopen_from)) {
      if (auto bad = compare_with_reopened(); !bad.empty()) return fail(step, bad);
    }
  }
  // Reports the step count on failure; a run that stopped early has already returned.
  if (auto bad = undo_all_and_compare(); !bad.empty()) fail(steps, bad);
}

std::vector<std::string> SoakTest::compare_with_reopened() {
  std::vector<std::string> bad;
  if (ed().doc.registry.empty()) return bad;
  // No half-made line, no waiting link, no memo lit under the pointer.
  ed().key_ev();
  gen("<Motion>", 1, 1);
  update();
  const std::string f = (*dir_) / "checkpoint.sav";
  // Saving may mark the document unmodified, so the flag is set again to leave the main editor as
  // it was.
  const bool was_modified = ed().is_modified();
  if (!ed().feature<DocFiles>()->saveto(f)) return {"the checkpoint could not be saved"};
  if (was_modified) ed().set_modified();
  // The second editor is built on first use and kept for later checkpoints.
  if (!second_) second_ = std::make_unique<SecondEditor>(background_errors);
  auto& other = second_->ed();
  other.doc.tatefont = ed().doc.tatefont;  // no font question on opening
  // Clears the flag so that opening the checkpoint does not meet a modified document.
  other.clear_modified();
  other.feature<DocFiles>()->open_file(f);
  second_->tk().update();
  auto mine = document_lines(ed(), true), theirs = document_lines(other, true);
  if (mine != theirs) {
    bad.push_back("the reopened document differs:");
    for (size_t i = 0; i < std::max(mine.size(), theirs.size()); ++i) {
      std::string a = i < mine.size() ? mine[i] : "-", b = i < theirs.size() ? theirs[i] : "-";
      if (a != b) bad.push_back(difference(a, b));
    }
  }
  // Drawing lines are compared as sets with set_difference, which needs both lists sorted.
  auto ci = canvas_lines(ed()), co = canvas_lines(other);
  if (ci != co) {
    std::vector<std::string> only_here, only_there;
    std::set_difference(ci.begin(), ci.end(), co.begin(), co.end(), std::back_inserter(only_here));
    std::set_difference(co.begin(), co.end(), ci.begin(), ci.end(), std::back_inserter(only_there));
    bad.push_back("the reopened drawing differs:");
    for (const auto& s : only_here) bad.push_back("  only here: " + s);
    for (const auto& s : only_there) bad.push_back("  only reopened: " + s);
  }
  return bad;
}

std::vector<std::string> SoakTest::undo_all_and_compare() {
  std::vector<std::string> bad;
  ed().key_ev();
  gen("<Motion>", 1, 1);
  seen_.clear();
  redo_bad_.clear();
  // The state before undoing everything, which the full redo must come back to.
  const Shown last = shown();
  // Steps undone before wait beneath those undone now; they stay undone.
  const size_t waited = ed().undolist.redo_list().size();
  while (!ed().undolist.empty()) {
    const size_t before = ed().undolist.size();
    undo_once(false);
    if (!background_errors.empty()) return background_errors;
    // An undo that leaves the record count unchanged would loop forever, so it fails at once.
    if (ed().undolist.size() >= before) return {"undo took no record"};
    if (!redo_bad_.empty()) return redo_bad_;
    if (auto b = check_invariants(); !b.empty()) {
      b.insert(b.begin(), "after undoing down to " + std::to_string(ed().undolist.size()));
      return b;
    }
  }
  // A fresh editor with the document of the last New or Open.
  auto fresh = std::make_unique<SecondEditor>(background_errors);
  fresh->ed().doc.tatefont = ed().doc.tatefont;
  if (!base_file_.empty()) fresh->ed().feature<DocFiles>()->open_file(base_file_);
  fresh->tk().update();
  // Compared with base_doc_, which was taken with the same false flag.
  auto a = document_lines(ed(), false);
  if (a != base_doc_) {
    bad.push_back("after undoing everything the document is not the one of the last New or Open:");
    const auto& b = base_doc_;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
      if (i >= a.size() || i >= b.size() || a[i] != b[i])
        bad.push_back(difference(i < a.size() ? a[i] : "-", i < b.size() ? b[i] : "-"));
  }
  auto ci = canvas_lines(ed());
  const auto& co = base_canvas_;
  if (ci != co) {
    std::vector<std::string> only_here, only_there;
    std::set_difference(ci.begin(), ci.end(), co.begin(), co.end(), std::back_inserter(only_here));
    std::set_difference(co.begin(), co.end(), ci.begin(), ci.end(), std::back_inserter(only_there));
    bad.push_back("after undoing everything the drawing differs:");
    for (const auto& s : only_here) bad.push_back("  only here: " + s);
    for (const auto& s : only_there) bad.push_back("  only then: " + s);
  }
  // Nothing leaked: the responder's own command lives outside the editor's namespace.
  ResourceCounts mine = resource_counts(tk()), theirs = resource_counts(fresh->tk());
  if (!(mine == theirs)) {
    std::ostringstream s;
    s << "resources differ from a fresh editor: commands " << mine.commands << "/"
      << theirs.commands << ", fonts " << mine.fonts << "/" << theirs.fonts << ", images "
      << mine.images << "/" << theirs.images << ", windows " << mine.windows << "/"
      << theirs.windows;
    bad.push_back(s.str());
  }
  if (!bad.empty()) return bad;
  // Everything redone, each step to the state its undo was taken from.
  while (ed().undolist.redo_list().size() > waited) {
    const size_t waiting = ed().undolist.redo_list().size();
    redo_once(0);
    if (!background_errors.empty()) return background_errors;
    if (!redo_bad_.empty()) {
      redo_bad_.insert(redo_bad_.begin(), "redoing up from " + std::to_string(waiting - 1) +
                                              " waiting steps");
      return redo_bad_;
    }
    if (auto b = check_invariants(); !b.empty()) {
      b.insert(b.begin(), "after redoing up to " + std::to_string(ed().undolist.size()));
      return b;
    }
  }
  // Finally the whole state must equal the one from before everything was undone.
  return compare_shown(shown(), last, "after redoing everything");
}

}  // namespace vemmo::testing
