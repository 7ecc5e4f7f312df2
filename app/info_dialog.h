// A modal information dialog that shows a table of texts with a single OK button.
#pragma once

#include <string>
#include <vector>

#include "app/tk/dialog.h"

namespace vemmo {

class Showinfo_withClumns_dialog : public tk::Dialog {
 public:
  Showinfo_withClumns_dialog(tk::Interp& tk, const std::string& parent, const std::string& title,
                             std::vector<std::vector<std::string>> rows);
  // Shows the dialog and waits; shows nothing when there are no rows.
  static void show(tk::Interp& tk, const std::string& parent, const std::string& title,
                   std::vector<std::vector<std::string>> rows);

 protected:
  std::string body(const std::string& frame) override;
  void buttonbox() override;

 private:
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace vemmo
