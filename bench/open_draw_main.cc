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

constexpr int kRuns = 7;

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

  // Wall time, and this process's CPU time: on a shared machine the second varies less (the X
  // server's share of the drawing, the same for both, is left out of it).
  std::vector<double> ours, floor, reading, ours_cpu, floor_cpu;
  for (int i = 0; i < kRuns; ++i) reading.push_back(time_ms([&] { read_document(file.string()); }));
  for (int i = 0; i < kRuns; ++i) {
    const double cpu0 = cpu_ms();
    ours.push_back(time_ms([&] {
      editor.feature<DocFiles>()->open_file(file.string());
      interp->update_idletasks();
    }));
    ours_cpu.push_back(cpu_ms() - cpu0);
  }
  const long items =
      interp->integer({"llength", interp->call({Editor::canvas_path, "find", "all"})});
  // How many Tcl commands each side runs for one drawing.
  auto commands = [&](auto&& f) {
    const long before = interp->integer({"info", "cmdcount"});
    f();
    return interp->integer({"info", "cmdcount"}) - before;
  };
  const long our_commands = commands([&] {
    editor.feature<DocFiles>()->open_file(file.string());
    interp->update_idletasks();
  });
  const std::string script = floor_script(*interp, Editor::canvas_path);
  interp->call({"proc", "::vemmo_floor", "", script});
  for (int i = 0; i < kRuns; ++i) {
    const double cpu0 = cpu_ms();
    floor.push_back(time_ms([&] {
      interp->call({"::vemmo_floor"});
      interp->update_idletasks();
    }));
    floor_cpu.push_back(cpu_ms() - cpu0);
  }
  const long floor_commands = commands([&] {
    interp->call({"::vemmo_floor"});
    interp->update_idletasks();
  });
  std::filesystem::remove(file);
  std::printf("open_draw: Tcl commands run: %ld, plain Tk script %ld\n", our_commands,
              floor_commands);

  std::vector<std::string> drawn;
  for (const char* kind : {"box", "line", "memo"})
    if (editor.redraw_kind.count(kind)) drawn.emplace_back(kind);
  std::string kinds;
  for (const auto& k : drawn) kinds += (kinds.empty() ? "" : ",") + k;
  const double a = median(ours), b = median(floor);
  std::printf(
      "open_draw: %ld boxes, %ld lines, %ld memos (kinds drawn: %s), %ld canvas items\n"
      "open_draw: open-and-draw %.1f ms (reading the file %.1f ms), plain Tk script %.1f ms, "
      "ratio %.2f (goal <= 1.25)\n"
      "open_draw: CPU time of this process %.1f ms against %.1f ms, ratio %.2f\n",
      boxes, lines, memos, kinds.c_str(), items, a, median(reading), b, a / b, median(ours_cpu),
      median(floor_cpu), median(ours_cpu) / median(floor_cpu));
  return 0;
}
