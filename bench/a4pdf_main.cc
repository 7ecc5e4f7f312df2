// The one-page A4 PDF of the large document, drawn in process, against Inkscape converting the
// same SVG to PDF (the route of the other PDF output: an external program per export).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/editor_session.h"
#include "bench/timing.h"
#include "export/a4_output.h"
#include "export/a4_pdf.h"
#include "export/external.h"
#include "export/print_output.h"
#include "export/svg_output.h"
#include "files/doc_commands.h"
#include "files/document.h"

namespace {

using namespace vemmo;
using namespace vemmo::bench;

std::string slurp(const std::filesystem::path& p) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  std::string s;
  if (!f) return s;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

}  // namespace

int main(int, char** argv) {
  const int inkscape = PrintOutput::inkscape_major();
  if (inkscape == 0) {
    std::printf("a4pdf: inkscape is not installed; nothing to compare with\n");
    return 1;
  }
  auto session = EditorSession::start(argv[0]);
  if (!session) return 1;
  Editor& editor = *session->editor;

  const auto dir = std::filesystem::temp_directory_path();
  const std::string doc = (dir / "vemmo_a4_bench.sav").string();
  const std::string svg = (dir / "vemmo_a4_bench.svg").string();
  const std::string ours_pdf = (dir / "vemmo_a4_bench.pdf").string();
  const std::string their_pdf = (dir / "vemmo_a4_bench_inkscape.pdf").string();
  session->open_large(doc);

  SvgOutput out(editor);
  A4Output a4(editor, out);
  out.write_print_form(svg, false);
  const std::string svg_text = slurp(svg);
  const auto yes = [](const std::string&) { return true; };

  std::vector<double> ours, render, theirs;
  // Inkscape takes seconds a run: fewer pairs than the others, far enough from the goal.
  const Ratios ratios = paired(
      5,
      [&] {
        // The whole command after its dialogs: print form, SVG, PDF, and the sheet drawn again.
        ours.push_back(time_ms([&] { a4.write_a4pdf(ours_pdf, false, a4::Options{}, yes); }));
        return ours.back();
      },
      [&] {
        theirs.push_back(time_ms([&] {
          if (run_and_wait(PrintOutput::inkscape_args(inkscape, "pdf", svg, their_pdf)) != 0)
            std::printf("a4pdf: WARNING inkscape failed\n");
        }));
        return theirs.back();
      });
  for (int i = 0; i < 3; ++i)
    render.push_back(time_ms([&] { a4::render_pdf(svg_text, a4::Options{}); }));
  const double ours_kb = std::filesystem::file_size(ours_pdf) / 1024.0;
  const double their_kb = std::filesystem::file_size(their_pdf) / 1024.0;
  for (const auto& f : {doc, svg, ours_pdf, their_pdf}) std::filesystem::remove(f);
  std::printf(
      "a4pdf: %zu objects; A4 PDF command %.0f ms (%.0f KiB; SVG to PDF alone %.0f ms), "
      "Inkscape %d SVG to PDF %.0f ms (%.0f KiB)\n",
      editor.doc.registry.size(), median(ours), ours_kb, median(render), inkscape, median(theirs),
      their_kb);
  summary("a4pdf", "A4 PDF command / Inkscape", ratios, "<= 0.2");
  return 0;
}
