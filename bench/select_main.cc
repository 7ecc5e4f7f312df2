// Select all of the large document and one arrow-key step of the selection to the right (and one
// back to the left), against a plain Tk script that moves every changed item by the same offset,
// as the row insertion benchmark measures its floor.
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
#include "edit/move_all.h"
#include "edit/selection.h"
#include "files/doc_commands.h"
#include "model/route.h"

namespace {

using namespace vemmo;
using vemmo::bench::median;
using vemmo::bench::time_ms;

constexpr int kRuns = 7;

using Positions = std::map<long, std::vector<double>>;

Positions positions(tk::Interp& tk) {
  Positions p;
  for (long id : tk.to_longs(tk.call({Editor::canvas_path, "find", "withtag", "vemmo"})))
    p[id] = tk.to_doubles(tk.call({Editor::canvas_path, "coords", id}));
  return p;
}

// The plain script: a move of every item that changed, one call each.
std::string floor_script(const Positions& from, const Positions& to, double dx, double dy) {
  std::string moves;
  for (const auto& [id, a] : from)
    if (a != to.at(id)) moves += std::to_string(id) + " ";
  return std::string("set c ") + Editor::canvas_path + "\nforeach id {" + moves +
         "} {$c move $id " + std::to_string(dx) + " " + std::to_string(dy) + "}\n";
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

  const auto file = std::filesystem::temp_directory_path() / "vemmo_select_bench.sav";
  bench::write_large_document(file.string());
  ed.feature<DocFiles>()->open_file(file.string());
  std::filesystem::remove(file);
  // The document's sheet just holds it: one column more gives the step room.
  set_sheet_size(ed, ed.doc.xmax + xttl, ed.doc.ymax);
  tk.update();

  std::vector<double> select;
  for (int i = 0; i < kRuns; ++i) {
    ed.feature<Selection>()->clear();
    tk.update_idletasks();
    select.push_back(time_ms([&] {
      ed.ops.at("select_all")();
      tk.update_idletasks();
    }));
  }
  const Positions before = positions(tk);
  ed.ops.at("sel_right")();
  tk.update_idletasks();
  const Positions after = positions(tk);
  ed.ops.at("sel_left")();
  tk.update_idletasks();
  if (positions(tk) != before || after == before) {
    std::printf("select: WARNING the arrow keys did not move the drawing there and back\n");
    return 1;
  }
  long moved = 0;
  for (const auto& [id, c] : before) moved += c != after.at(id);
  tk.call({"proc", "::select_floor_right", "", floor_script(before, after, xttl, 0)});
  tk.call({"proc", "::select_floor_left", "", floor_script(after, before, -xttl, 0)});
  std::vector<double> step, step_floor;
  for (int i = 0; i < kRuns; ++i) {
    for (const char* key : {"sel_right", "sel_left"})
      step.push_back(time_ms([&] {
        ed.ops.at(key)();
        tk.update_idletasks();
      }));
    for (const char* proc : {"::select_floor_right", "::select_floor_left"})
      step_floor.push_back(time_ms([&] {
        tk.call({proc});
        tk.update_idletasks();
      }));
  }
  if (positions(tk) != before) std::printf("select: WARNING the runs did not restore the sheet\n");
  const double ours = median(step), floor = median(step_floor);
  std::printf("select: %zu objects selected, %ld canvas items move with one arrow step\n",
              ed.feature<Selection>()->ids().size(), moved);
  std::printf("select: select all %.2f ms (highlight drawn)\n", median(select));
  std::printf(
      "select: arrow-key step %.2f ms, plain Tk script %.2f ms, ratio %.2f (goal <= 1.5, and "
      "< 50 ms)\n",
      ours, floor, ours / floor);
  return 0;
}
