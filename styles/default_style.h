// Making a box looks result the document's default box style.
#pragma once

#include "model/box_style.h"

namespace vemmo {

class Editor;

// Replaces the default record with the result's values, marks the document modified, tells the
// user, and returns the record as it was before (for the caller's "CHGBOXDEF" undo record).
BoxStyleRecord set_default_box_styles(Editor& ed, const BoxLooksResult& result);

}  // namespace vemmo
