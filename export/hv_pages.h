// The sheet-count dialog of the split PostScript output: how many A4 sheets down and across.
#pragma once

#include <string>

#include "edit/move_dlg.h"

namespace vemmo {

// The move dialog with its own labels, pattern and message: both counts 1 to 99, and not both 1.
// After OK, result is [sheets down, sheets across]; empty when cancelled.
class HV_pages : public MoveDlg {
 public:
  HV_pages(tk::Interp& tk, std::string parent, std::string title);

  static std::string entry1(const std::string& top) { return top + e1_field; }
  static std::string entry2(const std::string& top) { return top + e2_field; }

 protected:
  bool validate() override;
  void apply() override;
};

}  // namespace vemmo
