// "自動配置" in the Edit menu: the whole drawing laid out anew, undone in one step.
#pragma once

#include <memory>

namespace vemmo {

class Editor;
class Redo;

class ArrangeAll {
 public:
  // Registers the reversal of "ARRANGE": the document as it stood before.
  ArrangeAll(Editor& ed, std::shared_ptr<Redo> redo);

  void arrange_all();
  // "被相続人に必要な人だけの図": the persons the inheritance from the one box marked 被相続人
  // needs, opened as a new, unnamed document.
  void needed_only();

  static constexpr const char* kTitle = "自動配置";

 private:
  Editor& ed_;
  std::shared_ptr<Redo> redo_;
};

}  // namespace vemmo
