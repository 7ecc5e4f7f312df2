// The large document of the benchmarks: 1,000 boxes in couples with child lines, 200 memos.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/registry.h"
#include "files/document.h"
#include "model/lattice.h"
#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"

namespace vemmo::bench {

// Must stay even: the couple loop pairs columns c and c+1 in steps of two, so 40 columns give 20
// couples in each row and no box is left unpaired.
inline constexpr int kColumns = 40;
inline constexpr int kRows = 25;  // 1,000 boxes
inline constexpr int kMemos = 200;

// Left edge of column col, one xttl step per column; x0_of(kColumns) is one step past the last
// column and sets the sheet's width.
inline double x0_of(int col) {
  return xmargin + xttl * col;
}
inline double y0_of(int row) {
  return ymargin + yttl * row;
}

// Each row pairs its boxes by marriage lines; each couple has a child line to the box below.
inline std::vector<RegistryEntry> large_document(Absid& absidnow) {
  std::vector<RegistryEntry> entries;
  // Ids are handed out in creation order from 1: the 1,000 boxes take 1 to 1,000, then marriage
  // and child lines interleave, then the memos.
  Absid aid = 1;
  std::vector<std::vector<std::shared_ptr<Vemmo>>> grid(kRows);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      auto b = std::make_shared<Vemmo>(
          std::vector<double>{x0_of(c), y0_of(r), x0_of(c) + xsize, y0_of(r) + ysize},
          box_init_style());
      b->absid = aid++;
      b->zoku = "長男";
      b->name = "相続　太郎" + std::to_string(b->absid);
      b->birth = "昭和10年1月1日";
      b->die = "令和5年2月3日";
      b->addr = "東京都千代田区千代田1-1";
      b->tate_zoku = "長\n男";
      b->tate_name = Columns{true, {"相\n続", "太\n郎"}};
      b->tate_birth = "昭\n和\n一〇\n年\n一\n月\n一\n日";
      b->tate_die = "令\n和\n五\n年\n二\n月\n三\n日";
      b->tate_addr = Columns{true, {"東\n京\n都\n千\n代\n田\n区", "千\n代\n田\n一\nー\n一"}};
      b->set_font_size_style("IPA明朝");
      // Each box's kuid equals its absid, and its entry carries both; lines and memos go in with 0
      // in that place.
      b->kuid = b->absid;
      grid[r].push_back(b);
      entries.push_back({b, b->kuid, b->absid});
    }
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c + 1 < kColumns; c += 2) {
      auto& left = grid[r][c];
      auto& right = grid[r][c + 1];
      auto fuhu = std::make_shared<Setsuzoku>();
      fuhu->absid = aid++;
      fuhu->twoof = "fuhu";
      fuhu->frtoids = {left->absid, right->absid};
      // The marriage line runs level, 60 below the top of the row, from the right edge of the left
      // box to the left edge of the right box.
      double y = y0_of(r) + 60;
      fuhu->linecoords = {x0_of(c) + xsize, y, x0_of(c + 1), y};
      left->lineids.push_back(fuhu->absid);
      right->lineids.push_back(fuhu->absid);
      entries.push_back({fuhu, 0, fuhu->absid});
      if (r + 1 < kRows) {
        auto& child = grid[r + 1][c];
        auto oyako = std::make_shared<Setsuzoku>();
        oyako->absid = aid++;
        oyako->twoof = "oyako";
        // The child line starts from the marriage line, not from a box, so the marriage line
        // records it in its own lineids.
        oyako->frtoids = {fuhu->absid, child->absid};
        double mx = x0_of(c) + xsize + xspace / 2.0;
        double cx = x0_of(c) + xsize / 2.0;
        double gy = y0_of(r + 1) - yspace / 2.0;
        // Four points: down from the marriage line at mx to gy, half a yspace above the next row,
        // across to the centre of the child box (column c of the row below), then down to that
        // box's top edge.
        oyako->linecoords = {mx, y, mx, gy, cx, gy, cx, y0_of(r + 1)};
        fuhu->lineids.push_back(oyako->absid);
        child->lineids.push_back(oyako->absid);
        entries.push_back({oyako, 0, oyako->absid});
      }
    }
  }
  for (int i = 0; i < kMemos; ++i) {
    auto m = std::make_shared<MemoText>();
    m->absid = aid++;
    // Rows cycle 0 to 24, and every 25 memos move five columns on: memos 0 to 24 sit by column 0
    // and memos 175 to 199 by column 35; memo 30 gets row 5, column 5.
    int r = i % kRows, c = (i / kRows) * 5 % kColumns;
    m->coords = {x0_of(c) + xsize + 30, y0_of(r) + ysize + 10};
    m->empty = false;
    m->displayed = true;
    m->memo = "備考メモ" + std::to_string(i);
    m->tatememo = Columns{true, {"備\n考", "メ\nモ"}};
    m->set_font_size_style("IPA明朝");
    entries.push_back({m, 0, m->absid});
  }
  // Returns the next free id: 1,000 boxes, 500 marriage lines, 480 child lines (no row below the
  // last) and 200 memos use 1 to 2,180, so absidnow is 2,181.
  absidnow = aid;
  return entries;
}

// Writes a document of the benchmarks' grid of kColumns x kRows cells to `file`, on a sheet
// that just holds it.
inline void write_grid_document(const std::string& file, const std::vector<RegistryEntry>& entries,
                                Absid absidnow) {
  DocumentSettings s;
  s.absidnow = absidnow;
  s.xmax = x0_of(kColumns) + xmargin;
  s.ymax = y0_of(kRows) + ymargin;
  write_document(file, entries, s);
}

// Writes the large document to `file`; returns its objects.
inline std::vector<RegistryEntry> write_large_document(const std::string& file) {
  // The starting value is replaced by large_document.
  Absid absidnow = 1;
  auto entries = large_document(absidnow);
  write_grid_document(file, entries, absidnow);
  return entries;
}

}  // namespace vemmo::bench
