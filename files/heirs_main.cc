// vemmo_doc heirs: reads a document and prints the heirs of its 被相続人, as lines or as JSON.
#include "files/heirs_main.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "family/family.h"
#include "family/heirs.h"
#include "files/document.h"
#include "files/json.h"

namespace vemmo {

namespace {

// Prints the year alone when the month is 0 and year-month when the day is 0. For example, {1990,
// 4, 0} gives "1990-04", and {1990, 4, 12} gives "1990-04-12".
std::string date_text(const wareki::Date& d) {
  char buf[32];
  if (d.month == 0)
    std::snprintf(buf, sizeof buf, "%04d", d.year);
  else if (d.day == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d", d.year, d.month);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// An absid with no box in the family gives an empty label, so the output line or JSON member is
// still written.
std::string label(const family::Family& fam, Absid a) {
  const family::Person* p = fam.find(a);
  return p ? p->label() : "";
}

// A missing share prints as "?" in the plain output, where the JSON writes null.
std::string share_text(const family::Heir& h) { return h.share ? h.share->text() : "?"; }

// Builds the JSON by hand in a fixed member order. Names, shares, bases and reasons go through
// json::write_string so they are escaped. Numbers and null are written raw.
std::string as_json(const family::Family& fam, const family::Heirs& r) {
  auto str = [](std::string& out, const std::string& s) { json::write_string(out, s); };
  std::string out = "{\"decedent\": " + std::to_string(r.decedent) + ", \"death\": ";
  if (r.death)
    str(out, date_text(*r.death));
  else
    out += "null";
  out += ", \"heirs\": [";
  for (std::size_t i = 0; i < r.heirs.size(); ++i) {
    const family::Heir& h = r.heirs[i];
    out += i ? ", " : "";
    out += "{\"absid\": " + std::to_string(h.absid) + ", \"name\": ";
    str(out, label(fam, h.absid));
    out += ", \"share\": ";
    if (h.share)
      str(out, h.share->text());
    else
      out += "null";
    out += ", \"basis\": ";
    str(out, h.basis);
    out += ", \"in_place_of\": ";
    out += h.in_place_of ? std::to_string(*h.in_place_of) : "null";
    out += "}";
  }
  // Each call first writes "]" to close the array before it, then opens its own. The first call
  // closes "heirs", the second closes "excluded", and the final "]}" closes "undetermined". The
  // calls must stay in this order.
  auto reasons = [&](const char* key, const auto& list) {
    out += std::string("], \"") + key + "\": [";
    for (std::size_t i = 0; i < list.size(); ++i) {
      out += i ? ", " : "";
      out += "{\"absid\": " + std::to_string(list[i].absid) + ", \"reason\": ";
      str(out, list[i].reason);
      out += "}";
    }
  };
  reasons("excluded", r.excluded);
  reasons("undetermined", r.undetermined);
  out += "]}\n";
  return out;
}

// Reports a failure to run: the message goes to standard error and the result is 2.
int cannot(const std::string& message) {
  std::cerr << message << '\n';
  return 2;
}

}  // namespace

int heirs_main(int argc, char** argv) {
  std::string file;
  std::optional<Absid> chosen;
  bool as_json_flag = false;
  // argv[0] is the program and argv[1] the subcommand, so this command's own arguments start at 2.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") {
      as_json_flag = true;
    } else if (a == "--decedent" && i + 1 < argc) {
      const std::string v = argv[++i];
      Absid n = 0;
      // The whole value must be digits that from_chars reads to its end, so "" or "12x" returns
      // -1.
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || end != v.data() + v.size()) return -1;
      chosen = n;
    } else if (a.starts_with("--") || !file.empty()) {
      return -1;
    } else {
      file = a;
    }
  }
  if (file.empty()) return -1;

  LoadedDocument d;
  try {
    d = read_document(file);
  } catch (const DocumentError& e) {
    return cannot(file + ": " + e.what() + "（" + e.detail() + "）");
  }
  const family::Family fam = family::Family::of(d.vemmolist);
  Absid decedent = 0;
  // An ABSID given on the command line skips the search for 被相続人, but the box must exist.
  if (chosen) {
    if (!fam.find(*chosen)) return cannot("ABSID " + std::to_string(*chosen) + " のボックスがありません");
    decedent = *chosen;
  } else {
    // Without --decedent, exactly one box must be a 被相続人. Zero or several give exit code 2; with
    // several, the message lists their ABSIDs.
    const auto all = fam.decedents();
    if (all.empty()) return cannot("被相続人のボックスがありません（続柄に「被相続人」と書きます）");
    if (all.size() > 1) {
      std::string ids;
      for (const auto* p : all) ids += (ids.empty() ? "" : ", ") + std::to_string(p->absid);
      return cannot("被相続人が複数あります（" + ids + "）。--decedent で一人を選んでください");
    }
    decedent = all[0]->absid;
  }

  const family::Heirs r = family::heirs_of(fam, decedent);
  if (as_json_flag) {
    std::cout << as_json(fam, r);
  } else {
    for (const auto& h : r.heirs)
      std::cout << h.absid << '\t' << share_text(h) << '\t' << h.basis << '\t'
                << label(fam, h.absid) << '\n';
  }
  // Undetermined persons go to standard error in both modes, so JSON on standard output stays a
  // single document.
  for (const auto& u : r.undetermined)
    std::cerr << "未確定\t" << u.absid << '\t' << label(fam, u.absid) << '\t' << u.reason << '\n';
  return r.determined() ? 0 : 1;
}

}  // namespace vemmo
