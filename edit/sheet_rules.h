// The checks of moving everything and the sizing of the sheet, on plain numbers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace vemmo {

using Bounds = std::array<double, 4>;  // the drawing's bounding box: x0, y0, x1, y1

// The message for moving a drawing with these bounds by (dx, dy) on a sheet of xmax by ymax:
// empty when the move leaves everything on the sheet, else that of the last side it leaves.
std::string mov_all_error(const Bounds& drawing, double dx, double dy, double xmax, double ymax);

// The sheet size after asking for width by height (0 = unchanged) on a sheet of xmax by ymax,
// with the drawing's bounds when there is a drawing; nothing when the request changes nothing.
// The size is at least 1000 by 1000 and never cuts off the drawing, whose right and bottom
// edges are rounded up to multiples of 100.
std::optional<std::pair<double, double>> new_sheet_size(double width, double height, double xmax,
                                                        double ymax,
                                                        const std::optional<Bounds>& drawing);

}  // namespace vemmo
