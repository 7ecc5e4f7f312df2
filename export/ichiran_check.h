// The rules a 法定相続情報一覧図 must keep, checked over a document (no Tk).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/diagram_kind.h"
#include "model/registry.h"
#include "export/a4_page.h"

namespace vemmo::ichiran {

enum class Level { kError, kWarning };

struct Finding {
  Level level = Level::kError;
  std::string rule;     // e.g. "decedent-missing"
  Absid absid = 0;      // the box it concerns; 0 for the whole document
  std::string message;  // Japanese, for the user
};

// "error" or "warning".
const char* level_name(Level level);

// Every rule over the objects of a document, in the order of the rule table, each rule's
// findings in the order of the objects.
std::vector<Finding> check(const std::vector<RegistryEntry>& objects);

// The rules as they hold for what the drawing is made to be. None chosen: every rule, as
// check() alone. A 相続関係説明図: only the rules any drawing of a family keeps (decedent-missing,
// person-unlinked, date-invalid). A 法定相続情報一覧図: every rule, and those read from the family
// and its heirs: not-an-heir (error), share-written, date-blank and author-dead (warnings).
std::vector<Finding> check(const std::vector<RegistryEntry>& objects,
                           std::optional<DiagramKind> kind);

// The smallest size text may print at on the page.
inline constexpr double kSmallestPrintPt = 7;

// Where the drawing lies on the sheet, from the stored positions of its objects.
struct Extent {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return !(x1 > x0 && y1 > y0); }
};
Extent drawing_extent(const std::vector<RegistryEntry>& objects);

// The smallest text size (points, as on screen: a box's texts as fitted into it) of the
// drawing's texts; none without text.
std::optional<double> smallest_text_pt(const std::vector<RegistryEntry>& objects);

// How the drawing sits on the one-page A4 output: its layout, the factor it is shrunk by (1 at
// natural size) and the size its smallest text prints at.
struct PageFit {
  a4::Layout layout;
  double shrink = 1;
  std::optional<double> smallest_printed_pt;
  bool readable() const { return !smallest_printed_pt || *smallest_printed_pt >= kSmallestPrintPt; }
};
PageFit page_fit(double width_px, double height_px, std::optional<double> smallest_pt,
                 const a4::Options& opt);

}  // namespace vemmo::ichiran
