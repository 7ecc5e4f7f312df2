// One zoom step of the large document, against opening and drawing the same document.
#include <algorithm>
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
  // Each round opens the document and steps through the zooms: the slowest step of the round
  // against its opening is the round's ratio.
  Ratios rounds;
  for (int i = 0; i < kPairs; ++i) {
    open.push_back(time_ms([&] {
      editor.feature<DocFiles>()->open_file(file.string());
      interp->update_idletasks();
    }));
    from100.push_back(step("zoom_in"));   // 100% -> 125%: the items are read first
    between.push_back(step("zoom_in"));   // 125% -> 150%
    between.push_back(step("zoom_out"));  // 150% -> 125%
    to100.push_back(step("zoom_out"));    // 125% -> 100%
    const double slowest = std::max(
        {from100.back(), to100.back(), between[between.size() - 1], between[between.size() - 2]});
    rounds.each.push_back(slowest / open.back());
  }
  std::filesystem::remove(file);
  const long items =
      interp->integer({"llength", interp->call({Editor::canvas_path, "find", "all"})});
  const double o = median(open), a = median(from100), b = median(between), c = median(to100);
  std::printf(
      "zoom: %ld canvas items; open-and-draw %.1f ms; one step 100->125%% %.1f ms, "
      "125<->150%% %.1f ms, 125->100%% %.1f ms\n",
      items, o, a, b, c);
  summary("zoom", "slowest zoom step / open-and-draw", rounds, "<= 1.0");
  return 0;
}
