// The font chooser and the font family checks.
#include "fonts/select_font.h"

#include <algorithm>

#include "fonts/font_families.h"
#include "text/tategaki.h"
#include "text/unicode.h"

namespace vemmo {

namespace {

constexpr const char* smpdatestr = "平成29年3月31日";
constexpr const char* smpaddrstr = "あの県あの市とある町\n大字某２３４５\nABCマンション２３号";
constexpr const char* fontsizestr = "12";
constexpr int canvaswd = 200;
constexpr int line_height = 16;  // int(12 * 96 / 72)
// Integer division happens before the conversion: 200/6 gives 33, 200*3/6 gives 100 and 200*5/6
// gives 166, so the date sits at x 33 and the two address samples at 166 and 100.
constexpr double datecoords[] = {canvaswd / 6, 10};
constexpr double addrcoords2[] = {canvaswd * 3 / 6, 10};
constexpr double addrcoords[] = {canvaswd * 5 / 6, 10};
constexpr int fntsp = 3;

// For example, "a\nb" gives {"a","b"}, "" gives {""}, and a trailing separator leaves an empty
// last piece.
std::vector<std::string> split_at(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

std::vector<std::string> pieces(const std::string& column) {
  std::vector<std::string> out;
  auto u = unicode::decode_utf8(column);
  // A column that is not valid UTF-8 is drawn whole, as a single piece.
  if (!u) return {column};
  for (auto w : unicode::split_words(*u)) out.push_back(unicode::encode_utf8(w));
  return out;
}

}  // namespace

std::vector<std::string> get_font_list(tk::Interp& tk) {
  std::vector<std::string> out;
  // A repeated name keeps only its first position.
  for (auto& f : tk.to_strings(tk.call({"font", "families"})))
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(std::move(f));
  return out;
}

bool is_font_insystem(tk::Interp& tk, const std::string& tgtfnt,
                      const std::optional<std::vector<std::string>>& fntlist) {
  // Without a list, each call asks the toolkit afresh.
  return family_in_list(tgtfnt, fntlist ? *fntlist : get_font_list(tk));
}

FontSelect_dialog::FontSelect_dialog(tk::Interp& tk, std::string parent,
                                     std::vector<std::string> fontlist, std::string plsystem)
    : Dialog(tk, std::move(parent), title),
      fontlist_(std::move(fontlist)),
      dlgfntname_(plsystem == "Windows" ? "ＭＳ ゴシック" : "IPA明朝") {}

FontSelect_dialog::~FontSelect_dialog() {
  // The poll's command goes with the dialog: a pending call would find it missing.
  if (poll_id_.empty()) return;
  try {
    tk_.call({"after", "cancel", poll_id_});
  } catch (...) {
    // The interpreter is gone, and its timers with it.
  }
}

std::string FontSelect_dialog::body(const std::string& frame) {
  // Cleared so that a pick from an earlier showing does not survive a cancel.
  result.clear();
  auto pad = [this](const std::string& w, int row, int column, tk::Args more = {}) {
    tk::Args words{"grid", w, "-row", row, "-column", column, "-padx", 2, "-pady", 2};
    words.insert(words.end(), more.begin(), more.end());
    tk_.call(words);
  };
  std::string head = frame + ".head";
  tk_.call({"label", head, "-text", "表示用フォントに設定するフォントを選んでください。", "-font",
            tk::Obj{dlgfntname_, "10", "bold"}});
  pad(head, 0, 0, {"-columnspan", 3});
  tk_.call({"label", frame + ".lname", "-text", "フォント名"});
  pad(frame + ".lname", 1, 0);
  tk_.call({"label", frame + ".lsample", "-text", "サンプル"});
  pad(frame + ".lsample", 1, 2);

  list_ = frame + ".list";
  std::string scroll = frame + ".scroll";
  tk_.call({"listbox", list_, "-width", 30, "-height", 15, "-font", "Times 10", "-selectmode",
            "single", "-exportselection", 0, "-yscrollcommand",
            cmd([this, scroll](const tk::CallArgs& a) {
              tk_.call({scroll, "set", tk::Obj(a.raw(0)), tk::Obj(a.raw(1))});
            })});
  if (!fontlist_.empty()) {
    tk::Args words{list_, "insert", "end"};
    for (const auto& f : fontlist_) words.emplace_back(f);
    tk_.call(words);
  }
  // The list and its scrollbar share one edge and the same height, whatever the sample beside
  // them makes of the row.
  tk_.call({"grid", list_, "-row", 2, "-column", 0, "-padx", tk::Obj{2, 0}, "-pady", 2, "-sticky",
            "ns"});
  tk_.call(
      {"scrollbar", scroll, "-orient", "vertical", "-command", cmd([this](const tk::CallArgs& a) {
         tk::Args words{list_, "yview"};
         // Every argument of the scrollbar (moveto or scroll with its amounts) is forwarded
         // unchanged to yview.
         for (int i = 0; i < a.size(); ++i) words.emplace_back(a.raw(i));
         tk_.call(words);
       })});
  tk_.call({"grid", scroll, "-row", 2, "-column", 1, "-padx", tk::Obj{0, 2}, "-pady", 2, "-sticky",
            "ns"});

  std::string sample = frame + ".sample";
  tk_.call({"frame", sample, "-relief", "sunken", "-borderwidth", 2});
  canvas_ = sample + ".c";
  tk_.call({"canvas", canvas_, "-width", canvaswd});
  tk_.call({"pack", canvas_});
  pad(sample, 2, 2);

  std::string note = frame + ".note";
  tk_.call({"label", note, "-text",
            "※日本語フォント以外のサンプル表示はシステムが\n"
            "代替フォントで表示している可能性があります。",
            "-font", tk::Obj{dlgfntname_, "8"}});
  tk_.call({"grid", note, "-row", 3, "-column", 0, "-columnspan", 3});

  // In single selection the arrow keys only move the active entry; here they carry the
  // selection with them, so the sample follows the keyboard too. The toplevel's binding runs
  // after the list box's own.
  std::string follow = cmd([this](const tk::CallArgs&) {
    // Arrow keys pressed while another widget has focus leave the selection alone.
    if (tk_.str({"focus"}) != list_) return;
    tk_.call({list_, "selection", "clear", 0, "end"});
    tk_.call({list_, "selection", "set", "active"});
  });
  tk_.call({"bind", top_, "<Up>", follow});
  tk_.call({"bind", top_, "<Down>", follow});

  // Reset so that the first poll of this showing compares against no selection.
  last_seen_.clear();
  poll_cmd_ = cmd([this](const tk::CallArgs&) { poll(); });
  poll_id_ = tk_.str({"after", poll_ms, poll_cmd_});
  return list_;
}

std::string FontSelect_dialog::selected() {
  auto sel = tk_.to_longs(tk_.call({list_, "curselection"}));
  if (sel.empty()) return "";
  return tk_.str({list_, "get", sel.front()});
}

void FontSelect_dialog::poll() {
  // The timer has fired, so the destructor has nothing to cancel. If the list is gone, no new
  // timer is set and polling stops with the widget.
  poll_id_.clear();
  if (!tk_.integer({"winfo", "exists", list_})) return;
  // The index tells two entries of one name apart; the name is what the sample needs.
  auto sel = tk_.to_longs(tk_.call({list_, "curselection"}));
  // "" stands for no selection; going back to it updates last_seen_ but leaves the old sample
  // drawn.
  std::string seen = sel.empty() ? "" : std::to_string(sel.front());
  if (seen != last_seen_) {
    last_seen_ = seen;
    if (!sel.empty()) draw_sample(tk_.str({list_, "get", sel.front()}));
  }
  poll_id_ = tk_.str({"after", poll_ms, poll_cmd_});
}

void FontSelect_dialog::draw_sample(const std::string& family) {
  // Only items tagged "sample" are removed, so each redraw replaces the previous sample.
  tk_.call({canvas_, "delete", "sample"});
  const tk::Obj font{family, fontsizestr};
  auto text = [&](double x, double y, const std::string& s) {
    tk_.call({canvas_, "create", "text", x, y, "-anchor", "n", "-text", s, "-font", font, "-tags",
              "sample"});
  };
  // Date lines start at y 10 and go down 16 pixels each.
  double y = datecoords[1];
  for (const auto& piece : split_at(tatedatestr(smpdatestr), '\n')) {
    text(datecoords[0], y, piece);
    y += line_height;
  }
  auto address = [&](const std::string& addr, double x) {
    for (const auto& column : memotatenaka_fontsample(addr)) {
      // Every address column starts at y 13 (10 plus fntsp).
      double yy = addrcoords[1] + fntsp;
      for (const auto& piece : pieces(column)) {
        text(x, yy, piece);
        yy += line_height;
      }
      // Columns step leftward by 16 pixels: the first copy starts at x 169, then 153, 137, and so
      // on.
      x -= line_height;
    }
  };
  address(smpaddrstr, addrcoords[0] + fntsp);
  // The second copy carries a "##" prefix and starts at x 103.
  address(std::string("##") + smpaddrstr, addrcoords2[0] + fntsp);
}

void FontSelect_dialog::apply() {
  // Takes the list's current selection, or "" when none is selected.
  result = selected();
}

std::string select_font(tk::Interp& tk, const std::string& parent,
                        const std::vector<std::string>& fontlist, const std::string& plsystem) {
  FontSelect_dialog dlg(tk, parent, fontlist, plsystem);
  dlg.run();
  // An empty result covers both a cancel and an OK pressed with nothing selected.
  return dlg.result;
}

}  // namespace vemmo
