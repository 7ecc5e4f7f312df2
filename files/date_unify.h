// Writing the birth and death dates of a document's boxes in one style.
#pragma once

#include <string>
#include <vector>

#include "model/registry.h"
#include "text/wareki.h"

namespace vemmo {

struct Vemmo;

// A date the conversion left as it was.
struct UnreadDate {
  Absid absid = 0;
  std::string field;  // "生年月日" or "死亡年月日"
  std::string name;   // the box's name on one line
  std::string text;   // as typed
  wareki::Conversion::Outcome outcome{};
  // Converted, the text or its vertical form would pass the bounds of one text: left as typed.
  bool too_long = false;
};

// The user's words for a date left as typed since its new form would be too long.
inline constexpr const char* kTooLongText = "変換すると1つの文字列の上限を超えます";

// The box's two dates in the style, their vertical forms made anew with the layout's date
// style; a date that cannot be converted stays as typed and is added to `unread`. Blank dates
// are no concern. True when a text changed.
bool unify_box_dates(Vemmo& b, const wareki::DateStyle& style, std::vector<UnreadDate>& unread);

// The same for every box of the registry, in its order; the absids of the boxes that changed
// go to `changed` when given.
std::vector<UnreadDate> unify_dates(std::vector<RegistryEntry>& entries,
                                    const wareki::DateStyle& style,
                                    std::vector<Absid>* changed = nullptr);

// One line for the user: 「相続　太郎」の死亡年月日「昭和65年1月1日」（存在しない日付です）.
std::string describe(const UnreadDate& d);

}  // namespace vemmo
