// "自動配置": the whole drawing laid out on the grid by the editor's conventions (no Tk).
#pragma once

#include <cstddef>
#include <vector>

#include "model/registry.h"

namespace vemmo {

struct ArrangeSheet {
  double xmax = 0, ymax = 0;  // the sheet, grown when the drawing needs more
};

// Generations in rows from the top; couples side by side in adjacent cells, a person married
// more than once between or beside the spouses; children in the row below their parents, in
// birth order (as drawn where a date cannot be read), each family's together. Every line is
// routed anew as the editor routes it, marks kept; a memo linked to a box moves with it.
// Texts, styles and other memos stay as they are. The objects are changed in place.
void arrange(std::vector<RegistryEntry>& objects, ArrangeSheet& sheet);

// What a drawing looks like, for tests and benchmarks: lines crossing each other, lines
// running through a box they do not end at, and two boxes in one cell.
struct LayoutFigures {
  std::size_t crossings = 0;
  std::size_t lines_through_boxes = 0;
  std::size_t shared_cells = 0;
  int columns = 0, rows = 0;  // the cells the boxes span, from the top-left one
};
LayoutFigures measure_layout(const std::vector<RegistryEntry>& objects);

}  // namespace vemmo
