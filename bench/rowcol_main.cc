// A row insertion in the middle of a large document and its undo, and one drag step of a box
// with many lines, each against a plain Tk script that moves the same items by the same offsets
// and gives the re-routed lines the same points.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/check_platform.h"
#include "app/editor.h"
#include "app/operations.h"
#include "app/tk/interp.h"
#include "bench/large_document.h"
#include "bench/timing.h"
#include "edit/undo.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "objects/box_ui.h"
#include "model/memo_text.h"
#include "model/route.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"
#include "text/tategaki.h"

namespace {

using namespace vemmo;
using vemmo::bench::kColumns;
using vemmo::bench::kMemos;
using vemmo::bench::kRows;
using vemmo::bench::median;
using vemmo::bench::time_ms;
using vemmo::bench::x0_of;
using vemmo::bench::y0_of;

// Builds a box in one grid cell with fixed texts. Its vertical forms are made by the tategaki
// helpers from the horizontal text, and it has no death date. kuid is set to the id.
std::shared_ptr<Vemmo> person(Absid aid, int col, int row) {
  auto b = std::make_shared<Vemmo>(
      std::vector<double>{x0_of(col), y0_of(row), x0_of(col) + xsize, y0_of(row) + ysize},
      box_init_style());
  b->absid = aid;
  b->zoku = "長男";
  b->name = "相続　太郎" + std::to_string(aid);
  b->birth = "昭和10年1月1日";
  b->addr = "東京都千代田区千代田1-1";
  b->tate_zoku = zentategaki(b->zoku);
  b->tate_name = Columns{true, memotatenaka(b->name)};
  b->tate_birth = tatedatestr(b->birth);
  b->tate_addr = Columns{true, memotatenaka(b->addr)};
  b->set_font_size_style("IPA明朝");
  b->kuid = aid;
  return b;
}

// Takes the next id from aid and routes the line with calclinecoords between the two targets. A
// marriage line ("fuhu") gets width 2 and any other kind width 1. Each end that is a box or a line
// records the new line in its lineids. The entry is registered with kuid 0.
std::shared_ptr<Setsuzoku> link(std::vector<RegistryEntry>& entries, Absid& aid,
                                const std::string& kind, DocObject& a, DocObject& b,
                                const LineTarget& ta, const LineTarget& tb) {
  auto l = std::make_shared<Setsuzoku>();
  l->absid = aid++;
  l->twoof = kind;
  l->frtoids = {a.absid, b.absid};
  l->linecoords = calclinecoords(kind, ta, tb);
  l->line_width = kind == "fuhu" ? 2 : 1;
  for (DocObject* o : {&a, &b}) {
    if (auto* v = dynamic_cast<Vemmo*>(o)) v->lineids.push_back(l->absid);
    if (auto* s = dynamic_cast<Setsuzoku*>(o)) s->lineids.push_back(l->absid);
  }
  entries.push_back({l, 0, l->absid});
  return l;
}

// kukei holds the box's corners in the order left, top, right, bottom, as person sets them.
Rect rect(const Vemmo& b) {
  return {b.kukei[0], b.kukei[1], b.kukei[2], b.kukei[3]};
}

// Couples side by side in every row, each with a child hung below from the marriage line (the
// other benchmarks' document has its own texts and lines; the figures of each stay comparable).
std::vector<RegistryEntry> couples_document(Absid& absidnow) {
  // The grid and id order match large_document, but every line's points come from calclinecoords,
  // and each child line starts at the marriage line's connection point (get_fuhuline_cpoint), not
  // at fixed offsets.
  std::vector<RegistryEntry> entries;
  Absid aid = 1;
  std::vector<std::vector<std::shared_ptr<Vemmo>>> grid(kRows);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      grid[r].push_back(person(aid++, c, r));
      entries.push_back({grid[r].back(), grid[r].back()->kuid, grid[r].back()->absid});
    }
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c + 1 < kColumns; c += 2) {
      auto& a = *grid[r][c];
      auto& b = *grid[r][c + 1];
      auto f = link(entries, aid, "fuhu", a, b, LineTarget::box(a.absid, rect(a)),
                    LineTarget::box(b.absid, rect(b)));
      if (r + 1 < kRows) {
        auto& child = *grid[r + 1][c];
        link(entries, aid, "oyako", *f, child,
             LineTarget::line(f->absid, get_fuhuline_cpoint(f->linecoords)),
             LineTarget::box(child.absid, rect(child)));
      }
    }
  for (int i = 0; i < kMemos; ++i) {
    auto m = std::make_shared<MemoText>();
    m->absid = aid++;
    // The same memo placement as in large_document: memo i goes by row i % 25, and every 25 memos
    // move five columns on.
    int r = i % kRows, c = (i / kRows) * 5 % kColumns;
    m->coords = {x0_of(c) + xsize + 30, y0_of(r) + ysize + 10};
    m->empty = false;
    m->displayed = true;
    m->memo = "備考メモ" + std::to_string(i);
    m->tatememo = Columns{true, memotatenaka(m->memo)};
    m->set_font_size_style("IPA明朝");
    entries.push_back({m, 0, m->absid});
  }
  // aid is the next unused id once the last memo has taken its own.
  absidnow = aid;
  return entries;
}

