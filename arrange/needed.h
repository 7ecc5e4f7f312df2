// "被相続人に必要な人だけの図": from a drawing and its 被相続人, a drawing of only the persons the
// inheritance needs, with 続柄 said relative to the 被相続人, arranged (no Tk).
#pragma once

#include <map>
#include <vector>

#include "arrange/arrange.h"
#include "model/registry.h"

namespace vemmo {

inline constexpr const char* kNeededTitle = "被相続人に必要な人だけの図";

// The 被相続人, the heirs, those who renounced, the 被代襲者 and the parents through whom siblings
// are related, with the lines among them and the memos linked to them; copies, arranged. `sex`
// gives 'M' or 'F' where the source knows it; otherwise a 続柄 such as 長男 or 妻 tells it.
// The 続柄 of each is the relation to the 被相続人 where the family shows it (妻, 長男, 孫, 父, 兄,
// 甥, ...), with the marks that stood there kept; it stays as it was where the family does not.
// The sheet grows to hold the drawing.
std::vector<RegistryEntry> needed_persons(const std::vector<RegistryEntry>& objects,
                                          Absid decedent, ArrangeSheet& sheet,
                                          const std::map<Absid, char>& sex = {});

}  // namespace vemmo
