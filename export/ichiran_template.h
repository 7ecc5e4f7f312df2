// A correct 法定相続情報一覧図 to start from: a family laid out on the page (no Tk).
#pragma once

#include <string>

#include "files/document.h"
#include "model/box_style.h"

namespace vemmo {

// 被相続人 with his dates and last address, the spouse, two children (the elder marked 申出人),
// the marriage and child lines, a title and the 作成日・作成者 memo; drawn in `tatefont` with
// `style`. The sheet checker finds nothing in it.
LoadedDocument ichiran_template(const std::string& tatefont, const BoxStyleRecord& style);

}  // namespace vemmo
