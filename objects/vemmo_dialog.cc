// The person box text dialog and the shared own-button dialog frame.
#include "objects/vemmo_dialog.h"

#include <algorithm>

#include "app/process.h"
#include "styles/color_contrast.h"
#include "text/tategaki.h"
#include "text/zokugara.h"
#include "text/unicode.h"
#include "text/wareki.h"

namespace vemmo {

namespace detail {

tk::Obj labelfont() {
  return tk::Obj{"", "12"};
}
tk::Obj labelfontmini() {
  return tk::Obj{"", "8"};
}
tk::Obj entryfont(const std::string& family) {
  return tk::Obj{family, "12"};
}

void send_ime_switch() {
  run_with_input("xte", kImeKeys);
}

// Accepts "7" and "42" but refuses "", "0", "07" and "100": the first character must be 1 to 9,
// and a second one, when there is one, any digit.
bool is_size_text(std::string_view text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.empty() || text.size() > 2) return false;
  if (text[0] < '1' || text[0] > '9') return false;
  return text.size() == 1 || digit(text[1]);
}

// For example "3,5" and "1,2,9" pass, while "3,5," (even length), "0,5" (zero) and "35,"(a digit
// where the comma belongs) fail.
bool is_dash_text(std::string_view text) {
  // Digit, comma, digit, ...: odd length of at least three, digits on even places.
  if (text.size() < 3 || text.size() % 2 == 0) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool ok = i % 2 == 0 ? (text[i] >= '1' && text[i] <= '9') : text[i] == ',';
    if (!ok) return false;
  }
  return true;
}

std::string strip(std::string_view text) {
  return std::string(unicode::strip(text));
}

// The text is set first, so the colour's name shows even when the toolkit cannot draw it.
void show_color(tk::Interp& tk, const std::string& button, const std::string& color) {
  tk.call({button, "configure", "-text", color});
  std::vector<long> rgb;
  // winfo rgb raises an error on a colour name Tk does not know; the catch leaves rgb empty, which
  // selects the fallback below.
  try {
    rgb = tk.to_longs(tk.call({"winfo", "rgb", button, color}));
  } catch (const tk::TclError&) {
  }
  if (rgb.size() != 3) {
    // The option's record ends with its default value and the current one.
    for (const char* option : {"-background", "-foreground"}) {
      auto record = tk.to_strings(tk.call({button, "configure", option}));
      // Resetting to the default keeps an earlier colour from staying on the button behind an
      // unknown name; a record of any other length gives "".
      tk.call({button, "configure", option, record.size() == 5 ? record[3] : ""});
    }
    return;
  }
  // winfo rgb gives each channel in the range 0 to 65535, and the values are passed on unscaled.
  tk.call({button, "configure", "-background", color, "-foreground",
           text_color_on(static_cast<int>(rgb[0]), static_cast<int>(rgb[1]),
                         static_cast<int>(rgb[2]))});
}

// A dash text holds one value more than it has commas, so fewer commas than max_dash means at most
// max_dash values: with a limit of 4, "1,2,3,4" (three commas) passes and "1,2,3,4,5" does not.
bool is_dash_count_ok(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) <
         DocumentLimits::max_dash;
}

std::string text_limit_error(const std::string& field, std::string_view typed,
                             const std::vector<std::string>& vertical, TextSplit split) {
  using L = DocumentLimits;
  // Built once because both checks below can return it; the division by 3 assumes three UTF-8
  // bytes per full-width character, so a limit of 300 bytes is told as about 100 characters.
  const std::string bytes = field + "が長すぎます。1つの欄は" + std::to_string(L::max_text_bytes) +
                            "バイト（全角でおよそ" + std::to_string(L::max_text_bytes / 3) +
                            "文字）までです。";
  switch (text_limit(typed)) {
    case TextLimit::kBytes:
      return bytes;
    case TextLimit::kRows:
      return field + "の行が多すぎます。1つの欄は" + std::to_string(L::max_rows) + "行までです。";
    case TextLimit::kNone:
      break;
  }
  // The columns are checked only once the typed text has passed, and the first column over a limit
  // decides the message.
  for (const auto& col : vertical) {
    switch (text_limit(col, split)) {
      case TextLimit::kBytes:
        return bytes;
      case TextLimit::kRows:
        return field + "の1行が長すぎます。縦書きの1列は" + std::to_string(L::max_rows) +
               "文字までです。";
      case TextLimit::kNone:
        break;
    }
  }
  // The empty string means the text fits; validate() tests for it with empty().
  return "";
}

namespace {
// Shared by every TkVar and only ever counted up, so each variable gets its own name:
// ::vemmo::dlgvar1, ::vemmo::dlgvar2, and so on.
long next_var_ = 1;
}  // namespace