using Positions = std::map<long, std::vector<double>>;

// Only items tagged "vemmo" are recorded, keyed by canvas item id; the ordered map lets two
// snapshots be compared with == and walked in step.
Positions positions(tk::Interp& tk) {
  Positions p;
  for (long id : tk.to_longs(tk.call({Editor::canvas_path, "find", "withtag", "vemmo"})))
    p[id] = tk.to_doubles(tk.call({Editor::canvas_path, "coords", id}));
  return p;
}

// The plain script that takes the canvas from one set of positions to the other: a move for
// every item that shifted as a whole, new points for every other item that changed.
std::string floor_script(const Positions& from, const Positions& to, double dx, double dy) {
  std::string moves, points;
  for (const auto& [id, a] : from) {
    const auto& b = to.at(id);
    if (a == b) continue;
    bool shifted = a.size() == b.size();
    for (size_t i = 0; shifted && i < a.size(); ++i)
      shifted = b[i] - a[i] == (i % 2 == 0 ? dx : dy);
    if (shifted) {
      moves += std::to_string(id) + " ";
    } else {
      points += "$c coords " + std::to_string(id);
      for (double v : b) points += " " + std::to_string(v);
      points += "\n";
    }
  }
  // A single foreach moves all shifted items by the one offset, then the explicit coords commands
  // follow. std::to_string writes six decimals, so points are rounded to that.
  return std::string("set c ") + Editor::canvas_path + "\nforeach id {" + moves +
         "} {$c move $id " + std::to_string(dx) + " " + std::to_string(dy) + "}\n" + points;
}

// The medians of the two sides for one measured step.
struct Figures {
  double ours, floor;
};

// One ratio per interleaved pair, ours over the plain script's. Any extra runs on the longer side
// are left out.
bench::Ratios pair_ratios(const std::vector<double>& ours, const std::vector<double>& floor) {
  vemmo::bench::Ratios r;
  for (std::size_t i = 0; i < ours.size() && i < floor.size(); ++i)
    r.each.push_back(ours[i] / floor[i]);
  return r;
}

// The goal text is fixed and is not checked here; it is only printed beside the ratio.
void report(const char* what, const Figures& f) {
  std::printf(
      "rowcol: %s %.2f ms, plain Tk script %.2f ms, ratio %.2f (goal <= 1.5, and <= 16.7 ms)\n", what,
      f.ours, f.floor, f.ours / f.floor);
}

}  // namespace

