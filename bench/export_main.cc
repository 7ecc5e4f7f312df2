// SVG export of the large document, against Tk's own C exporter (canvas postscript).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/editor_session.h"
#include "app/editor.h"
#include "app/operations.h"
#include "app/tk/interp.h"
#include "bench/timing.h"
#include "bench/large_document.h"
#include "export/plumvex.h"
#include "export/svg_output.h"
#include "export/tk_canvas_source.h"
#include "files/doc_commands.h"
#include "files/document.h"
#include "sheet/grid.h"

namespace {

using namespace vemmo;
using namespace vemmo::bench;

}  // namespace

int main(int, char** argv) {
  auto session = EditorSession::start(argv[0]);
  if (!session) return 1;
  Editor& editor = *session->editor;
  tk::Interp* interp = session->interp.get();

  const auto dir = std::filesystem::temp_directory_path();
  const std::string doc = (dir / "vemmo_export_bench.sav").string();
  const std::string svg = (dir / "vemmo_export_bench.svg").string();
  const std::string ps = (dir / "vemmo_export_bench.ps").string();
  session->open_large(doc);

  // The print form, as the SVG output converts it.
  SvgOutput out(editor);
  // The canvas is put into print form once, before any timing: the box lists from the SVG output,
  // grid lines removed, boxes filled white.
  std::vector<long> defbx, chgbx;
  out.box_lists(defbx, chgbx);
  editor.feature<Grid>()->del_gridlines();
  out.box_fill("white", defbx, chgbx, false);
  // The number of canvas items in the print form, for the report.
  const long items =
      interp->integer({"llength", interp->call({Editor::canvas_path, "find", "all"})});

  // The whole drawing, not only the part the window shows.
  auto box = interp->to_longs(interp->call({Editor::canvas_path, "bbox", "all"}));
  tk::Args postscript{
      Editor::canvas_path, "postscript", "-file",        ps, "-x", box[0], "-y", box[1], "-width",
      box[2] - box[0],     "-height",    box[3] - box[1]};
  // floor is Tk's postscript time, the baseline the ratio is taken against; text_only times
  // building the SVG text without writing a file.
  std::vector<double> ours, floor, text_only;
  // Every export starts with empty font and colour caches, as in the editor.
  const Ratios ratios = paired(
      kPairs,
      [&] {
        ours.push_back(time_ms([&] {
          TkCanvasSource source(*interp, Editor::canvas_path);
          plumvex::saveall(svg, source, {}, 30);
        }));
        return ours.back();
      },
      [&] {
        floor.push_back(time_ms([&] { interp->call(postscript); }));
        return floor.back();
      });
  // Three runs of the text alone show how much of our time is spent writing the file.
  for (int i = 0; i < 3; ++i)
    text_only.push_back(time_ms([&] {
      TkCanvasSource source(*interp, Editor::canvas_path);
      plumvex::document_text(source, {}, 30);
    }));
  // The sizes come from the last run's outputs, read before the files are removed.
  const double svg_kb = std::filesystem::file_size(svg) / 1024.0;
  const double ps_kb = std::filesystem::file_size(ps) / 1024.0;

  // The whole command: print form, writing, and drawing the document again.
  editor.feature<Grid>()->gridlines();
  std::vector<double> whole;
  for (int i = 0; i < 3; ++i) whole.push_back(time_ms([&] { out.write_print_form(svg, false); }));

  std::filesystem::remove(doc);
  std::filesystem::remove(svg);
  std::filesystem::remove(ps);
  std::printf(
      "export: %ld canvas items; SVG %.1f ms (%.0f KiB), canvas postscript %.1f ms (%.0f KiB); "
      "without writing the file %.1f ms\n"
      "export: the whole SVG output command (print form, write, redraw) %.1f ms\n",
      items, median(ours), svg_kb, median(floor), ps_kb, median(text_only), median(whole));
  // The ratios are our SVG time over postscript's, paired run by run; the goal is at most 1.0.
  summary("export", "SVG / canvas postscript", ratios, "<= 1.0");
  return 0;
}
