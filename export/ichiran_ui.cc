// The page frame of the 一覧図 on the sheet, the checker's window and the example document.
#include "export/ichiran_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "export/ichiran_template.h"
#include "files/doc_commands.h"
#include "fonts/vemmo_init.h"
#include "model/font_desc.h"
#include "model/vemmo.h"

namespace vemmo {

namespace {

constexpr int kPollMs = 300;
constexpr const char* kFrameColour = "#8c8c8c";
constexpr const char* kBandColour = "#eeeeee";
constexpr const char* kSmallColour = "red";

std::string pt_text(double pt) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", std::floor(pt * 10) / 10);
  return buf;
}

}  // namespace

IchiranUi::IchiranUi(Editor& ed, std::shared_ptr<const a4::Options> last_a4)
    : ed_(ed), last_a4_(std::move(last_a4)) {
  // The frame's check mark starts off; restore_frame turns it on from the settings.
  ed_.tk.call({"set", frame_var, 0});
  poll_cmd_ = ed_.tk.command(
      [this](const tk::CallArgs&) {
        // Cleared first so schedule() can queue the next round; once the frame is hidden, the
        // round is not renewed.
        poll_id_.clear();
        if (!shown_) return;
        refresh_frame();
        schedule();
      },
      "a4frame");
  select_cmd_ = ed_.tk.command(
      [this](const tk::CallArgs&) {
        const std::string list = std::string(window) + ".list";
        // No selection becomes -1, which show_finding takes as none.
        auto sel = ed_.tk.to_longs(ed_.tk.call({list, "curselection"}));
        show_finding(sel.empty() ? -1 : sel.front());
      },
      "ichiran");
  recheck_cmd_ = ed_.tk.command([this](const tk::CallArgs&) { check(); }, "ichiran");
  close_cmd_ = ed_.tk.command(
      [this](const tk::CallArgs&) {
        // The marks on the canvas go with the window.
        ed_.canvas->remove(mark_tag);
        ed_.tk.call({"destroy", window});
      },
      "ichiran");
}

IchiranUi::~IchiranUi() {
  try {
    // A pending poll calls back into this object, so it is cancelled here; any error is swallowed
    // so the destructor does not throw.
    if (!poll_id_.empty()) ed_.tk.call({"after", "cancel", poll_id_});
  } catch (const std::exception&) {
  }
}

// ---- the page frame ----

void IchiranUi::restore_frame() {
  const Vemmodic dic = vemmodic_load(settings_place().load, [](auto&, auto&) {});
  // Only the value "1" shows the frame; another value or no entry leaves it hidden.
  for (const auto& [k, v] : dic) {
    if (k == settings_key && v == "1") {
      ed_.tk.call({"set", frame_var, 1});
      shown_ = true;
      draw_frame();
      schedule();
    }
  }
}

void IchiranUi::toggle_frame() {
  // Takes the state from the variable the check mark sets.
  shown_ = ed_.tk.str({"set", frame_var}) == "1";
  // Read anew: the display-font part writes the same file.
  const SettingsPlace place = settings_place();
  Vemmodic dic = vemmodic_load(place.load, [](auto&, auto&) {});
  bool stored = false;
  for (auto& [k, v] : dic) {
    if (k == settings_key) {
      v = shown_ ? "1" : "0";
      stored = true;
    }
  }
  // Added when the file had no such key yet; every other entry is written back as it was read.
  if (!stored) dic.emplace_back(settings_key, shown_ ? "1" : "0");
  vemmodic_save(dic, place.save, [this](const std::string& title, const std::string& text) {
    tk::show_error(ed_.tk, title, text);
  });
  if (shown_) {
    draw_frame();
    schedule();
  } else {
    ed_.canvas->remove(frame_tag);
    drawn_key_.clear();
    // Hiding also stops the polling round.
    if (!poll_id_.empty()) ed_.tk.call({"after", "cancel", poll_id_});
    poll_id_.clear();
  }
}

void IchiranUi::schedule() {
  // At most one poll waits at a time: a call while one is pending does nothing.
  if (poll_id_.empty()) poll_id_ = ed_.tk.str({"after", kPollMs, poll_cmd_});
}

