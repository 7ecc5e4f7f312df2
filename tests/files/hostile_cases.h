// Hostile and foreign document files: each is refused with one of the two load messages.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "files/document.h"
#include "files/pickle_writer.h"
#include "tests/files/sample_document.h"

namespace vemmo::testing {

struct HostileCase {
  std::string name;
  std::string bytes;
  DocumentError::Kind kind;
};

inline std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

inline std::string unicode(const std::string& s) {
  return "X" + le32(static_cast<std::uint32_t>(s.size())) + s;
}

// `marker` is a path that the os.system case would create if its command ever ran.
inline std::vector<HostileCase> hostile_cases(const std::string& marker) {
  using K = DocumentError::Kind;
  const std::string p2 = "\x80\x02";
  std::vector<HostileCase> cases = {
      {"os.system", p2 + "cos\nsystem\n" + unicode("touch " + marker) + "\x85R.", K::kUnreadable},
      {"posix.system", p2 + "cposix\nsystem\n" + unicode("touch " + marker) + "\x85R.",
       K::kUnreadable},
      {"builtins.eval", p2 + "cbuiltins\neval\n" + unicode("1+1") + "\x85R.", K::kUnreadable},
      {"class outside the three", p2 + "c__main__\nEvil\n)\x81}b.", K::kUnreadable},
      {"INST", p2 + "(i__main__\nVemmo\n.", K::kUnreadable},
      {"OBJ", p2 + "(c__main__\nVemmo\no.", K::kUnreadable},
      {"persistent id", p2 + unicode("id") + "Q.", K::kUnreadable},
      {"text persistent id", "Pid\n.", K::kUnreadable},
      {"EXT1", p2 + "\x82\x01.", K::kUnreadable},
      {"empty file", "", K::kUnreadable},
      {"length claim of 2^31", p2 + "X" + le32(0x80000000u) + "abc.", K::kUnreadable},
      {"100,000 nested lists", p2 + std::string(100000, ']') + std::string(99999, 'a') + ".",
       K::kUnreadable},
      {"missing memo index", p2 + "h\x05.", K::kUnreadable},
      {"invalid UTF-8", p2 + "X" + le32(2) + "\xff\xfe.", K::kUnreadable},
      {"data after STOP", pickle_dumps(Dict{}) + "junk", K::kUnreadable},
      {"list at top", p2 + std::string("]q\0.", 4), K::kWrongShape},
      {"number at top", p2 + "K\x07.", K::kWrongShape},
      {"dict without absidnow", pickle_dumps(Dict{{{Value("vemmolist"), Value(List{})}}}),
       K::kWrongShape},
      {"dict without vemmolist", pickle_dumps(Dict{{{Value("absidnow"), Value(1)}}}),
       K::kWrongShape},
  };
  const std::string doc = dumps_document(sample_entries(), sample_settings());
  for (std::size_t cut = 0; cut < doc.size(); cut += doc.size() / 40 + 1)
    cases.push_back({"cut at " + std::to_string(cut), doc.substr(0, cut), K::kUnreadable});
  cases.push_back({"cut before STOP", doc.substr(0, doc.size() - 1), K::kUnreadable});
  std::mt19937 rng(7);
  for (int i = 0; i < 8; ++i) {
    std::string noise(1 + rng() % 300, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    cases.push_back({"random bytes " + std::to_string(i), noise, K::kUnreadable});
  }
  return cases;
}

}  // namespace vemmo::testing
