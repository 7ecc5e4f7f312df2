// The cell lattice of the sheet: box size, gaps, margins and pitches shared by every folder.
#pragma once

namespace vemmo {

// A cell column i spans x from xmargin + i * xttl to that + xsize; a cell row j spans y from
// ymargin + j * yttl to that + ysize. Between them run the gaps that lines are routed through.
inline constexpr int xsize = 80;
inline constexpr int ysize = 150;
inline constexpr int xspace = 60;
inline constexpr int yspace = 80;
inline constexpr int xmargin = 50;
inline constexpr int ymargin = 50;
inline constexpr int xttl = xsize + xspace;  // 140
inline constexpr int yttl = ysize + yspace;  // 230

}  // namespace vemmo