void IchiranUi::refresh_frame() {
  if (!shown_) return;
  // The drawing's extent and smallest text, the page asked for, and whether the frame still
  // stands (a full redraw sweeps every item away).
  const auto box = ed_.canvas->bbox("vemmo");
  std::string key;
  // The key joins the bbox numbers, the smallest text size and the two options, e.g.
  // "10.000000,20.000000,400.000000,300.000000,10.000000t0"; it must be built the same way as in
  // draw_frame, or every poll redraws.
  for (double v : box) key += std::to_string(v) + ",";
  key += std::to_string(ichiran::smallest_text_pt(ed_.doc.registry.entries()).value_or(0));
  key += last_a4_->landscape ? "y" : "t";
  key += last_a4_->cert_margin ? "1" : "0";
  if (key != drawn_key_ || ed_.canvas->find_withtag(frame_tag).empty()) draw_frame();
}

void IchiranUi::draw_frame() {
  auto& c = *ed_.canvas;
  c.remove(frame_tag);
  const auto box = c.bbox("vemmo");
  const auto smallest = ichiran::smallest_text_pt(ed_.doc.registry.entries());
  // The key is stored before the early return, so a canvas without a bbox is not drawn again each
  // poll until something changes.
  drawn_key_.clear();
  for (double v : box) drawn_key_ += std::to_string(v) + ",";
  drawn_key_ += std::to_string(smallest.value_or(0));
  drawn_key_ += last_a4_->landscape ? "y" : "t";
  drawn_key_ += last_a4_->cert_margin ? "1" : "0";
  if (box.size() != 4) return;

  const a4::Options opt = *last_a4_;
  const ichiran::PageFit fit = ichiran::page_fit(box[2] - box[0], box[3] - box[1], smallest, opt);
  const a4::Layout& l = fit.layout;
  const double s = l.scale;  // points per pixel
  // The layout is in points, with the drawing placed at (l.x, l.y) on the page; dividing by s
  // turns page lengths into canvas pixels, e.g. l.x 36 at s 0.5 puts the page's left edge 72
  // pixels left of the drawing.
  const double ox = box[0] - l.x / s, oy = box[1] - l.y / s;
  const double pw = l.page_width / s, ph = l.page_height / s;
  const bool small = !fit.readable();
  const tk::Obj tags{frame_tag};
  // The page may reach beyond the sheet's left and top edges: texts stand in its visible part.
  const double left = std::max(ox, 0.0);
  // The height of the certification band at the page's foot, in pixels; 0 without it, so the label
  // then sits at the page bottom.
  const double band = opt.cert_margin ? a4::kCertMarginMm * a4::kPtPerMm / s : 0;
  if (opt.cert_margin) {
    c.create_rectangle({ox, oy + ph - band, ox + pw, oy + ph},
                       {"-fill", kBandColour, "-outline", "", "-tags", tags});
    c.create_text((left + ox + pw) / 2, oy + ph - band / 2,
                  {"-text", "認証文欄（5cm）", "-fill", kFrameColour, "-tags", tags});
  }
  c.create_rectangle({ox, oy, ox + pw, oy + ph},
                     {"-outline", small ? kSmallColour : kFrameColour, "-dash", tk::Obj{4, 4},
                      "-tags", tags});
  std::string label = std::string("A4") + (opt.landscape ? "横" : "縦");
  // Shown only below 99.95%, so a scale that rounds to 100% says nothing; 0.8 shows as "縮小 80%".
  if (fit.shrink < 0.9995) label += "　縮小 " + std::to_string(std::lround(fit.shrink * 100)) + "%";
  if (small) label += "　最小の文字 " + pt_text(*fit.smallest_printed_pt) + "pt（7pt未満）";
  c.create_text(left + 6, oy + ph - band - 4,
                {"-text", label, "-anchor", "sw", "-fill", small ? kSmallColour : kFrameColour,
                 "-tags", tags});
  // Below every object and the grid: it only shows where the page falls.
  c.lower(frame_tag);
}

// ---- the checker ----

void IchiranUi::fill_findings() {
  const std::string list = std::string(window) + ".list";
  ed_.tk.call({list, "delete", 0, "end"});
  if (findings_.empty()) {
    ed_.tk.call({list, "insert", "end", "問題は見つかりませんでした。"});
    return;
  }
  for (const auto& f : findings_) {
    std::string line = f.level == ichiran::Level::kError ? "【エラー】" : "【注意】";
    line += f.message;
    if (f.absid != 0) {
      // A finding on a box gets its 続柄 and the first row of its name; findings on memos or on the
      // whole document get none.
      if (auto* e = ed_.doc.registry.find(f.absid)) {
        if (auto* b = dynamic_cast<const Vemmo*>(e->obj.get())) {
          std::string who = b->zoku + "　" + b->name.substr(0, b->name.find('\n'));
          line += "（" + who + "）";
        }
      }
    }
    ed_.tk.call({list, "insert", "end", line});
    if (f.level == ichiran::Level::kError)
      ed_.tk.call({list, "itemconfigure", "end", "-foreground", "#b00000"});
  }
}

