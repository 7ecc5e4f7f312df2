// The checks of moving everything and the sizing of the sheet.
#include "edit/sheet_rules.h"

#include <algorithm>
#include <cmath>

#include "model/registry.h"

namespace vemmo {

std::string mov_all_error(const Bounds& b, double dx, double dy, double xmax, double ymax) {
  // Only the sides the move goes toward are checked, against the sheet's edges: a memo already
  // standing in the margin does not stop a move that leaves it on the sheet. Every check runs;
  // the last one that fails gives the message.
  std::string message;
  if (dx < 0 && b[0] + dx < 0) message = "左右移動が範囲外です";
  if (dy < 0 && b[1] + dy < 0) message = "上下移動が範囲外です";
  if (dx > 0 && b[2] + dx > xmax) message = "左右移動が範囲外です";
  if (dy > 0 && b[3] + dy > ymax) message = "上下移動が範囲外です";
  return message;
}

std::optional<std::pair<double, double>> new_sheet_size(double width, double height, double xmax,
                                                        double ymax,
                                                        const std::optional<Bounds>& drawing) {
  if (width == 0 && height == 0) return std::nullopt;
  if (width == 0) width = xmax;
  if (height == 0) height = ymax;
  if (width == xmax && height == ymax) return std::nullopt;
  width = std::max<double>(width, minscrlrgnx);
  height = std::max<double>(height, minscrlrgny);
  if (drawing) {
    width = std::max(width, std::ceil((*drawing)[2] / 100) * 100);
    height = std::max(height, std::ceil((*drawing)[3] / 100) * 100);
  }
  return std::pair{width, height};
}

}  // namespace vemmo
