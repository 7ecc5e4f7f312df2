// Opening and drawing a large document, against a plain Tk script that creates the same items.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/check_platform.h"
#include "app/editor.h"
#include "app/operations.h"
#include "app/tk/canvas.h"
#include "app/tk/interp.h"
#include "bench/timing.h"
#include "bench/large_document.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "model/memo_text.h"
#include "model/setsuzoku.h"
#include "model/vemmo.h"

namespace {

using namespace vemmo;
using namespace vemmo::bench;

// The script that creates every item now on the canvas, with the options that differ from the
// defaults, in one procedure: what a plain Tk program drawing this sheet would run.
std::string floor_script(tk::Interp& tk, const std::string& canvas) {
  std::string body = "set c " + canvas + "\n$c delete all\n";
  for (long id : tk.to_longs(tk.call({canvas, "find", "all"}))) {
    tk::Args words{"$c", "create", tk.call({canvas, "type", id})};
    for (double x : tk.to_doubles(tk.call({canvas, "coords", id}))) words.emplace_back(x);
    for (const auto& option : tk.to_list(tk.call({canvas, "itemconfigure", id}))) {
      auto s = tk.to_list(option);
      if (s.size() == 5 && s[3].str() != s[4].str()) {
        words.push_back(s[0]);
        words.push_back(s[4]);
      }
    }
    tk::Args list{"list"};
    list.insert(list.end(), words.begin(), words.end());
    std::string line = tk.call(list).str();
    // "$c" must stay a variable reference, not the quoted text list made of it.
    if (line.rfind("{$c}", 0) == 0) line = "$c" + line.substr(4);
    body += line + "\n";
  }
  return body;
}

}  // namespace

int main(int, char** argv) {
  Chkres chkres = start_check(probe_platform(), std::cout);
  if (!chkres.run.value_or(false)) return 1;
  auto interp = tk::Interp::create(argv[0]);
  Editor editor(*interp, chkres);
  install_operations(editor);
  editor.build();
  interp->update();

  const auto file = std::filesystem::temp_directory_path() / "vemmo_open_draw_bench.sav";
  const auto entries = write_large_document(file.string());
  long boxes = 0, lines = 0, memos = 0;
  for (const auto& e : entries) {
    boxes += e.obj->type == "box";
    lines += e.obj->type == "line";
    memos += e.obj->type == "memo";
  }

  std::vector<double> reading;
  for (int i = 0; i < 3; ++i) reading.push_back(time_ms([&] { read_document(file.string()); }));
  auto open_draw = [&] {
    editor.feature<DocFiles>()->open_file(file.string());
    interp->update_idletasks();
  };
  open_draw();
  const long items =
      interp->integer({"llength", interp->call({Editor::canvas_path, "find", "all"})});
  // How many Tcl commands each side runs for one drawing.
  auto commands = [&](auto&& f) {
    const long before = interp->integer({"info", "cmdcount"});
    f();
    return interp->integer({"info", "cmdcount"}) - before;
  };
  const long our_commands = commands(open_draw);
  const std::string script = floor_script(*interp, Editor::canvas_path);
  interp->call({"proc", "::vemmo_floor", "", script});
  auto floor_draw = [&] {
    interp->call({"::vemmo_floor"});
    interp->update_idletasks();
  };
  const long floor_commands = commands(floor_draw);
  std::printf("open_draw: Tcl commands run: %ld, plain Tk script %ld\n", our_commands,
              floor_commands);

  // Wall time, and this process's CPU time: on a shared machine the second varies less (the X
  // server's share of the drawing, the same for both, is left out of it). Each side leaves the
  // sheet as the other draws it: the script's items carry the document's tags, which Open
  // takes off before it draws.
  std::vector<double> ours, floor, ours_cpu, floor_cpu;
  bool same_items = true;
  auto timed = [&](auto&& draw, std::vector<double>& wall, std::vector<double>& cpu) {
    const double cpu0 = cpu_ms();
    wall.push_back(time_ms(draw));
    cpu.push_back(cpu_ms() - cpu0);
    same_items =
        same_items &&
        interp->integer({"llength", interp->call({Editor::canvas_path, "find", "all"})}) == items;
    return wall.back();
  };
  const Ratios wall = paired(
      kPairs, [&] { return timed(open_draw, ours, ours_cpu); },
      [&] { return timed(floor_draw, floor, floor_cpu); });
  Ratios cpu;
  for (std::size_t i = 0; i < ours_cpu.size(); ++i) cpu.each.push_back(ours_cpu[i] / floor_cpu[i]);
  std::filesystem::remove(file);
  if (!same_items) std::printf("open_draw: WARNING the two sides did not draw the same items\n");

  std::vector<std::string> drawn;
  for (const char* kind : {"box", "line", "memo"})
    if (editor.redraw_kind.count(kind)) drawn.emplace_back(kind);
  std::string kinds;
  for (const auto& k : drawn) kinds += (kinds.empty() ? "" : ",") + k;
  std::printf(
      "open_draw: %ld boxes, %ld lines, %ld memos (kinds drawn: %s), %ld canvas items\n"
      "open_draw: open-and-draw %.1f ms (reading the file %.1f ms), plain Tk script %.1f ms\n"
      "open_draw: CPU time of this process %.1f ms against %.1f ms, median ratio %.2f\n",
      boxes, lines, memos, kinds.c_str(), items, median(ours), median(reading), median(floor),
      median(ours_cpu), median(floor_cpu), cpu.median());
  summary("open_draw", "open-and-draw / plain Tk script", wall, "<= 1.25");
  return 0;
}
