// The start-up environment check and its result record.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>

namespace vemmo {

// Tri-state keys: true, false, or unset (never tested).
using Tri = std::optional<bool>;

struct Chkres {
  Tri ver3;
  Tri ver3_3;
  std::array<std::string, 3> vertpl;  // the Tk version as major, minor, patch
  std::string os;
  Tri plumvex;
  Tri kiwaro;
  Tri inkscape;
  Tri xte;
  Tri poster;
  Tri lpr;
  Tri run;
};

// What the check looks at; tests give their own values.
struct PlatformProbe {
  std::string os;                // "Linux", "Windows", "Darwin" or another
  std::string path;              // the PATH to search
  std::array<int, 3> version{};  // Tk's major, minor, patch level
};

PlatformProbe probe_platform();

// A regular file that we may execute.
bool is_executable_file(const std::string& file);
// The first executable file of this name in the folders of a PATH value, or "". Empty
// elements are skipped: the working folder is never searched.
std::string which(const std::string& name, const std::string& path);
inline bool find_executable(const std::string& name, const std::string& path) {
  return !which(name, path).empty();
}

// Runs the check and writes its console lines to out.
Chkres start_check(const PlatformProbe& probe, std::ostream& out);

// "インストール済み", "ー" or "未インストール".
std::string isinstalled(const Tri& value);

}  // namespace vemmo