void IchiranUi::check() {
  auto& reg = ed_.doc.registry;
  // Each object with a function for its type in setcoords_kind has it run before the rules read
  // the stored positions.
  for (auto& e : reg.entries()) {
    auto it = ed_.setcoords_kind.find(e.obj->type);
    if (it != ed_.setcoords_kind.end()) it->second(*e.obj);
  }
  findings_ = ichiran::check(reg.entries(), ed_.doc.diagram);
  // Marks of the previous check go with the findings they belonged to.
  ed_.canvas->remove(mark_tag);
  auto& tk = ed_.tk;
  const std::string w = window;
  // The window is built once; later checks raise it and refill its list.
  if (tk.integer({"winfo", "exists", w}) == 0) {
    tk.call({"toplevel", w});
    tk.call({"wm", "title", w, kCheckTitle});
    tk.call({"wm", "transient", w, Editor::root});
    tk.call({"wm", "protocol", w, "WM_DELETE_WINDOW", close_cmd_});
    // exportselection 0 keeps the list's selection when text is selected in another widget.
    tk.call({"listbox", w + ".list", "-width", 90, "-height", 12, "-activestyle", "none",
             "-yscrollcommand", tk::Obj{w + ".sb", "set"}, "-exportselection", 0});
    tk.call({"scrollbar", w + ".sb", "-orient", "vertical", "-command",
             tk::Obj{w + ".list", "yview"}});
    tk.call({"frame", w + ".buttons"});
    tk.call({"button", w + ".buttons.again", "-text", "再チェック", "-command", recheck_cmd_});
    tk.call({"button", w + ".buttons.close", "-text", "閉じる", "-command", close_cmd_});
    tk.call({"pack", w + ".buttons.again", w + ".buttons.close", "-side", "left", "-padx", 6,
             "-pady", 6});
    tk.call({"grid", w + ".list", "-row", 0, "-column", 0, "-sticky", "nsew"});
    tk.call({"grid", w + ".sb", "-row", 0, "-column", 1, "-sticky", "ns"});
    tk.call({"grid", w + ".buttons", "-row", 1, "-column", 0, "-columnspan", 2});
    tk.call({"grid", "rowconfigure", w, 0, "-weight", 1});
    tk.call({"grid", "columnconfigure", w, 0, "-weight", 1});
    tk.call({"bind", w + ".list", "<<ListboxSelect>>", select_cmd_});
    tk.call({"bind", w, "<Escape>", close_cmd_});
  } else {
    tk.call({"raise", w});
  }
  fill_findings();
  tk.call({"focus", w + ".list"});
}

void show_listed_box(Editor& ed, Absid aid, const char* tag) {
  auto& c = *ed.canvas;
  const auto* e = ed.doc.registry.find(aid);
  // Nothing is shown for an absid not in the registry, or for an object that is not a box with
  // four coordinates.
  if (e == nullptr) return;
  const auto* b = dynamic_cast<const Vemmo*>(e->obj.get());
  if (b == nullptr || b->kukei.size() != 4) return;
  auto& tk = ed.tk;
  const double vw = tk.integer({"winfo", "width", Editor::canvas_path});
  const double vh = tk.integer({"winfo", "height", Editor::canvas_path});
  // Scrolls so the box's centre falls at the centre of the visible canvas, then rings it 6 pixels
  // outside its edges.
  c.scroll_to((b->kukei[0] + b->kukei[2]) / 2, (b->kukei[1] + b->kukei[3]) / 2, vw / 2, vh / 2);
  c.create_rectangle({b->kukei[0] - 6, b->kukei[1] - 6, b->kukei[2] + 6, b->kukei[3] + 6},
                     {"-outline", kSmallColour, "-width", 3, "-tags", tk::Obj{tag}});
}

void IchiranUi::show_finding(long index) {
  ed_.canvas->remove(mark_tag);  // the mark of the previous click
  if (index < 0 || index >= static_cast<long>(findings_.size())) return;
  show_listed_box(ed_, findings_[index].absid, mark_tag);
}

void IchiranUi::open_template() {
  // Without the document-files feature the example cannot be opened, and nothing happens.
  if (!ed_.feature<DocFiles>()) return;
  LoadedDocument d = ichiran_template(ed_.doc.tatefont, ed_.doc.default_box_styles);
  ed_.feature<DocFiles>()->open_loaded(d, "");
}

}  // namespace vemmo
