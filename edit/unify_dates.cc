// "日付の表記を統一": the style dialog, the conversion of every box's dates, and its undo.
#include "edit/unify_dates.h"

#include "app/editor.h"
#include "app/tk/dialog.h"
#include "edit/undo.h"
#include "files/date_unify.h"
#include "files/document.h"
#include "objects/box_ui.h"
#include "model/vemmo.h"

namespace vemmo {

namespace {

using wareki::Calendar;
using wareki::Numerals;

// Each value array runs parallel to its label array. A value is both the Tk variable's value and
// the radio button's path suffix, which gives the widget paths named in the header. body() reads
// exactly three entries of each.
constexpr const char* kCalendarValues[] = {"wareki", "seireki", "typed"};
constexpr const char* kCalendarLabels[] = {"和暦", "西暦", "入力のまま"};
constexpr const char* kNumeralValues[] = {"arabic", "kanji", "daiji"};
constexpr const char* kNumeralLabels[] = {"算用数字（25）", "漢数字（二十五）", "大字（弐拾五）"};

// A message box grows with its text: a long list is cut.
constexpr std::size_t kListedAtMost = 20;

std::string calendar_word(const std::optional<Calendar>& c) {
  // A style without a calendar maps to "typed", the word that apply() turns back into no calendar.
  return !c ? "typed" : *c == Calendar::kWareki ? "wareki" : "seireki";
}
std::string numeral_word(Numerals n) {
  // Every numeral other than arabic and kanji maps to "daiji".
  return n == Numerals::kArabic ? "arabic" : n == Numerals::kKanji ? "kanji" : "daiji";
}

}  // namespace

// The two Tk variables start at the initial style's words, so the matching radio buttons show as
// chosen when the dialog opens.
DateStyle_dialog::DateStyle_dialog(tk::Interp& tk, std::string parent,
                                   const wareki::DateStyle& initial)
    : Dialog(tk, std::move(parent), DateUnify::kTitle),
      calendar_(tk, calendar_word(initial.calendar)),
      numerals_(tk, numeral_word(initial.numerals)) {}

std::string DateStyle_dialog::body(const std::string& frame) {
  // apply() sets result only on OK, so clearing it here leaves it empty after Cancel.
  result.reset();
  std::string first;
  // Each group is a labelframe in its own grid column, holding three radio buttons in rows 0 to 2
  // that share one variable. first keeps the path of the first button made, which is the calendar
  // group's "wareki" button.
  auto group = [&](const std::string& name, const char* title, const detail::TkVar& var,
                   const char* const* values, const char* const* labels, int column) {
    const std::string f = frame + "." + name;
    tk_.call({"labelframe", f, "-text", title, "-padx", 6, "-pady", 4});
    tk_.call({"grid", f, "-row", 0, "-column", column, "-sticky", "nsew", "-padx", 6, "-pady",
              6});
    for (int i = 0; i < 3; ++i) {
      const std::string w = f + "." + values[i];
      tk_.call({"radiobutton", w, "-text", labels[i], "-variable", var.name(), "-value",
                values[i]});
      tk_.call({"grid", w, "-row", i, "-column", 0, "-sticky", "w"});
      if (first.empty()) first = w;
    }
  };
  group("cal", "暦", calendar_, kCalendarValues, kCalendarLabels, 0);
  group("num", "数字", numerals_, kNumeralValues, kNumeralLabels, 1);
  // The note sits on row 1 under both frames and spans their two columns.
  tk_.call({"label", frame + ".note", "-text",
            "すべてのボックスの生年月日と死亡年月日を書き換えます。\n読めない日付はそのまま残します。",
            "-justify", "left"});
  tk_.call({"grid", frame + ".note", "-row", 1, "-column", 0, "-columnspan", 2, "-sticky", "w",
            "-padx", 6});
  return first;
}

void DateStyle_dialog::apply() {
  wareki::DateStyle s;
  const std::string c = calendar_.get();
  // "typed", or any other word, leaves the calendar unset. Likewise, any numeral word other than
  // kanji or daiji gives arabic, so "kanji" with "typed" yields {no calendar, kanji}.
  if (c == "wareki") s.calendar = Calendar::kWareki;
  if (c == "seireki") s.calendar = Calendar::kSeireki;
  const std::string n = numerals_.get();
  s.numerals = n == "kanji" ? Numerals::kKanji : n == "daiji" ? Numerals::kDaiji : Numerals::kArabic;
  result = s;
}

DateUnify::DateUnify(Editor& ed) : ed_(ed) {
  // Without the Undo feature nothing is registered, and CHGDATES records are never taken back.
  if (!ed_.feature<Undo>()) return;
  // [the document's date style before (none: it had none), [[absid, birth, tate_birth, die,
  // tate_die] of every box that changed]]
  ed_.feature<Undo>()->on("CHGDATES", "ALL", [this](const UndoRecord& r) {
    const auto& v = r.data.items();
    // The document's style and each listed box's four date strings return to the stored values.
    // Each of those boxes is then redrawn.
    ed_.doc.datestyle = date_style_from_value(v.at(0));
    for (const Value& e : v.at(1).items()) {
      const auto& f = e.items();
      auto& b = ed_.doc.registry.insta<Vemmo>(f.at(0).as_int());
      b.birth = f.at(1).as_str();
      b.tate_birth = f.at(2).as_str();
      b.die = f.at(3).as_str();
      b.tate_die = f.at(4).as_str();
      ed_.feature<Boxes>()->show_vemmo(b);
    }
  });
}

void DateUnify::unify_dates() {
  std::vector<std::shared_ptr<Vemmo>> boxes;
  for (const auto& e : ed_.doc.registry.entries())
    if (auto b = std::dynamic_pointer_cast<Vemmo>(e.obj)) boxes.push_back(b);
  if (boxes.empty()) {
    tk::show_info(ed_.tk, kTitle, "Boxが登録されていません。");
    return;
  }
  // A document without a style opens the dialog at 和暦 with the DateStyle's default numerals.
  DateStyle_dialog dlg(ed_.tk, Editor::canvas_path,
                       ed_.doc.datestyle.value_or(wareki::DateStyle{Calendar::kWareki}));
  dlg.run();
  if (!dlg.result) return;
  const wareki::DateStyle style = *dlg.result;

  List before;
  std::vector<UnreadDate> unread;
  std::vector<std::shared_ptr<Vemmo>> changed;
  for (const auto& b : boxes) {
    // The old strings are captured before unify_box_dates may rewrite them. They are kept only
    // when that call reports a change, and the dates it could not read accumulate in unread.
    List old{{Value(b->absid), Value(b->birth), Value(b->tate_birth), Value(b->die),
              Value(b->tate_die)}};
    if (!unify_box_dates(*b, style, unread)) continue;
    before.items.push_back(std::move(old));
    changed.push_back(b);
  }
  // A new style with no box changed is still recorded, so undo restores the earlier style. When
  // neither the boxes nor the style change, nothing is recorded and the document is not marked
  // modified.
  if (!changed.empty() || ed_.doc.datestyle != style) {
    // previous must be taken before the style is overwritten just below.
    Value previous = ed_.doc.datestyle ? date_style_value(*ed_.doc.datestyle) : Value(Nil{});
    ed_.undolist.push({"CHGDATES", "ALL", List{{std::move(previous), std::move(before)}}});
    ed_.doc.datestyle = style;
    for (const auto& b : changed) ed_.feature<Boxes>()->show_vemmo(*b);
    ed_.set_modified();
  }
  if (unread.empty()) return;
  std::string text = "次の日付は読めなかったため、そのままにしました。\n";
  // With 23 unread dates, the first 20 are listed and the message ends with "ほか 3 件".
  for (std::size_t i = 0; i < unread.size() && i < kListedAtMost; ++i)
    text += "\n" + describe(unread[i]);
  if (unread.size() > kListedAtMost)
    text += "\nほか " + std::to_string(unread.size() - kListedAtMost) + " 件";
  tk::show_info(ed_.tk, kTitle, text);
}

}  // namespace vemmo