TkVar::TkVar(tk::Interp& tk, const tk::Obj& initial)
    : tk_(tk), name_("::vemmo::dlgvar" + std::to_string(next_var_++)) {
  // The variable exists with its first value before any widget is tied to it.
  tk_.set_var(name_.c_str(), initial);
}

TkVar::~TkVar() {
  try {
    // -nocomplain keeps an already unset variable from raising an error.
    tk_.call({"unset", "-nocomplain", name_});
  } catch (...) {
    // The interpreter is going away; the variable goes with it.
  }
}

std::string TkVar::get() const {
  return tk_.get_var(name_.c_str());
}

FieldDialog::FieldDialog(tk::Interp& tk, std::string parent, std::string title)
    : Dialog(tk, std::move(parent), std::move(title)) {
  // Scheduled as an idle callback by input_error; it lifts the quiet spell and forgets the
  // callback's id so a later error can schedule it again.
  release_cmd_ = cmd([this](const tk::CallArgs&) {
    quiet_ = false;
    release_after_.clear();
  });
}

FieldDialog::~FieldDialog() {
  // The pending callback captures this, so it must not outlive the dialog.
  if (release_after_.empty()) return;
  try {
    tk_.call({"after", "cancel", release_after_});
  } catch (...) {
    // Nothing to cancel once the interpreter is gone.
  }
}

void FieldDialog::buttonbox() {
  std::string box = top_ + ".box";
  tk_.call({"frame", box});
  std::string okc = cmd([this](const tk::CallArgs&) { ok(); });
  std::string cancelc = cmd([this](const tk::CallArgs&) { cancel(); });
  tk_.call({"button", box + ".ok", "-text", "OK", "-width", 10, "-command", okc});
  tk_.call({"pack", box + ".ok", "-side", "left", "-padx", 5, "-pady", 5});
  tk_.call({"button", box + ".cancel", "-text", "Cancel", "-width", 10, "-command", cancelc});
  tk_.call({"pack", box + ".cancel", "-side", "left", "-padx", 5, "-pady", 5});
  // The binding is on the toplevel, so Escape cancels from any field.
  tk_.call({"bind", top_, "<Escape>", cancelc});
  tk_.call({"pack", box});
}

bool FieldDialog::exists(const std::string& widget) {
  return tk_.integer({"winfo", "exists", widget}) != 0;
}

// The trailing dot in the prefix test keeps a sibling window from counting: with top_ ".dlg",
// ".dlg" and ".dlg.body.name" are inside, ".dlg2" is not.
bool FieldDialog::inside(const std::string& widget) const {
  return widget == top_ || widget.rfind(top_ + ".", 0) == 0;
}

void FieldDialog::check_on_focusout(const std::string& entry,
                                    std::function<bool(const std::string&)> valid,
                                    std::function<void()> on_invalid) {
  // Tk asks on every kind of change; only the loss of the focus is judged.
  std::string vcmd = cmd([this, valid](const tk::CallArgs& a) {
    bool accept = true;
    // %P is the text the entry would hold and %V the reason for the call; during a quiet spell, or
    // when the focus has gone outside this dialog, the text is accepted without asking valid.
    if (a.str(1) == "focusout" && !quiet_ && inside(tk_.str({"focus"}))) accept = valid(a.str(0));
    // A 0 makes Tk run the -invalidcommand, which is how on_invalid gets called.
    a.set_result(tk::Obj(accept ? 1 : 0));
  });
  std::string icmd = cmd([on_invalid](const tk::CallArgs&) { on_invalid(); });
  tk_.call({entry, "configure", "-validate", "all", "-validatecommand",
            tk::Obj{vcmd, "%P", "%V", "%W"}, "-invalidcommand", tk::Obj{icmd, "%W"}});
}

void FieldDialog::input_error(const std::string& message, const std::string& focus_to) {
  // Set before the box opens: the box takes the focus from the field, and without the quiet spell
  // that focusout would be checked again and raise the same error once more.
  quiet_ = true;
  tk::show_error(tk_, "入力エラー", message);
  // The target field may be gone by the time the box closes. Only one release is ever pending, so
  // a second error before the idle callback runs reuses it.
  if (exists(focus_to)) tk_.call({"focus", focus_to});
  // The focus events queued by now are handled before the idle callbacks run.
  if (release_after_.empty()) release_after_ = tk_.str({"after", "idle", release_cmd_});
}

