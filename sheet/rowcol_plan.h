// The shift of a row or column command, worked out on plain rectangles and routes.
//
// The canvas code selects what moves (boxes and memos whole, lines enclosed in the moved area,
// lines only partly in it), reads the rectangles and routes before the shift, and hands them
// here; the result is the record of the command and the routes to give the lines afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "model/route.h"

namespace vemmo {

struct ShiftInput {
  bool row = true;                     // a cell row (along y) or a cell column (along x)
  int sign = 1;                        // +1 insertion, -1 deletion
  double g = 0;                        // the grid line: a row's top edge or a column's left edge
  std::vector<std::int64_t> objects;   // boxes and memos that move whole
  std::vector<std::int64_t> enclosed;  // lines that move whole
  std::vector<std::int64_t> partial;   // lines that are routed anew
  // Rectangles and routes before the shift of every box and line the lines above touch,
  // including the hung lines of their marriage lines and the ends of all of them.
  RouteScene scene;
};

// One entry of a row or column record.
struct MoveEntry {
  bool group = false;             // [list of absids, [dx, dy]]
  std::vector<std::int64_t> ids;  // the objects of a group entry
  std::int64_t absid = 0;         // otherwise the line
  Polyline data;                  // [dx, dy] (two numbers) or a route (four or more)
  bool operator==(const MoveEntry&) const = default;
};

struct ShiftPlan {
  double dx = 0, dy = 0;                    // the shift of the objects and enclosed lines
  std::vector<MoveEntry> entries;           // in the order made; undo replays them reversed
  std::map<std::int64_t, Polyline> routes;  // lines to set after the shift, with their routes
};

// The cell pitch of a row or a column command.
inline double rowcol_step(bool row) {
  return row ? yttl : xttl;
}

// Whether a box or memo anchored at `at` (a box's top-left corner, a memo's first text
// position) belongs to the band of `width` from the grid line g (a row's top or a column's
// left edge). Row and column commands judge these objects by their anchor alone: what merely
// reaches across the line from either side stays in its own row or column.
bool anchored_in(const std::vector<double>& at, bool row, double g, double width);

// Works out the shift. Lines partly inside are processed in the order they were made (by
// absid), so a marriage line comes before the lines hung from it. After the steps every hung
// line the command touched still starts on its marriage line and ends on its child's top edge;
// one that the steps took off its marriage line is routed anew from the marriage line.
// Throws std::out_of_range when the scene lacks an object the lines name.
ShiftPlan plan_shift(const ShiftInput& in);

}  // namespace vemmo
