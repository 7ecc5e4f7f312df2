// The line kind question and the line style dialog.
#include "objects/line_dialogs.h"

namespace vemmo {

// The kind choice starts at "fuhu", so the first radio button is selected when the dialog opens.
KonOyaDlg::KonOyaDlg(tk::Interp& tk, std::string parent)
    : Dialog(tk, std::move(parent), ""), choice_(tk, "fuhu") {}

// Builds one radio button per kind, each on its own grid row and all sharing choice_, and returns
// the path of the first button made.
std::string KonOyaDlg::body(const std::string& frame) {
  int row = 0;
  std::string first;
  for (const char* value : {"fuhu", "oyako"}) {
    std::string w = frame + "." + value;
    // Only "fuhu" is labelled 婚姻ライン; the other value gets 親子ライン.
    tk_.call({"radiobutton", w, "-text", std::string(value) == "fuhu" ? "婚姻ライン" : "親子ライン",
              "-variable", choice_.name(), "-value", value});
    tk_.call({"grid", w, "-row", row++, "-column", 0, "-sticky", "w"});
    if (first.empty()) first = w;
  }
  return first;
}

// Copies the picked kind into res and sets okbtn to 1.
void KonOyaDlg::apply() {
  res = choice_.get();
  okbtn = 1;
}

namespace {
// Joins the dash lengths with commas: {6,4} gives "6,4", and an empty pattern gives an empty
// string.
std::string join_dash(const std::vector<int>& dash) {
  std::string s;
  for (size_t i = 0; i < dash.size(); ++i) s += (i ? "," : "") + std::to_string(dash[i]);
  return s;
}
}  // namespace

Setsuzoku_Style_dialog::Setsuzoku_Style_dialog(tk::Interp& tk, std::string parent,
                                               LineStyle current, std::string font_family,
                                               LineStyleHooks hooks, std::string title)
    : FieldDialog(tk, std::move(parent), std::move(title)),
      colorstr(current.color),
      current_(std::move(current)),
      font_family_(std::move(font_family)),
      hooks_(std::move(hooks)) {}

Setsuzoku_Style_dialog::~Setsuzoku_Style_dialog() {
  // The base class may still destroy the window; the hooks must not run from a dead object.
  try {
    if (exists(top_)) tk_.call({"bind", top_, "<Destroy>", ""});
  } catch (...) {
    // The interpreter is gone with its windows.
  }
}

std::string Setsuzoku_Style_dialog::body(const std::string& frame) {
  // result is cleared on every build, so closing the window counts as a cancel until apply stores
  // a style.
  result.reset();
  frame_ = frame;
  // The dash entry takes grid columns 0 and 1, the width entry columns 2 and 3, and the colour
  // button column 4.
  dash_entry_ = mk_entry("破線パターン", join_dash(current_.dash), 7, 0, "dash", frame);
  width_entry_ = mk_entry("線幅", std::to_string(current_.width), 2, 2, "width", frame);
  // An empty dash text passes the focus-out check; any other text must be a valid dash pattern.
  check_on_focusout(
      dash_entry_, [](const std::string& t) { return t.empty() || detail::is_dash_text(t); },
      [this] { input_error(dash_error, dash_entry_); });
  check_on_focusout(width_entry_, detail::is_size_text,
                    [this] { input_error(width_focusout_error, dash_entry_); });

  color_button_ = frame + ".color";
  tk_.call({"button", color_button_, "-width", 8, "-command",
            cmd([this](const tk::CallArgs&) { getcolor(); })});
  detail::show_color(tk_, color_button_, colorstr);
  tk_.call({"grid", color_button_, "-row", 0, "-column", 4});

  std::string note = frame + ".note";
  tk_.call(
      {"label", note, "-text", "※draw_dot数,stip_dot数,・・", "-font", detail::labelfontmini()});
  tk_.call({"grid", note, "-row", 1, "-column", 0, "-columnspan", 3, "-sticky", "w"});

  // A <Destroy> binding on a toplevel also fires for each of its child widgets, so the %W check
  // keeps on_cancel to the top window alone.
  std::string destroyed = cmd([this](const tk::CallArgs& a) {
    if (a.str(0) == top_ && !result && hooks_.on_cancel) hooks_.on_cancel();
  });
  tk_.call({"bind", top_, "<Destroy>", tk::Obj{destroyed, "%W"}});
  if (hooks_.on_open) hooks_.on_open();
  return dash_entry_;
}

std::string Setsuzoku_Style_dialog::mk_entry(const std::string& ttl, const std::string& text,
                                             int width, int column, const std::string& name,
                                             const std::string& master) {
  std::string label = master + ".l" + name;
  std::string w = master + "." + name;
  tk_.call({"label", label, "-text", ttl, "-font", detail::labelfont()});
  tk_.call({"grid", label, "-row", 0, "-column", column});
  tk_.call({"entry", w, "-width", width, "-font", detail::entryfont(font_family_)});
  tk_.call({w, "insert", 0, text});
  tk_.call({"grid", w, "-row", 0, "-column", column + 1, "-sticky", "w", "-padx", 2, "-pady", 2});
  return w;
}

void Setsuzoku_Style_dialog::getcolor() {
  // tk_chooseColor returns an empty string when cancelled, and then the colour stays as it was.
  std::string c = tk_.str({"tk_chooseColor", "-parent", frame_, "-initialcolor", colorstr, "-title",
                           "接続線：カラー選択"});
  if (c.empty()) return;
  colorstr = c;
  detail::show_color(tk_, color_button_, c);
}

bool Setsuzoku_Style_dialog::validate() {
  std::string width = detail::strip(tk_.str({width_entry_, "get"}));
  std::string dash = detail::strip(tk_.str({dash_entry_, "get"}));
  const char* error = nullptr;
  // The checks run in order (width, then dash syntax, then dash count), and only the first failure
  // is reported; the count check runs even on an empty dash text.
  if (!detail::is_size_text(width))
    error = width_error;
  else if (!dash.empty() && !detail::is_dash_text(dash))
    error = dash_error;
  else if (!detail::is_dash_count_ok(dash))
    error = detail::kDashCountError.c_str();
  if (!error) return true;
  input_error(error, dash_entry_);
  return false;
}

void Setsuzoku_Style_dialog::apply() {
  std::string width = detail::strip(tk_.str({width_entry_, "get"}));
  std::string dash = detail::strip(tk_.str({dash_entry_, "get"}));
  LineStyle r;
  // For "6,4": start 0 finds the comma at 1 and pushes 6; start 2 finds none, pushes 4 and stops.
  // Empty text leaves the dash list empty.
  for (size_t start = 0; !dash.empty();) {
    size_t comma = dash.find(',', start);
    r.dash.push_back(std::stoi(dash.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // An empty width falls back to 1.
  r.width = width.empty() ? 1 : std::stoi(width);
  // The colour is the chooser's last pick, or the style's current colour if nothing was picked.
  r.color = colorstr;
  result = std::move(r);
}

}  // namespace vemmo