int main(int, char** argv) {
  Chkres chkres = start_check(probe_platform(), std::cout);
  if (!chkres.run.value_or(false)) return 1;
  auto interp = tk::Interp::create(argv[0]);
  auto& tk = *interp;
  Editor ed(tk, chkres);
  install_operations(ed);
  ed.build();
  tk.update();

  // The starting value is replaced by couples_document.
  Absid absidnow = 1;
  const auto entries = couples_document(absidnow);
  const auto file = std::filesystem::temp_directory_path() / "vemmo_rowcol_bench.sav";
  bench::write_grid_document(file.string(), entries, absidnow);
  ed.feature<DocFiles>()->open_file(file.string());
  // The file can go once it is open, because the document has already been read into the editor.
  std::filesystem::remove(file);
  tk.update();
  const long items = tk.integer({"llength", tk.call({Editor::canvas_path, "find", "all"})});

  // Row insertion at the middle row and its undo.
  ed.rc_coord = y0_of(kRows / 2);
  std::vector<double> ins, undo, ins_floor, undo_floor;
  // One untimed insertion and its undo record the positions before and after. The plain scripts
  // replay exactly those differences: insertion as a shift of yttl and undo as a shift of −yttl.
  const Positions before = positions(tk);
  ed.ops.at("onercins_row")();
  tk.update_idletasks();
  const Positions after = positions(tk);
  ed.feature<Undo>()->undo();
  tk.update_idletasks();
  std::fflush(stdout);
  tk.call({"proc", "::rowcol_ins_floor", "", floor_script(before, after, 0, yttl)});
  tk.call({"proc", "::rowcol_undo_floor", "", floor_script(after, before, 0, -yttl)});
  long moved = 0;
  // Counts the vemmo-tagged items whose coordinates the insertion changed.
  for (const auto& [id, c] : before) moved += c != after.at(id);
  // Each side inserts and takes the row back, so that the next starts from the same sheet;
  // which side goes first alternates from pair to pair.
  auto ours_ins = [&] {
    // Each timing includes update_idletasks, so the redraws the step leaves pending are paid
    // inside the measurement.
    ins.push_back(time_ms([&] {
      ed.ops.at("onercins_row")();
      tk.update_idletasks();
    }));
    undo.push_back(time_ms([&] {
      ed.feature<Undo>()->undo();
      tk.update_idletasks();
    }));
  };
  auto floor_ins = [&] {
    ins_floor.push_back(time_ms([&] {
      tk.call({"::rowcol_ins_floor"});
      tk.update_idletasks();
    }));
    undo_floor.push_back(time_ms([&] {
      tk.call({"::rowcol_undo_floor"});
      tk.update_idletasks();
    }));
  };
  // Even pairs run ours first and odd pairs run the plain script first, so neither side always
  // meets a sheet just disturbed by the other.
  for (int i = 0; i < vemmo::bench::kPairs; ++i) {
    if (i % 2 == 0) {
      ours_ins();
      floor_ins();
    } else {
      floor_ins();
      ours_ins();
    }
  }
  // Every insertion was followed by its reverse, so the positions should match the first snapshot.
  // Any drift means the two sides did not cancel out.
  if (positions(tk) != before) std::printf("rowcol: WARNING the runs did not restore the sheet\n");
  std::printf("rowcol: %zu objects, %ld canvas items, %ld items change with the row insertion\n",
              ed.doc.registry.size(), items, moved);
  report("row insertion", {median(ins), median(ins_floor)});
  report("undo of it", {median(undo), median(undo_floor)});
  vemmo::bench::summary("rowcol", "row insertion / plain Tk script", pair_ratios(ins, ins_floor),
                        "<= 1.5");
  vemmo::bench::summary("rowcol", "its undo / plain Tk script", pair_ratios(undo, undo_floor),
                        "<= 1.5");

  // One drag step of a box with 20 lines: ten children below it, and ten spouses, each
  // couple with a hung child.
  ed.clear_modified();  // New asks nothing then
  ed.feature<DocFiles>()->init_vemmo();
  tk.update();
  auto& reg = ed.doc.registry;
  // Each new box takes its id from the registry. Its rectangle is made with mkkukei before it is
  // appended, and only then is it shown, given its diagonal line and bound to events.
  auto place = [&](int col, int row) {
    auto b = person(reg.getabsid(), col, row);
    ed.feature<Boxes>()->mkkukei(*b);
    reg.append(b, b->kuid, b->absid);
    ed.feature<Boxes>()->show_vemmo(*b, false);
    ed.feature<Boxes>()->show_diagline(*b, false);
    ed.feature<Boxes>()->set_tag_bind(*b);
    return b;
  };
  // Like link, but it also draws the line on the canvas with the "vemmo" and "line" tags and
  // registers it under the new canvas item id. No width is set here.
  auto line = [&](const std::string& kind, DocObject& a, DocObject& b, const LineTarget& ta,
                  const LineTarget& tb) {
    auto l = std::make_shared<Setsuzoku>();
    l->absid = reg.getabsid();
    l->twoof = kind;
    l->frtoids = {a.absid, b.absid};
    l->linecoords = calclinecoords(kind, ta, tb);
    for (DocObject* o : {&a, &b}) {
      if (auto* v = dynamic_cast<Vemmo*>(o)) v->lineids.push_back(l->absid);
      if (auto* x = dynamic_cast<Setsuzoku*>(o)) x->lineids.push_back(l->absid);
    }
    l->lineid = ed.canvas->create_line(l->linecoords, {"-tags", tk::Obj{"vemmo", "line"}});
    reg.append(l, l->lineid, l->absid);
    return l;
  };
  // The hub sits at column 10, row 3. Its ten children go in even columns 0 to 18, alternating
  // between rows 5 and 6.
  auto hub = place(10, 3);
  for (int i = 0; i < 10; ++i) {
    auto child = place(i * 2, 5 + i % 2);
    line("oyako", *hub, *child, LineTarget::box(hub->absid, rect(*hub)),
         LineTarget::box(child->absid, rect(*child)));
  }
  for (int i = 0; i < 10; ++i) {
    // Five spouses go in columns 4 to 8 and five in columns 12 to 16, on row 3 for even i and row
    // 2 for odd i; spouse 6 lands at column 13, row 3.
    auto spouse = place(i < 5 ? 4 + i : 12 + i - 5, i % 2 == 0 ? 3 : 2);
    auto f = line("fuhu", *hub, *spouse, LineTarget::box(hub->absid, rect(*hub)),
                  LineTarget::box(spouse->absid, rect(*spouse)));
    // Each couple's child goes in the odd column 2i+1 on row 8 and hangs from the marriage line's
    // connection point.
    auto child = place(i * 2 + 1, 8);
    line("oyako", *f, *child, LineTarget::line(f->absid, get_fuhuline_cpoint(f->linecoords)),
         LineTarget::box(child->absid, rect(*child)));
  }
  tk.update();
  std::vector<double> drag, drag_floor;
  // The press point is 10 inside the hub's top-left corner. The drag target is one row step, yttl,
  // straight down.
  const double px = hub->kukei[0] + 10, py = hub->kukei[1] + 10;
  const Positions at_rest = positions(tk);
  // One untimed drag step records where everything goes. Release and undo then put the scene back,
  // so the plain scripts can replay that step and its reverse.
  ed.feature<Boxes>()->pressed(*hub, px, py);
  ed.feature<Boxes>()->dragging(*hub, px, py + yttl);
  tk.update_idletasks();
  Positions stepped = positions(tk);
  ed.feature<Boxes>()->b1release(*hub);
  ed.feature<Undo>()->undo();
  tk.update_idletasks();
  for (auto it = stepped.begin(); it != stepped.end();)  // the drag shadow is not part of it
    it = at_rest.contains(it->first) ? std::next(it) : stepped.erase(it);
  tk.call({"proc", "::rowcol_drag_floor", "", floor_script(at_rest, stepped, 0, yttl)});
  tk.call({"proc", "::rowcol_drag_back", "", floor_script(stepped, at_rest, 0, -yttl)});
  // Only the dragging call and its idle redraws are timed. The press, release and undo happen
  // outside the measurement and return the hub to rest for the next pair.
  auto ours_drag = [&] {
    ed.feature<Boxes>()->pressed(*hub, px, py);
    drag.push_back(time_ms([&] {
      ed.feature<Boxes>()->dragging(*hub, px, py + yttl);
      tk.update_idletasks();
    }));
    ed.feature<Boxes>()->b1release(*hub);
    ed.feature<Undo>()->undo();
    tk.update_idletasks();
  };
  auto floor_drag = [&] {
    drag_floor.push_back(time_ms([&] {
      tk.call({"::rowcol_drag_floor"});
      tk.update_idletasks();
    }));
    // The reverse script runs untimed, so the next pair starts from the positions at rest.
    tk.call({"::rowcol_drag_back"});
  };
  for (int i = 0; i < vemmo::bench::kPairs; ++i) {
    if (i % 2 == 0) {
      ours_drag();
      floor_drag();
    } else {
      floor_drag();
      ours_drag();
    }
  }
  report("box drag step (20 lines and 10 hung lines)", {median(drag), median(drag_floor)});
  vemmo::bench::summary("rowcol", "box drag step / plain Tk script", pair_ratios(drag, drag_floor),
                        "<= 1.5");
  return 0;
}