void FieldDialog::tab_moves_focus(const std::string& text_widget) {
  std::string next = cmd([this](const tk::CallArgs& a) {
    // tk_focusNext follows the keyboard traversal order; when it returns nothing, the focus stays
    // where it is.
    std::string w = tk_.str({"tk_focusNext", a.str(0)});
    if (!w.empty()) tk_.call({"focus", w});
    // The break stops the Text class binding, which would otherwise insert a tab character.
    a.set_break();
  });
  tk_.call({"bind", text_widget, "<Tab>", tk::Obj{next, "%W"}});
}

}  // namespace detail

Vemmo_dialog::Vemmo_dialog(tk::Interp& tk, std::string parent, std::string title,
                           std::array<std::string, 5> human, std::string font_family, bool use_xte)
    : FieldDialog(tk, std::move(parent), std::move(title)),
      human_(std::move(human)),
      font_family_(std::move(font_family)),
      use_xte_(use_xte) {}

std::string Vemmo_dialog::body(const std::string& frame) {
  // Clearing these lets a reopened dialog start without the last OK's result and switch the input
  // method on again in each field.
  result.reset();
  imesetted.clear();
  // Grid rows: relationship 0, name 1 to 3 (a three-line text), birth 4, death 5, address 6 to 8,
  // fit note 9.
  fields_[0] = mk_entry("続　　柄", human_[0], 0, "zoku", frame, &zoku_words());
  fields_[1] = mk_text_entry("氏　　名", human_[1], 1, "name", frame);
  fields_[2] = mk_entry("生年月日", human_[2], 4, "birth", frame);
  fields_[3] = mk_entry("死亡年月日", human_[3], 5, "die", frame);
  date_hint(fields_[2], 4, "hbirth", frame);
  date_hint(fields_[3], 5, "hdie", frame);
  fields_[4] = mk_text_entry("住　　所", human_[4], 6, "addr", frame);
  // With no fit_note set, neither the label nor its bindings are made.
  if (fit_note) {
    const std::string label = frame + ".fit";
    tk_.call({"label", label, "-text", "", "-font", tk::Obj{"", "10"}, "-anchor", "w",
              "-foreground", "#a04000"});
    tk_.call({"grid", label, "-row", 9, "-column", 0, "-columnspan", 4, "-sticky", "w", "-padx", 4});
    // The first call shows the note for the texts the fields were filled with.
    show_fit(label);
    // Every key typed in any field, and a word taken from the relationship's list.
    std::string follow = cmd([this, label](const tk::CallArgs&) { show_fit(label); });
    // Tk runs a toplevel's bindings for events in every widget inside it, so one binding follows
    // all five fields.
    tk_.call({"bind", top_, "<KeyRelease>", follow});
    tk_.call({"bind", fields_[0], "<<ComboboxSelected>>", follow});
  }
  if (use_xte_) {
    std::string fin = cmd([this](const tk::CallArgs& a) { focusin(a.str(0)); });
    // Each of the five fields reports its own path to focusin.
    for (const auto& f : fields_) tk_.call({"bind", f, "<FocusIn>", tk::Obj{fin, "%W"}});
  }
  return fields_[0];
}

std::string Vemmo_dialog::mk_text_entry(const std::string& ttl, const std::string& strdata, int row,
                                        const std::string& name, const std::string& master) {
  std::string label = master + ".l" + name;
  std::string w = master + "." + name;
  // The label's path is the field's name prefixed by "l", so it never collides with the field's
  // own path.
  tk_.call({"label", label, "-text", ttl, "-font", detail::labelfont()});
  // The label spans the same three grid rows as the three-line text beside it.
  tk_.call({"grid", label, "-row", row, "-column", 0, "-rowspan", 3});
  tk_.call({"text", w, "-width", 30, "-height", 3, "-font", detail::entryfont(font_family_)});
  tk_.call({w, "insert", "1.0", strdata});
  tk_.call({"grid", w, "-row", row, "-column", 1, "-columnspan", 2, "-rowspan", 3});
  tab_moves_focus(w);
  return w;
}

const std::vector<std::string>& Vemmo_dialog::zoku_words() { return koseki_zokugara(); }

std::string Vemmo_dialog::mk_entry(const std::string& ttl, const std::string& strdate, int row,
                                   const std::string& name, const std::string& master,
                                   const std::vector<std::string>* choices) {
  std::string label = master + ".l" + name;
  std::string w = master + "." + name;
  tk_.call({"label", label, "-text", ttl, "-font", detail::labelfont()});
  tk_.call({"grid", label, "-row", row, "-column", 0});
  if (choices != nullptr) {
    // Typing stays free; the list only offers words.
    tk_.call({"ttk::combobox", w, "-width", 30, "-font", detail::entryfont(font_family_),
              "-values", tk::Obj(*choices), "-height", 16});
    // The wheel would step through the words: the field must not change under a passing wheel.
    std::string keep = cmd([](const tk::CallArgs& a) { a.set_break(); });
    // <MouseWheel> covers Windows and macOS; X11 reports the wheel as buttons 4 and 5.
    for (const char* wheel : {"<MouseWheel>", "<Button-4>", "<Button-5>"})
      tk_.call({"bind", w, wheel, keep});
  } else {
    tk_.call({"entry", w, "-width", 30, "-font", detail::entryfont(font_family_)});
  }
  // The widget is new and empty, so inserting at index 0 fills it with the stored text.
  tk_.call({w, "insert", 0, strdate});
  tk_.call({"grid", w, "-row", row, "-column", 1, "-columnspan", 2, "-padx", 2, "-pady", 2});
  return w;
}

