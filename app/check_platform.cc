// Start-up environment check: runtime version, built-in components, external tools on the PATH.
#include "app/check_platform.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <tk.h>
#include <unistd.h>

#include <cstdlib>

#include "export/plumvex.h"
#include "text/kiwaro.h"

namespace vemmo {

// Fills the probe from the running system: the kernel name from uname, the PATH variable, and the
// Tk version the program was compiled against.
PlatformProbe probe_platform() {
  PlatformProbe p;
  struct utsname u {};
  // When uname fails, os stays empty, so start_check searches for none of the Linux-only tools.
  p.os = uname(&u) == 0 ? u.sysname : "";
  const char* path = std::getenv("PATH");
  // With PATH unset, the empty string reaches which as a single empty element, which is searched
  // as ".".
  p.path = path ? path : "";
  // The Tk headers we were built against are the Tk we run on.
  p.version = {TK_MAJOR_VERSION, TK_MINOR_VERSION, TK_RELEASE_SERIAL};
  return p;
}

// stat follows symbolic links, so a link to an executable regular file counts. A directory with
// execute permission fails S_ISREG. access tests the permission of the real user.
bool is_executable_file(const std::string& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0;
}

// Elements are tried left to right and the first match wins, so an earlier folder shadows a later
// one. Example: path "/usr/bin::/bin" and name "lpr" tries "/usr/bin/lpr", then "./lpr", then
// "/bin/lpr".
std::string which(const std::string& name, const std::string& path) {
  size_t start = 0;
  for (;;) {
    size_t end = path.find(':', start);
    std::string dir =
        path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty element, including a wholly empty path, is searched as the working folder ".".
    std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (is_executable_file(file)) return file;
    // The loop ends only after the element with no colon after it has been tested.
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

namespace {

// Small self-checks of the built-in components: they must give known answers.
bool kiwaro_works() {
  // Both conversions must return exactly the expected strings. An exception from either counts as
  // a failed check instead of reaching start_check.
  try {
    return kiwaro::z2h("ＡＢＣ１２３ア", kiwaro::ALL) == "ABC123ｱ" &&
           kiwaro::h2z("ｶﾞ12", kiwaro::ALL) == "ガ１２";
  } catch (...) {
    return false;
  }
}

bool plumvex_works() {
  return plumvex::self_check();
}

}  // namespace

// Fills a Chkres from the probe and writes a Japanese line to out for each missing requirement.
// run becomes true only when the Tk version, plumvex and kiwaro all pass.
Chkres start_check(const PlatformProbe& probe, std::ostream& out) {
  Chkres r;
  r.os = probe.os;
  r.vertpl = {std::to_string(probe.version[0]), std::to_string(probe.version[1]),
              std::to_string(probe.version[2])};
  // Examples: 8.5 gives false, 8.6.0 gives true, and 9.0 gives true whatever its minor number.
  bool new_enough = probe.version[0] > 8 || (probe.version[0] == 8 && probe.version[1] >= 6);
  if (!new_enough) {
    r.ver3 = false;
    out << "×--- Tcl/Tk 8.6 以上が必要です。---\n";
    // After this early return, every Tri except ver3 stays unset, so isinstalled shows "ー" for
    // them.
    return r;
  }
  r.ver3 = true;
  // The PATH search is part of every build of ours.
  r.ver3_3 = true;
  r.inkscape = find_executable("inkscape", probe.path);
  // On any other os, xte, poster and lpr stay unset rather than false.
  if (r.os == "Linux") {
    r.xte = find_executable("xte", probe.path);
    r.poster = find_executable("poster", probe.path);
    r.lpr = find_executable("lpr", probe.path);
  }
  r.plumvex = plumvex_works();
  r.kiwaro = kiwaro_works();
  // plumvex and kiwaro have just been set, so dereferencing them is defined here.
  if (!*r.plumvex)
    out << "×--- plumvexパッケージをインストールしてください。---\n"
        << "    vemmo_svg を作り直してください（make run）。\n";
  if (!*r.kiwaro)
    out << "×--- kiwaroモジュールをインストールしてください。---\n"
        << "    vemmo_svg を作り直してください（make run）。\n";
  if (*r.ver3 && *r.plumvex && *r.kiwaro) {
    r.run = true;
  } else {
    r.run = false;
    out << "×：実行環境が整っていません。\n";
  }
  return r;
}

// An unset value (never tested) gives the dash, which is distinct from a tested "not installed".
std::string isinstalled(const Tri& value) {
  if (!value) return "ー";
  return *value ? "インストール済み" : "未インストール";
}

}  // namespace vemmo
