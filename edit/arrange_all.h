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

  static constexpr const char* kTitle = "自動配置";

 private:
  Editor& ed_;
  std::shared_ptr<Redo> redo_;
};

}  // namespace vemmo
