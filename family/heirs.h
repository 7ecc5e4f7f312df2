// The legal heirs of one 被相続人 and their legal shares (民法 887, 889, 890, 900, 901, 939 and
// 32条の2), at the date of its death, from the family a drawing shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "family/family.h"
#include "family/fraction.h"

namespace vemmo::family {

// The words the results use.
inline constexpr const char* kSpouse = "配偶者";
inline constexpr const char* kChild = "子";
inline constexpr const char* kAscendant = "直系尊属";
inline constexpr const char* kSibling = "兄弟姉妹";
inline constexpr const char* kHalfSibling = "半血の兄弟姉妹";
inline constexpr const char* kSuccessive = "数次相続";
inline constexpr const char* kDivorced = "離婚";
inline constexpr const char* kRenounced = "相続放棄";
inline constexpr const char* kDisqualified = "相続欠格";
inline constexpr const char* kDisinherited = "廃除";
inline constexpr const char* kDiedFirst = "先に死亡・代襲者なし";
inline constexpr const char* kLaterRank = "後順位";

struct Heir {
  Absid absid = 0;
  std::optional<Fraction> share;  // none when an undetermined date or standing affects it
  std::string basis;              // 配偶者, 子, 代襲（○○に代わり）, 直系尊属, …, 数次相続
  std::optional<Absid> in_place_of;  // the one they represent
};

struct Excluded {
  Absid absid = 0;
  std::string reason;
};

struct Undetermined {
  Absid absid = 0;
  std::string reason;
};

struct Heirs {
  Absid decedent = 0;
  std::optional<wareki::Date> death;  // the 被相続人's death as far as it was written
  std::vector<Heir> heirs;            // in drawing order
  std::vector<Excluded> excluded;     // in drawing order
  std::vector<Undetermined> undetermined;
  bool determined() const { return undetermined.empty(); }
};

// The heirs of the person `decedent` (a box of the family). A person who died on the same day as
// the 被相続人 died at the same moment, and one who died after it is an heir whose share passes
// on (数次相続). A blank death means a living person. Whatever depends on a date that is
// missing or cannot be ordered against the 被相続人's death gets no share, and the person and
// the reason are named.
Heirs heirs_of(const Family& family, Absid decedent);

}  // namespace vemmo::family
