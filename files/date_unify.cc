// Writing the birth and death dates of a document's boxes in one style.
#include "files/date_unify.h"

#include <algorithm>

#include "model/document_limits.h"
#include "model/vemmo.h"
#include "model/vemmo.h"
#include "text/tategaki.h"

namespace vemmo {

namespace {

// Converts one date field; true when its text changed.
bool unify_field(const Vemmo& b, const char* field, std::string& text, std::string& tate,
                 const wareki::DateStyle& style, std::vector<UnreadDate>& unread) {
  using Outcome = wareki::Conversion::Outcome;
  const wareki::Conversion c = wareki::convert_date(text, style.calendar, style.numerals);
  if (c.outcome == Outcome::kEmpty) return false;
  if (c.outcome != Outcome::kConverted) {
    std::string name = b.name;
    std::replace(name.begin(), name.end(), '\n', ' ');
    unread.push_back({b.absid, field, std::move(name), text, c.outcome});
    return false;
  }
  if (c.text == text) return false;
  // Every row of the vertical form is a row of the drawing: a form beyond the bounds of one
  // text would make the whole document one that cannot be opened.
  std::string new_tate = tatedatestr(c.text);
  if (text_limit(c.text) != TextLimit::kNone || text_limit(new_tate) != TextLimit::kNone) {
    std::string name = b.name;
    std::replace(name.begin(), name.end(), '\n', ' ');
    unread.push_back({b.absid, field, std::move(name), text, c.outcome, true});
    return false;
  }
  text = c.text;
  tate = std::move(new_tate);
  return true;
}

}  // namespace

bool unify_box_dates(Vemmo& b, const wareki::DateStyle& style, std::vector<UnreadDate>& unread) {
  const bool birth = unify_field(b, "生年月日", b.birth, b.tate_birth, style, unread);
  const bool die = unify_field(b, "死亡年月日", b.die, b.tate_die, style, unread);
  return birth || die;
}

std::vector<UnreadDate> unify_dates(std::vector<RegistryEntry>& entries,
                                    const wareki::DateStyle& style, std::vector<Absid>* changed) {
  std::vector<UnreadDate> unread;
  for (auto& e : entries) {
    auto* b = dynamic_cast<Vemmo*>(e.obj.get());
    if (b == nullptr) continue;
    if (unify_box_dates(*b, style, unread) && changed != nullptr) changed->push_back(b->absid);
  }
  return unread;
}

std::string describe(const UnreadDate& d) {
  using Outcome = wareki::Conversion::Outcome;
  const std::string who = d.name.empty() ? "Box " + std::to_string(d.absid) : "「" + d.name + "」";
  const char* why = d.too_long                          ? kTooLongText
                    : d.outcome == Outcome::kInvalid     ? wareki::kInvalidText
                    : d.outcome == Outcome::kUnsayable ? wareki::kUnsayableText
                                                       : wareki::kNotDateText;
  return who + "の" + d.field + "「" + d.text + "」（" + why + "）";
}

}  // namespace vemmo
