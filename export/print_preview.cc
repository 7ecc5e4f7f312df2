// The print preview window.
#include "export/print_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "export/a4_output.h"
#include "export/a4_pdf.h"
#include "export/busy.h"
#include "export/cups_print.h"
#include "export/svg_output.h"

namespace vemmo {

namespace {

// Room kept on the screen for the button bar, the status line and the window's frame.
constexpr long kRoomAround = 160;

// This rounds down to one decimal, so 7.96 shows as "7.9".
std::string pt_text(double pt) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", std::floor(pt * 10) / 10);
  return buf;
}

}  // namespace

// orient_ and cert_ start at "tate" and 1; show_choices then sets them from opt_.
PrintPreview::PrintPreview(Editor& ed, SvgOutput& svg, A4Output& a4, CupsPrint& print)
    : ed_(ed), svg_(svg), a4_(a4), print_(print), orient_(ed.tk, "tate"), cert_(ed.tk, 1) {
  auto& tk = ed_.tk;
  // Each command calls back into this object, which is why the destructor deletes them.
  choice_cmd_ = tk.command([this](const tk::CallArgs&) { take_choices(); }, "preview");
  pdf_cmd_ = tk.command([this](const tk::CallArgs&) { write_pdf(); }, "preview");
  print_cmd_ = tk.command([this](const tk::CallArgs&) { this->print(); }, "preview");
  close_cmd_ = tk.command([this](const tk::CallArgs&) { close(); }, "preview");
}

PrintPreview::~PrintPreview() {
  try {
    // The window is destroyed before the commands are deleted, since its widgets and bindings name
    // them.
    close();
    for (const auto& c : {choice_cmd_, pdf_cmd_, print_cmd_, close_cmd_}) ed_.tk.delete_command(c);
  } catch (...) {
    // The interpreter is going away; its windows and commands go with it.
  }
}

void PrintPreview::open() {
  auto& tk = ed_.tk;
  if (ed_.doc.registry.empty()) {
    tk::show_info(tk, "メッセージ", "データがありません");
    return;
  }
  // An open window is only raised, focused and redrawn. opt_ and keep_colours_ keep their values,
  // so the colour question is not asked again.
  if (tk.integer({"winfo", "exists", window}) != 0) {
    tk.call({"raise", window});
    tk.call({"focus", window});
    redraw();
    return;
  }
  // This needs a4_.last to hold a value.
  opt_ = *a4_.last;
  // As the A4 output asks it: recoloured boxes print white unless the user keeps them.
  keep_colours_ = svg_.ask_keep_colours();
  build();
  redraw();
}

void PrintPreview::build() {
  auto& tk = ed_.tk;
  const std::string w = window;
  // A resolution at which the page's long side fits the screen either way round.
  const long room_w = tk.integer({"winfo", "screenwidth", Editor::root}) - kRoomAround / 2;
  const long room_h = tk.integer({"winfo", "screenheight", Editor::root}) - kRoomAround;
  dpi_ = std::clamp(72.0 * static_cast<double>(std::min(room_w, room_h)) / a4::kPageLongPt, 20.0,
                    150.0);

  tk.call({"toplevel", w});
  tk.call({"wm", "title", w, kTitle});
  // The window is made transient only while the main window can be seen.
  if (tk.integer({"winfo", "viewable", Editor::root}))
    tk.call({"wm", "transient", w, Editor::root});
  tk.call({"wm", "protocol", w, "WM_DELETE_WINDOW", close_cmd_});
  tk.call({"ttk::frame", w + ".bar", "-padding", 4});
  show_choices();
  tk.call({"ttk::radiobutton", tate_button, "-text", "縦", "-variable", orient_.name(), "-value",
           "tate", "-command", choice_cmd_});
  tk.call({"ttk::radiobutton", yoko_button, "-text", "横", "-variable", orient_.name(), "-value",
           "yoko", "-command", choice_cmd_});
  tk.call({"ttk::checkbutton", cert_button, "-text", "認証文の余白", "-variable", cert_.name(),
           "-onvalue", 1, "-offvalue", 0, "-command", choice_cmd_});
  tk.call({"ttk::button", pdf_button, "-text", "PDF出力…", "-command", pdf_cmd_});
  tk.call({"ttk::button", print_button, "-text", "印刷…", "-command", print_cmd_});
  tk.call({"ttk::button", close_button, "-text", "閉じる", "-command", close_cmd_});
  tk.call({"pack", tate_button, yoko_button, cert_button, "-side", "left", "-padx", 4});
  tk.call({"pack", close_button, print_button, pdf_button, "-side", "right", "-padx", 4});
  tk.call({"pack", w + ".bar", "-side", "top", "-fill", "x"});
  tk.call({"ttk::label", status_label, "-anchor", "w", "-padding", tk::Obj{8, 2}});
  tk.call({"pack", status_label, "-side", "bottom", "-fill", "x"});

  // Tk picks the photo's name; close deletes the photo.
  photo_ = tk.str({"image", "create", "photo"});
  // The paper's edge shows against the window's grey.
  tk.call({"label", page_label, "-image", photo_, "-borderwidth", 1, "-relief", "solid",
           "-background", "white"});
  tk.call({"pack", page_label, "-side", "top", "-padx", 12, "-pady", 8});
  tk.call({"bind", w, "<Escape>", close_cmd_});
  // The main window's shortcut for printing works here too.
  for (const char* key : {"<Control-Key-p>", "<Control-Key-P>"})
    tk.call({"bind", w, key, print_cmd_});
  tk.call({"focus", w});
}

