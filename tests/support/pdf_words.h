// The words of a PDF where poppler's pdftotext finds them: page by page, each with its box.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace vemmo::testing {

struct PdfWord {
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // points from the page's top left
};
using PdfPage = std::vector<PdfWord>;

// Every page of the file, in order; none when pdftotext fails.
inline std::vector<PdfPage> pdf_words(const std::string& pdf, const TempDir& dir) {
  const RunResult r = run({"pdftotext", "-bbox", pdf, "-"}, dir);
  std::vector<PdfPage> pages;
  if (r.status != 0) return pages;
  static const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">(.*)</word>)re");
  std::size_t at = 0;
  while (at < r.out.size()) {
    std::size_t end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    const std::string line = r.out.substr(at, end - at);
    at = end + 1;
    std::smatch m;
    if (line.find("<page ") != std::string::npos) {
      pages.emplace_back();
    } else if (!pages.empty() && std::regex_search(line, m, word)) {
      pages.back().push_back(
          {m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
  }
  return pages;
}

// The first word on the page that holds `part`; nullptr when there is none.
inline const PdfWord* find_word(const PdfPage& page, const std::string& part) {
  for (const auto& w : page)
    if (w.text.find(part) != std::string::npos) return &w;
  return nullptr;
}

}  // namespace vemmo::testing
