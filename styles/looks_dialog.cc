// The box looks dialog.
#include "styles/looks_dialog.h"

#include "app/editor.h"
#include "styles/default_style.h"

namespace vemmo {

namespace {

// Row labels of the five text fields; index i matches sizes_[i], bold_[i], italic_[i] and
// texts[i].
constexpr const char* kTextNames[5] = {"続柄", "氏名", "生年月日", "死亡年月日", "住所"};
// The colour chooser's title is the field's name followed by "：カラー選択".
constexpr const char* kColorNames[8] = {"続柄", "氏名", "生年月日", "死亡年月日",
                                        "住所", "枠線", "背景",     "斜線"};
// The separator drawn across five columns at rows 6 and 9.
constexpr const char* kRule = "───────────────────";
// Index k is the value each radiobutton writes into diag_.
constexpr const char* kDiagLabels[4] = {"なし", "左下り", "右下り", "両方"};

// A whole number written in half-width digits. "既定値に設定する" reads the fields without the
// checks of OK; more than three digits would ask the X server for glyphs of thousands of pixels,
// so such a text counts as no number.
std::optional<int> whole(std::string_view text) {
  std::string t = detail::strip(text);
  // Strips the text, then takes one to three digits only: "007" gives 7, while "", "-1", "1.5" and
  // "1000" give none. With three digits, stoi cannot overflow.
  if (t.empty() || t.size() > 3) return std::nullopt;
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoi(t);
}

// A width as the dialog reads it: empty is 1, and so is 0.
std::optional<int> read_width(std::string_view text) {
  // "" and "0" give 1, "12" gives 12, and "x" gives none.
  if (detail::strip(text).empty()) return 1;
  auto w = whole(text);
  if (!w) return std::nullopt;
  return *w == 0 ? 1 : *w;
}

// A dash pattern as the dialog reads it: empty is solid, and each 0 becomes 1. The toolkit
// draws no dash longer than 255 pixels, so such a pattern is not taken.
std::optional<std::vector<int>> read_pattern(std::string_view text) {
  std::string t = detail::strip(text);
  std::vector<int> out;
  if (t.empty()) return out;
  // Splits at commas: "4,0,2" gives {4,1,2}. "4,,2", "4," and "300" give none, since an empty or
  // oversized part fails.
  size_t start = 0;
  for (;;) {
    size_t comma = t.find(',', start);
    auto n = whole(std::string_view(t).substr(
        start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!n || *n > 255) return std::nullopt;
    out.push_back(*n == 0 ? 1 : *n);
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// Writes a pattern back as set_entry shows it: {4,1,2} gives "4,1,2", and an empty pattern gives
// "".
std::string join_pattern(const std::vector<int>& p) {
  std::string s;
  for (size_t i = 0; i < p.size(); ++i) s += (i ? "," : "") + std::to_string(p[i]);
  return s;
}

}  // namespace

// Delegates with the 既定値に設定する button on; the default-looks dialog passes false.
VemmoLooks_dialog::VemmoLooks_dialog(Editor& ed, std::string parent, std::string title,
                                     BoxStyleRecord input)
    : VemmoLooks_dialog(ed, std::move(parent), std::move(title), std::move(input), true) {}

VemmoLooks_dialog::VemmoLooks_dialog(Editor& ed, std::string parent, std::string title,
                                     BoxStyleRecord input, bool with_set_default)
    : FieldDialog(ed.tk, std::move(parent), std::move(title)),
      ed_(ed),
      input_(std::move(input)),
      with_set_default_(with_set_default) {}

VemmoLooks_dialog::~VemmoLooks_dialog() = default;

VemmoDefaultLooks_dialog::VemmoDefaultLooks_dialog(Editor& ed, std::string parent,
                                                   std::string title, BoxStyleRecord input)
    : VemmoLooks_dialog(ed, std::move(parent), std::move(title), std::move(input), false) {}

void VemmoLooks_dialog::label(const std::string& name, const std::string& text, int row, int column,
                              int span, const char* sticky) {
  // Labels and entries are named under frame_, so body sets frame_ before creating any.
  std::string w = frame_ + "." + name;
  tk_.call({"label", w, "-text", text, "-font", detail::labelfont()});
  tk_.call({"grid", w, "-row", row, "-column", column, "-columnspan", span, "-sticky", sticky});
}

// Returns the path. The entries' paths are kept in members for set_entry, read_entry and the
// checks.
std::string VemmoLooks_dialog::entry(const std::string& name, int width, int row, int column) {
  std::string w = frame_ + "." + name;
  tk_.call({"entry", w, "-width", width, "-font", detail::entryfont(ed_.doc.tatefont)});
  tk_.call({"grid", w, "-row", row, "-column", column, "-padx", 2, "-pady", 2});
  return w;
}

std::string VemmoLooks_dialog::body(const std::string& frame) {
  // Cleared first, so result holds something only once apply runs.
  result.reset();
  frame_ = frame;
  // Grid rows: 0 holds the headings, 1 to 5 the texts, 6 and 9 the rules, 7 and 8 the outline and
  // background, 10 to 12 the diagonal, 13 the hint, and 14 and 15 the reset buttons.
  label("lhead0", "項　目", 0, 0);
  label("lhead1", "サイズ", 0, 1);
  label("lhead2", "スタイル", 0, 2, 2);
  label("lhead4", "カラー", 0, 4);

  // The bold and italic variables are made anew on each body call. Each starts at 0 until
  // set_entry gives it the input's value.
  bold_.clear();
  italic_.clear();
  for (int i = 0; i < 5; ++i) {
    const int row = 1 + i;
    label("ltext" + std::to_string(i), kTextNames[i], row, 0, 1, "e");
    sizes_[i] = entry("size" + std::to_string(i), 2, row, 1);
    bold_.push_back(std::make_unique<detail::TkVar>(tk_, tk::Obj(0)));
    italic_.push_back(std::make_unique<detail::TkVar>(tk_, tk::Obj(0)));
    tk_.call({"checkbutton", top_ + bold_check(i), "-text", "太字", "-variable",
              bold_.back()->name(), "-onvalue", 1, "-offvalue", 0});
    tk_.call({"grid", top_ + bold_check(i), "-row", row, "-column", 2});
    tk_.call({"checkbutton", top_ + italic_check(i), "-text", "斜体", "-variable",
              italic_.back()->name(), "-onvalue", 1, "-offvalue", 0});
    tk_.call({"grid", top_ + italic_check(i), "-row", row, "-column", 3});
  }
  label("lrule1", kRule, 6, 0, 5);
  label("loutwidth", "外枠線幅", 7, 0);
  outwidth_ = entry("outwidth", 2, 7, 1);
  label("loutline", "外枠線", 7, 2, 2);
  label("loutdash", "破線形状", 8, 0);
  outdash_ = entry("outdash", 5, 8, 1);
  label("lbg", "背景", 8, 2, 2);
  label("lrule2", kRule, 9, 0, 5);

  label("ldiag", "斜線", 10, 0);
  // no_diag until set_entry writes the input's diagonal kind.
  diag_ = std::make_unique<detail::TkVar>(tk_, tk::Obj(no_diag));
  std::string radios = frame + ".diagkinds";
  tk_.call({"frame", radios});
  for (int k = 0; k < 4; ++k) {
    std::string w = top_ + diag_radio(k);
    tk_.call({"radiobutton", w, "-text", kDiagLabels[k], "-variable", diag_->name(), "-value", k});
    tk_.call({"pack", w, "-side", "left"});
  }
  tk_.call({"grid", radios, "-row", 10, "-column", 1, "-columnspan", 4, "-sticky", "w"});
  label("ldiagwidth", "斜線幅", 11, 0);
  diagwidth_ = entry("diagwidth", 2, 11, 1);
  label("ldiagcolor", "斜線", 11, 2, 2);
  label("ldiagdash", "破線形状", 12, 0);
  diagdash_ = entry("diagdash", 5, 12, 1);

  std::string hint = frame + ".hint";
  tk_.call(
      {"label", hint, "-text", "※draw_times,skip_times,・・", "-font", detail::labelfontmini()});
  tk_.call({"grid", hint, "-row", 13, "-column", 0, "-columnspan", 3, "-sticky", "nw"});

  // Colour buttons: the five texts, then outline, background and diagonal.
  const int color_rows[8] = {1, 2, 3, 4, 5, 7, 8, 11};
  // color_rows gives each colour button's grid row by kColorNames index. i is captured by value,
  // so each button opens the chooser for its own field.
  for (int i = 0; i < 8; ++i) {
    std::string w = top_ + color_button(i);
    tk_.call({"button", w, "-width", 8, "-command",
              cmd([this, i](const tk::CallArgs&) { getcolor(i); })});
    tk_.call({"grid", w, "-row", color_rows[i], "-column", 4});
  }

  // source runs at click time, so 既定値に戻す gives the document's defaults as they are then, including
  // any just set by 既定値に設定する.
  auto reset_button = [&](const char* path, const char* text, int row,
                          std::function<BoxStyleRecord()> source) {
    std::string w = top_ + path;
    tk_.call({"button", w, "-text", text, "-background", "white", "-foreground", "black",
              "-command", cmd([this, source](const tk::CallArgs&) { set_entry(source()); })});
    tk_.call({"grid", w, "-row", row, "-column", 3, "-columnspan", 2, "-sticky", "e"});
  };
  reset_button(init_button, "初期値に戻す", 14, [] { return box_init_style(); });
  if (with_set_default_) {
    std::string w = top_ + setdef_button;
    tk_.call({"button", w, "-text", "既定値に設定する", "-command",
              cmd([this](const tk::CallArgs&) { set_default(); })});
    tk_.call({"grid", w, "-row", 15, "-column", 0, "-columnspan", 2, "-sticky", "w"});
  }
  reset_button(default_button, "既定値に戻す", 15, [this] { return ed_.doc.default_box_styles; });

  // Filled only now, when every entry and variable it writes exists.
  set_entry(input_);

  // Each number field is checked when it loses focus; every error names sizes_[0] as input_error's
  // widget.
  auto size_checks = [this](const std::string& w) {
    check_on_focusout(w, detail::is_size_text,
                      [this] { input_error(focusout_size_error, sizes_[0]); });
  };
  for (const auto& w : sizes_) size_checks(w);
  size_checks(outwidth_);
  size_checks(diagwidth_);
  // The dash fields also accept empty, which means solid.
  for (const auto& w : {outdash_, diagdash_})
    check_on_focusout(
        w, [](const std::string& t) { return t.empty() || detail::is_dash_text(t); },
        [this] { input_error(dash_error, sizes_[0]); });
  return sizes_[0];
}

void VemmoLooks_dialog::set_color(int i, const std::string& color) {
  colors[i] = color;
  detail::show_color(tk_, top_ + color_button(i), color);
}

void VemmoLooks_dialog::set_entry(const BoxStyleRecord& r) {
  auto put = [this](const std::string& w, const std::string& text) {
    // Clears the entry, then inserts, so no old text remains.
    tk_.call({w, "delete", 0, "end"});
    tk_.call({w, "insert", 0, text});
  };
  for (int i = 0; i < 5; ++i) {
    put(sizes_[i], std::to_string(r.texts[i].size));
    tk_.set_var(bold_[i]->name().c_str(), tk::Obj(r.texts[i].bold));
    tk_.set_var(italic_[i]->name().c_str(), tk::Obj(r.texts[i].italic));
  }
  put(outdash_, join_pattern(r.dashptn));
  put(outwidth_, std::to_string(r.outlinewidth));
  tk_.set_var(diag_->name().c_str(), tk::Obj(r.diagline));
  put(diagwidth_, std::to_string(r.diagwidth));
  put(diagdash_, join_pattern(r.diagptrn));
  // colors 0 to 6 come from r.colors; index 7 is the diagonal's own colour.
  for (int i = 0; i < 7; ++i) set_color(i, r.colors[i]);
  set_color(7, r.diagcolor);
}

void VemmoLooks_dialog::getcolor(int i) {
  tk::Args words{"tk_chooseColor", "-parent", top_, "-title",
                 std::string(kColorNames[i]) + "：カラー選択"};
  // A colour the toolkit does not know cannot start the chooser; it starts from its own then.
  try {
    // winfo rgb throws for an unknown colour, so -initialcolor is added only for a colour Tk
    // knows.
    tk_.call({"winfo", "rgb", top_, colors[i]});
    words.emplace_back("-initialcolor");
    words.emplace_back(colors[i]);
  } catch (const tk::TclError&) {
  }
  std::string c = tk_.call(words).str();
  // An empty string, meaning the chooser was cancelled, keeps the colour.
  if (!c.empty()) set_color(i, c);
}

std::optional<BoxLooksResult> VemmoLooks_dialog::read_entry() {
  auto text = [this](const std::string& w) { return tk_.str({w, "get"}); };
  auto flag = [this](const detail::TkVar& v) {
    // A check variable counts as 1 only when it reads as a nonzero whole number.
    auto n = whole(v.get());
    return n && *n != 0 ? 1 : 0;
  };
  BoxLooksResult r;
  for (int i = 0; i < 5; ++i) {
    auto size = whole(text(sizes_[i]));
    // Any size that is not one to three digits makes the whole read fail.
    if (!size) return std::nullopt;
    r.texts[i] = LooksText{*size, flag(*bold_[i]), flag(*italic_[i]), colors[i]};
  }
  auto outdash = read_pattern(text(outdash_));
  auto outwidth = read_width(text(outwidth_));
  auto diagdash = read_pattern(text(diagdash_));
  auto diagwidth = read_width(text(diagwidth_));
  if (!outdash || !outwidth || !diagdash || !diagwidth) return std::nullopt;
  r.dashptn = *outdash;
  r.outlinewidth = *outwidth;
  r.outline_color = colors[5];
  r.bg_color = colors[6];
  // A diagonal variable that is not a whole number reads as no_diag.
  r.diagline = static_cast<int>(whole(diag_->get()).value_or(no_diag));
  r.diagwidth = *diagwidth;
  r.diagptrn = *diagdash;
  r.diagcolor = colors[7];
  return r;
}

bool VemmoLooks_dialog::validate() {
  std::vector<std::string> numbers(sizes_.begin(), sizes_.end());
  numbers.push_back(outwidth_);
  numbers.push_back(diagwidth_);
  // There are three stages, each stopping at the first error: the number fields, the dash fields,
  // then the full read against the document's limits.
  for (const auto& w : numbers) {
    if (!detail::is_size_text(detail::strip(tk_.str({w, "get"})))) {
      input_error(size_error, sizes_[0]);
      return false;
    }
  }
  for (const auto& w : {outdash_, diagdash_}) {
    std::string t = detail::strip(tk_.str({w, "get"}));
    if (!t.empty() && !detail::is_dash_text(t)) {
      input_error(dash_error, sizes_[0]);
      return false;
    }
  }
  const auto looks = read_entry();
  // An unreadable form gives size_error; otherwise the result is beyond_document's message, or
  // null when everything is within the limits.
  if (const char* error = looks ? beyond_document(*looks) : size_error) {
    input_error(error, sizes_[0]);
    return false;
  }
  return true;
}

const char* VemmoLooks_dialog::beyond_document(const BoxLooksResult& r) {
  static_assert(DocumentLimits::min_font_size == 1 && DocumentLimits::max_font_size == 999);
  // A size of 0 passes whole but not this bound, so it is caught here.
  for (const auto& t : r.texts)
    if (t.size < DocumentLimits::min_font_size || t.size > DocumentLimits::max_font_size)
      return size_bound_error;
  // Counts the dashes of both patterns, not their lengths, against max_dash.
  if (r.dashptn.size() > DocumentLimits::max_dash || r.diagptrn.size() > DocumentLimits::max_dash)
    return detail::kDashCountError.c_str();
  return nullptr;
}

void VemmoLooks_dialog::apply() {
  // Leaves result empty when the fields cannot be read.
  result = read_entry();
}

void VemmoLooks_dialog::set_default() {
  auto looks = read_entry();
  // An unreadable form does nothing, and shows no message.
  if (!looks) return;
  // Read without the checks of OK, the fields may still hold what no document file can.
  if (const char* error = beyond_document(*looks)) {
    input_error(error, sizes_[0]);
    return;
  }
  // set_default_box_styles marks the document modified and informs the user. The record it returns
  // is what the undo entry keeps.
  BoxStyleRecord before = set_default_box_styles(ed_, *looks);
  ed_.undolist.push({"CHGBOXDEF", "ALL", to_value(before)});
}

}  // namespace vemmo
