// Redo: every undone step can be taken again, to exactly the document it was undone from.
#pragma once

#include "model/value.h"

namespace vemmo {

class Editor;

// Undo keeps, with each step it takes back, the whole document as it stood before; redo puts
// that document back and the step's record on the undo stack again. This serves every record
// kind alike, those of later features too, at the cost of one full redraw per redo.
class Redo {
 public:
  explicit Redo(Editor& ed) : ed_(ed) {}

  // "元に戻す": the undo step, remembering what it undid.
  void undo();
  // "やり直し": the last undone step again.
  void redo();
  bool available() const;

  // The document as it stands (positions brought up to date from the canvas), and putting such
  // a document back on the sheet in place of the one shown.
  Value capture();
  void restore(const Value& document);

 private:
  Editor& ed_;
};

}  // namespace vemmo
