// One zoom step of the large document, against opening and drawing the same document.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/editor.h"
#include "app/tk/canvas.h"
#include "bench/editor_session.h"
#include "bench/timing.h"
#include "files/doc_commands.h"

namespace {

using namespace vemmo;
using namespace vemmo::bench;

constexpr int kRuns = 5;

}  // namespace

int main(int, char** argv) {
  auto session = EditorSession::start(argv[0]);
  if (!session) return 1;
  auto& interp = session->interp;
  Editor& editor = *session->editor;
  const auto file = std::filesystem::temp_directory_path() / "vemmo_zoom_bench.sav";
  write_large_document(file.string());
  auto step = [&](const char* command) {
    return time_ms([&] {
      editor.ops.at(command)();
      interp->update_idletasks();
    });
  };
  std::vector<double> open, from100, between, to100;
  for (int i = 0; i < kRuns; ++i) {
    open.push_back(time_ms([&] {
      editor.feature<DocFiles>()->open_file(file.string());
      interp->update_idletasks();
    }));
    from100.push_back(step("zoom_in"));   // 100% -> 125%: the items are read first
    between.push_back(step("zoom_in"));   // 125% -> 150%
    between.push_back(step("zoom_out"));  // 150% -> 125%
    to100.push_back(step("zoom_out"));    // 125% -> 100%
  }
  std::filesystem::remove(file);
  const long items =
      interp->integer({"llength", interp->call({Editor::canvas_path, "find", "all"})});
  const double o = median(open), a = median(from100), b = median(between), c = median(to100);
  const double worst = std::max({a, b, c});
  std::printf(
      "zoom: %ld canvas items; open-and-draw %.1f ms; one step 100->125%% %.1f ms, "
      "125<->150%% %.1f ms, 125->100%% %.1f ms; slowest step / open-and-draw %.2f (goal <= 1.0)\n",
      items, o, a, b, c, worst / o);
  return 0;
}
