// Peak resident memory after opening and drawing the large document, against a plain Tk
// program (one interpreter, one canvas) that creates the same items from a script.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/check_platform.h"
#include "app/editor.h"
#include "app/operations.h"
#include "app/tk/interp.h"
#include "bench/large_document.h"
#include "bench/timing.h"
#include "files/doc_commands.h"
#include "files/document.h"

extern char** environ;

namespace {

using namespace vemmo;
using namespace vemmo::bench;

long peak_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The script that creates every item now on the canvas with its options.
std::string items_script(tk::Interp& tk, const std::string& canvas) {
  std::string body;
  for (long id : tk.to_longs(tk.call({canvas, "find", "all"}))) {
    tk::Args words{"list", ".c", "create", tk.call({canvas, "type", id})};
    for (double x : tk.to_doubles(tk.call({canvas, "coords", id}))) words.emplace_back(x);
    for (const auto& option : tk.to_list(tk.call({canvas, "itemconfigure", id}))) {
      auto s = tk.to_list(option);
      if (s.size() == 5 && s[3].str() != s[4].str()) {
        words.push_back(s[0]);
        words.push_back(s[4]);
      }
    }
    body += tk.call(words).str() + "\n";
  }
  return body;
}

// The plain program: a window with a canvas of the same size, the script, one update.
int floor_run(const char* argv0, const std::string& script_file) {
  auto interp = tk::Interp::create(argv0);
  interp->call({"canvas", ".c", "-width", 1180, "-height", 924});
  interp->call({"pack", ".c"});
  interp->call({"source", "-encoding", "utf-8", script_file});
  interp->update();
  std::printf("%ld\n", peak_kb());
  return 0;
}

// The editor: started as the program starts, the document opened and drawn.
int ours_run(const char* argv0, const std::string& file) {
  std::ostringstream console;
  Chkres chkres = start_check(probe_platform(), console);
  if (!chkres.run.value_or(false)) return 1;
  auto interp = tk::Interp::create(argv0);
  Editor editor(*interp, chkres);
  install_operations(editor);
  editor.build();
  interp->update();
  editor.feature<DocFiles>()->open_file(file);
  interp->update();
  std::printf("%ld\n", peak_kb());
  return 0;
}

// Runs this program again with the arguments, in a process of its own, so that each side pays
// only for what it makes: the peak it prints, 0 when it failed.
long child_peak(char* argv0, std::vector<std::string> args, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv{argv0};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  long peak = 0;
  if (posix_spawn(&pid, argv0, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream(out) >> peak;
  }
  posix_spawn_file_actions_destroy(&actions);
  return peak;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "floor") return floor_run(argv[0], argv[2]);
  if (argc == 3 && std::string(argv[1]) == "ours") return ours_run(argv[0], argv[2]);
  Chkres chkres = start_check(probe_platform(), std::cout);
  if (!chkres.run.value_or(false)) return 1;
  auto interp = tk::Interp::create(argv[0]);
  Editor editor(*interp, chkres);
  install_operations(editor);
  editor.build();
  interp->update();

  const auto dir = std::filesystem::temp_directory_path();
  const auto file = dir / "vemmo_memory_bench.sav";
  const auto script = dir / "vemmo_memory_bench.tcl";
  const auto entries = write_large_document(file.string());
  editor.feature<DocFiles>()->open_file(file.string());
  interp->update();
  const long items =
      interp->integer({"llength", interp->call({Editor::canvas_path, "find", "all"})});
  std::ofstream(script) << items_script(*interp, Editor::canvas_path);

  // Both sides in processes of their own, in interleaved pairs; a process's peak varies less
  // than a time, and each costs a start-up: fewer pairs than the timed benchmarks.
  const std::string out = (dir / "vemmo_memory_bench.out").string();
  std::vector<long> ours, floor;
  const Ratios ratios = paired(
      5,
      [&] {
        ours.push_back(child_peak(argv[0], {"ours", file.string()}, out));
        return static_cast<double>(ours.back());
      },
      [&] {
        floor.push_back(child_peak(argv[0], {"floor", script.string()}, out));
        return static_cast<double>(floor.back());
      });
  std::filesystem::remove(file);
  std::filesystem::remove(script);
  std::filesystem::remove(out);
  long boxes = 0, lines = 0, memos = 0;
  for (const auto& e : editor.doc.registry.entries()) {
    boxes += e.obj->type == "box";
    lines += e.obj->type == "line";
    memos += e.obj->type == "memo";
  }
  std::printf(
      "memory: %ld boxes, %ld lines, %ld memos, %ld canvas items\n"
      "memory: peak RSS after open-and-draw %ld kB, plain Tk script %ld kB\n",
      boxes, lines, memos, items, static_cast<long>(median({ours.begin(), ours.end()})),
      static_cast<long>(median({floor.begin(), floor.end()})));
  summary("memory", "peak RSS of open-and-draw / plain Tk script", ratios, "<= 1.5");
  return 0;
}
