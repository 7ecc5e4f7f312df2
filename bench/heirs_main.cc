// The heirs of a 被相続人 in the large document: reading the family from its 1,000 boxes and
// lines, and working out the heirs through twenty generations of representation, against
// reading the document from its bytes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/large_document.h"
#include "bench/timing.h"
#include "family/family.h"
#include "family/heirs.h"
#include "files/document.h"
#include "files/file_io.h"

namespace {

using namespace vemmo;
using vemmo::bench::median;
using vemmo::bench::time_ms;

constexpr int kRuns = 15;
constexpr int kDeadRows = 20;  // the 被相続人's line of descent died first down to this row

}  // namespace

int main() {
  Absid absidnow = 1;
  auto entries = bench::large_document(absidnow);
  // Everyone lives but the 被相続人 (the first box) and the first column of the rows below it
  // down to kDeadRows, who died before it: the heir is found by representation far down.
  for (auto& e : entries) {
    auto* b = dynamic_cast<Vemmo*>(e.obj.get());
    if (!b) continue;
    const int row = static_cast<int>((b->absid - 1) / bench::kColumns);
    const int col = static_cast<int>((b->absid - 1) % bench::kColumns);
    b->die = col == 0 && row > 0 && row <= kDeadRows ? "平成元年1月8日" : "";
  }
  auto* decedent = dynamic_cast<Vemmo*>(entries[0].obj.get());
  decedent->zoku = "被相続人";
  decedent->die = "令和5年2月3日";

  const std::string file =
      (std::filesystem::temp_directory_path() / ("bench_heirs_" + std::to_string(getpid()) + ".sav"))
          .string();
  bench::write_grid_document(file, entries, absidnow);
  const std::string bytes = read_file(file);
  std::filesystem::remove(file);

  std::vector<double> reading, model, heirs, both;
  family::Heirs result;
  for (int i = 0; i < kRuns; ++i) {
    LoadedDocument d;
    reading.push_back(time_ms([&] { d = loads_document(bytes); }));
    family::Family fam;
    model.push_back(time_ms([&] { fam = family::Family::of(d.vemmolist); }));
    heirs.push_back(time_ms([&] { result = family::heirs_of(fam, decedent->absid); }));
    both.push_back(time_ms([&] {
      result = family::heirs_of(family::Family::of(d.vemmolist), decedent->absid);
    }));
  }
  if (result.heirs.empty() || !result.determined())
    std::printf("heirs: WARNING the heirs were not found\n");
  const double ours = median(both), floor = median(reading);
  std::printf(
      "heirs: %zu objects; family model %.2f ms, heirs %.2f ms, both %.2f ms (%zu heirs); "
      "reading the document %.1f ms, ratio %.3f (goal <= 1.0)\n",
      entries.size(), median(model), median(heirs), ours, result.heirs.size(), floor,
      ours / floor);
  return 0;
}
