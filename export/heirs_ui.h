// The heirs of the drawing's 被相続人 for the user: their window, the memos of their shares and
// the kind of diagram the document is made to be.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "family/heirs.h"
#include "model/diagram_kind.h"
#include "model/registry.h"

namespace vemmo {

class Editor;

class HeirsUi {
 public:
  explicit HeirsUi(Editor& ed);
  HeirsUi(const HeirsUi&) = delete;
  HeirsUi& operator=(const HeirsUi&) = delete;

  // "相続人と法定相続分": the window, filled anew for the chosen 被相続人.
  void open();
  // "法定相続分をメモで添える": a memo linked to each heir's box, in place of earlier ones; one
  // undo step.
  void add_share_memos();
  // The two entries of the kind of diagram: the document's choice, and their check marks.
  void choose_kind(DiagramKind kind);
  void show_kind();

  // The window's rows as text, as "コピー" puts them on the clipboard.
  std::string listing() const;

  static constexpr const char* window = ".heirs";
  static constexpr const char* kTitle = "相続人と法定相続分";
  static constexpr const char* kMemoTitle = "法定相続分をメモで添える";
  static constexpr const char* mark_tag = "heirs_mark";
  static constexpr const char* chosen_var = "::vemmo::heirs_decedent";
  static constexpr const char* setsumei_var = "::vemmo::diagram_setsumei";
  static constexpr const char* ichiran_var = "::vemmo::diagram_ichiran";
  static constexpr const char* kMemoHead = "法定相続分　";

 private:
  void bring_positions();
  // The 被相続人 the user means: the one chosen in the window, else the only one.
  std::optional<Absid> decedent(const family::Family& fam) const;
  void fill();
  void show_row(long index);
  void copy();
  void close();

  Editor& ed_;
  std::string select_cmd_, choose_cmd_, copy_cmd_, close_cmd_;
  std::vector<std::string> rows_;  // the listbox's lines
  std::vector<Absid> row_box_;     // the box of each line, 0 for headings
};

}  // namespace vemmo