void PrintPreview::show_choices() {
  // show_choices copies opt_ into the Tk variables; take_choices reads them back into opt_.
  ed_.tk.set_var(orient_.name().c_str(), opt_.landscape ? "yoko" : "tate");
  ed_.tk.set_var(cert_.name().c_str(), opt_.cert_margin ? 1 : 0);
}

void PrintPreview::take_choices() {
  opt_.landscape = orient_.get() == "yoko";
  // The check button's onvalue is 1, so only "1" counts as checked.
  opt_.cert_margin = cert_.get() == "1";
  redraw();
}

void PrintPreview::redraw() {
  auto& tk = ed_.tk;
  // drawing_ blocks re-entry while the busy cursor lets events through, and a closed window is not
  // drawn.
  if (drawing_ || tk.integer({"winfo", "exists", window}) == 0) return;
  Running running(drawing_);
  // A document emptied while the window is open closes the window.
  if (ed_.doc.registry.empty()) {
    close();
    tk::show_info(tk, "メッセージ", "データがありません");
    return;
  }
  std::optional<std::string> svg;
  {
    WatchCursor busy(tk, window);
    // The margin is 0, and an unanswered colour question counts as false.
    svg = svg_.print_form_text(keep_colours_.value_or(false), 0);
  }
  a4::Picture pic;
  std::optional<double> smallest;
  try {
    // A missing SVG takes the same path as a failed render and shows kFailed.
    if (!svg) throw a4::RenderError("no SVG");
    WatchCursor busy(tk, window);
    pic = a4::render_png(*svg, opt_, dpi_);
    smallest = a4::smallest_text_px(*svg);
  } catch (const a4::TooMuchText& e) {
    tk::show_error(tk, "エラー", e.what());
    return;
  } catch (const a4::RenderError&) {
    tk::show_error(tk, "エラー", kFailed);
    return;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(pic.png.data());
  // The picture's bytes go to Tk as one binary value, never through a script.
  tk.call({photo_, "configure", "-format", "png", "-data",
           tk::Obj(Tcl_NewByteArrayObj(bytes, static_cast<int>(pic.png.size())))});

  std::string status = std::string("A4") + (opt_.landscape ? "横" : "縦");
  status += opt_.cert_margin ? "・認証文の余白あり" : "・認証文の余白なし";
  // Example: a shrink of 0.8234 shows "82%". Anything from 0.9995 up counts as full size, so no
  // "100%" shrink is ever shown.
  const double shrink = pic.layout.scale / a4::kNaturalScale;
  status += shrink < 0.9995 ? "・縮小 " + std::to_string(std::lround(shrink * 100)) + "%"
                            : std::string("・等倍");
  bool small = false;
  if (smallest) {
    // The smallest text size in SVG units times the layout scale gives points on paper; below
    // kSmallestReadablePt the status turns red. The empty foreground restores the default colour.
    const double pt = *smallest * pic.layout.scale;
    small = pt < a4::kSmallestReadablePt;
    status += "・最小の文字 " + pt_text(pt) + "pt";
  }
  tk.call({status_label, "configure", "-text", status, "-foreground", small ? "red" : ""});
}

void PrintPreview::close() {
  auto& tk = ed_.tk;
  if (tk.integer({"winfo", "exists", window}) != 0) {
    tk.call({"destroy", window});
    // Focus goes back to the main window only when it can be seen.
    if (tk.integer({"winfo", "viewable", Editor::root})) tk.call({"focus", Editor::root});
  }
  // The photo is deleted even when the window was already gone.
  if (!photo_.empty()) {
    tk.call({"image", "delete", photo_});
    photo_.clear();
  }
}

void PrintPreview::write_pdf() {
  if (drawing_) return;
  a4_.save_as(opt_, window, keep_colours_);
}

void PrintPreview::print() {
  if (drawing_) return;
  // Only a changed orientation or certificate margin redraws; an empty result changes nothing.
  const auto printed = print_.print_from(window, opt_, keep_colours_);
  // A page changed in the print dialog is the one shown from then on.
  if (printed &&
      (printed->landscape != opt_.landscape || printed->cert_margin != opt_.cert_margin)) {
    opt_ = *printed;
    show_choices();
    redraw();
  }
}

}  // namespace vemmo
