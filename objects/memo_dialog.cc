// The memo text dialog and the memo font size and style dialog.
#include "objects/memo_dialog.h"

#include "text/tategaki.h"

namespace vemmo {

// Members are initialised in declaration order; the radio variable starts at "tate" or "yoko" from
// the tate flag, so the dialog opens with the memo's current writing direction selected.
Memo_dialog::Memo_dialog(tk::Interp& tk, std::string parent, std::string text, bool tate,
                         std::string font_family, bool use_xte, std::string title)
    : FieldDialog(tk, std::move(parent), std::move(title)),
      text_(std::move(text)),
      font_family_(std::move(font_family)),
      use_xte_(use_xte),
      choice_(tk, tate ? "tate" : "yoko") {}

std::string Memo_dialog::body(const std::string& frame) {
  // Each call to body starts a new opening: a result left from an earlier opening is dropped, and
  // clearing imesetted lets the input-method switch be sent once more.
  result.reset();
  imesetted = false;
  std::string label = frame + ".lmemo";
  field_ = frame + ".memo";
  tk_.call({"label", label, "-text", "メモテキスト", "-font", detail::labelfont()});
  tk_.call({"grid", label, "-row", 0, "-column", 0, "-rowspan", 3});
  // The text widget is three rows tall and spans rows 0 to 2, beside the label that spans the same
  // rows.
  tk_.call({"text", field_, "-width", 30, "-height", 3, "-font", detail::entryfont(font_family_)});
  // Index "1.0" is the start of the text widget, so the dialog opens showing the memo's current
  // text.
  tk_.call({field_, "insert", "1.0", text_});
  tk_.call({"grid", field_, "-row", 0, "-column", 1, "-columnspan", 2, "-rowspan", 3});
  tab_moves_focus(field_);
  if (use_xte_) {
    // The switch is sent only on the first FocusIn of an opening; after that, imesetted makes
    // every later focus change do nothing until body runs again.
    std::string fin = cmd([this](const tk::CallArgs&) {
      if (imesetted) return;
      detail::send_ime_switch();
      imesetted = true;
    });
    tk_.call({"bind", field_, "<FocusIn>", fin});
  }
  // The radio buttons sit under the three-row field, at rows 3 and 4 of column 1.
  int row = 3;
  for (const char* value : {"tate", "yoko"}) {
    std::string w = frame + "." + value;
    // Each button's path suffix and its value are the same word, so ".tate" sets choice_ to "tate"
    // and ".yoko" sets it to "yoko".
    tk_.call({"radiobutton", w, "-text", std::string(value) == "tate" ? "縦 書" : "横 書",
              "-variable", choice_.name(), "-value", value, "-font", detail::labelfont()});
    tk_.call({"grid", w, "-row", row++, "-column", 1, "-sticky", "w"});
  }
  return field_;
}

bool Memo_dialog::validate() {
  // Reading up to "end" includes the newline that Tk adds after the last line; strip drops it
  // along with white space at both ends. The limit is checked against the plain text and against
  // its vertical columns. A non-empty error marks the field and keeps the dialog open.
  const std::string text = detail::strip(tk_.str({field_, "get", "1.0", "end"}));
  const std::string error = detail::text_limit_error("メモテキスト", text, memotatenaka(text));
  if (error.empty()) return true;
  input_error(error, field_);
  return false;
}

void Memo_dialog::apply() {
  MemoDialogResult r;
  // The text is read and stripped the same way as in validate, so the text and columns returned
  // are the ones that passed the check. Empty text is allowed here; memo_edit treats it as a
  // deletion.
  r.text = detail::strip(tk_.str({field_, "get", "1.0", "end"}));
  r.columns = memotatenaka(r.text);
  r.tate = choice_.get() == "tate";
  result = std::move(r);
}

// Because of the declaration order, memo_color_str copies current.color before current is moved
// into current_. The check variables then read current_ after it has been set.
MemoFontSize_dialog::MemoFontSize_dialog(tk::Interp& tk, std::string parent, MemoFontSize current,
                                         std::string font_family, std::string title)
    : FieldDialog(tk, std::move(parent), std::move(title)),
      memo_color_str(current.color),
      current_(std::move(current)),
      font_family_(std::move(font_family)),
      bold_(tk, current_.bold ? 1 : 0),
      italic_(tk, current_.italic ? 1 : 0) {}

std::string MemoFontSize_dialog::body(const std::string& frame) {
  result.reset();
  frame_ = frame;
  struct Heading {
    const char* name;
    const char* text;
    int column, span;
  };
  // The style heading spans columns 2 and 3, where the bold and italic check buttons sit; the
  // colour button goes in column 4.
  for (const Heading& h :
       {Heading{"hitem", "項　目", 0, 1}, Heading{"hsize", "サイズ", 1, 1},
        Heading{"hstyle", "スタイル", 2, 2}, Heading{"hcolor", "カラー", 4, 1}}) {
    std::string w = frame + "." + h.name;
    tk_.call({"label", w, "-text", h.text, "-font", detail::labelfont()});
    tk_.call({"grid", w, "-row", 0, "-column", h.column, "-columnspan", h.span});
  }
  std::string item = frame + ".item";
  tk_.call({"label", item, "-text", "メモ文字列", "-font", detail::labelfont()});
  tk_.call({"grid", item, "-row", 1, "-column", 0});

  size_entry_ = frame + ".size";
  tk_.call({"entry", size_entry_, "-width", 2, "-font", detail::entryfont(font_family_)});
  tk_.call({size_entry_, "insert", 0, current_.size});
  tk_.call({"grid", size_entry_, "-row", 1, "-column", 1, "-padx", 2, "-pady", 2});
  check_on_focusout(size_entry_, detail::is_size_text,
                    [this] { input_error(size_error, size_entry_); });

  struct Check {
    const char* name;
    const char* text;
    const detail::TkVar& var;
    int column;
  };
  for (const Check& c : {Check{"bold", "太字", bold_, 2}, Check{"italic", "斜体", italic_, 3}}) {
    std::string w = frame + "." + c.name;
    // With on 1 and off 0, the variable holds "1" or "0", which apply maps back to the ints 1 and
    // 0.
    tk_.call({"checkbutton", w, "-text", c.text, "-variable", c.var.name(), "-onvalue", 1,
              "-offvalue", 0, "-font", detail::labelfont()});
    tk_.call({"grid", w, "-row", 1, "-column", c.column});
  }

  color_button_ = frame + ".color";
  tk_.call({"button", color_button_, "-width", 8, "-command",
            cmd([this](const tk::CallArgs&) { getcolor(); })});
  detail::show_color(tk_, color_button_, memo_color_str);
  tk_.call({"grid", color_button_, "-row", 1, "-column", 4});
  return size_entry_;
}

void MemoFontSize_dialog::getcolor() {
  // tk_chooseColor returns an empty string on cancel; in that case the early return keeps the
  // earlier colour and leaves the button as it was.
  std::string c = tk_.str({"tk_chooseColor", "-parent", frame_, "-initialcolor", memo_color_str,
                           "-title", "メモ：カラー選択"});
  if (c.empty()) return;
  memo_color_str = c;
  detail::show_color(tk_, color_button_, c);
}

bool MemoFontSize_dialog::validate() {
  // This is the same test the entry runs when it loses the focus, so typing an invalid size and
  // pressing OK reports the same message.
  if (detail::is_size_text(detail::strip(tk_.str({size_entry_, "get"})))) return true;
  input_error(size_error, size_entry_);
  return false;
}

void MemoFontSize_dialog::apply() {
  MemoFontSize r;
  // The stripped entry text is converted to an int; for example " 12 " gives 12.
  r.size = std::stoi(detail::strip(tk_.str({size_entry_, "get"})));
  // Only exactly "1" counts as on; any other value gives 0.
  r.bold = bold_.get() == "1" ? 1 : 0;
  r.italic = italic_.get() == "1" ? 1 : 0;
  // The colour comes from memo_color_str rather than current_, so a colour picked through getcolor
  // is what gets returned.
  r.color = memo_color_str;
  result = r;
}

}  // namespace vemmo