void Vemmo_dialog::date_hint(const std::string& entry, int row, const std::string& name,
                             const std::string& master) {
  // The variable takes the entry's text before it is attached, because -textvariable makes the
  // entry show the variable's value, which would otherwise wipe the text.
  auto var = std::make_unique<detail::TkVar>(tk_, tk::Obj(tk_.str({entry, "get"})));
  const std::string label = master + "." + name;
  tk_.call({"label", label, "-text", wareki::date_hint(var->get()), "-font", tk::Obj{"", "10"},
            "-anchor", "w", "-width", 36});
  tk_.call({"grid", label, "-row", row, "-column", 3, "-sticky", "w", "-padx", 4});
  tk_.call({entry, "configure", "-textvariable", var->name()});
  // Every change of the text, typed or pasted, writes the variable.
  std::string follow = cmd([this, label, v = var.get()](const tk::CallArgs&) {
    // The trace may fire after the label has been destroyed, and then nothing is updated.
    if (exists(label)) tk_.call({label, "configure", "-text", wareki::date_hint(v->get())});
  });
  // A write trace fires on every change of the entry's text, whatever its source.
  tk_.call({"trace", "add", "variable", var->name(), "write", follow});
  // Destroying the dialog destroys these variables, which unsets them in Tcl.
  date_vars_.push_back(std::move(var));
}

void Vemmo_dialog::show_fit(const std::string& label) {
  if (!exists(label)) return;
  std::string note;
  try {
    note = fit_note(read_fields());
  } catch (const std::exception&) {
    // A text the layout cannot read is refused on OK; nothing to tell before.
  }
  // An empty note clears the label.
  tk_.call({label, "configure", "-text", note});
}

void Vemmo_dialog::focusin(const std::string& widget) {
  // Only the first focus-in of a field in this opening sends the keys; later ones send nothing.
  if (imesetted.count(widget)) return;
  detail::send_ime_switch();
  imesetted.insert(widget);
}

std::string Vemmo_dialog::text_of(const std::string& widget) {
  // A Text widget's contents, read up to "end", carry the newline Tk always adds at the end;
  // read_fields strips it from the name and address.
  if (tk_.str({"winfo", "class", widget}) == "Text") return tk_.str({widget, "get", "1.0", "end"});
  return tk_.str({widget, "get"});
}

bool Vemmo_dialog::validate() {
  const VemmoDialogResult r = read_fields();
  static const char* const kFieldNames[5] = {"続柄", "氏名", "生年月日", "死亡年月日", "住所"};
  // The name and address become several columns; the other fields become a single column each.
  const std::vector<std::string> vertical[5] = {
      {r.tate_zoku}, r.tate_name, {r.tate_birth}, {r.tate_die}, r.tate_addr};
  for (int i = 0; i < 5; ++i) {
    const std::string error = detail::text_limit_error(
        kFieldNames[i], r.texts[i], vertical[i], i == 4 ? TextSplit::kWords : TextSplit::kRows);
    if (!error.empty()) {
      input_error(error, fields_[i]);
      return false;
    }
  }
  return true;
}

void Vemmo_dialog::apply() {
  // result is set only here, so a Cancel leaves it as body() reset it, empty.
  result = read_fields();
}

VemmoDialogResult Vemmo_dialog::read_fields() {
  VemmoDialogResult r;
  // The order matches fields_ and kFieldNames; only the two multi-line fields are trimmed.
  r.texts = {text_of(fields_[0]), detail::strip(text_of(fields_[1])), text_of(fields_[2]),
             text_of(fields_[3]), detail::strip(text_of(fields_[4]))};
  r.tate_zoku = zentategaki(r.texts[0]);
  r.tate_name = memotatenaka(r.texts[1]);
  r.tate_birth = tatedatestr(r.texts[2]);
  r.tate_die = tatedatestr(r.texts[3]);
  r.tate_addr = memotatenaka(r.texts[4]);
  return r;
}

}  // namespace vemmo
