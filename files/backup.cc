// Backup file names, the backup folder with its per-user fallback, listing and rotation.
#include "files/backup.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <regex>

#include "files/file_io.h"

namespace vemmo {

// The pattern is anchored at both ends. It asks for four digits, then two groups of a dot and two
// digits, an underscore, three two-digit groups joined by dashes, and last bkfname. That is
// backup_stamp's layout followed by the fixed name.
std::string get_bkfptrn() {
  return std::string("^[0-9]{4}(\\.[0-9]{2}){2}_") + "([0-9]{2}-){2}[0-9]{2}" + bkfname + "$";
}

bool is_backup_name(std::string_view name) {
  // The expression is built on the first call and reused. With ^ and $ in the pattern,
  // regex_search accepts only a whole name, never a name that merely holds a stamp.
  static const std::regex re(get_bkfptrn(), std::regex::extended);
  return std::regex_search(name.begin(), name.end(), re);
}

std::string backup_stamp(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  // strftime reports how many bytes it wrote, and the string is built from exactly those bytes.
  std::size_t n = std::strftime(buf, sizeof buf, "%Y.%m.%d_%H-%M-%S", &tm);
  return std::string(buf, n);
}

std::string program_dir() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so its returned length builds the string. A failure or an
  // empty result gives ".", the current folder.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string dir = path_dirname(std::string(buf, static_cast<std::size_t>(n)));
  return dir.empty() ? "." : dir;
}

std::string user_backup_dir() {
  std::string base = user_base_dir("XDG_DATA_HOME", ".local/share");
  // An empty base means no per-user folder can be named, and set_bkfdir then has no fallback.
  if (base.empty()) return "";
  return base + "/vemmo_svg/" + bkfdirname;
}

bool installed_program(const std::string& program_folder) {
  return path_basename(program_folder) == "bin" &&
         path_exists(program_folder + "/../share/applications/vemmo_svg.desktop");
}

// The choice runs in order: installed program (nothing beside it), existing folder, a name taken
// by a non-folder, a folder made now. Whatever is chosen must also be writable, or the per-user
// folder is tried.
bool Backups::set_bkfdir() {
  const std::string own = program_folder + "/" + bkfdirname;
  std::string chosen;
  if (installed_program(program_folder)) {
    // Even where it could (run by root), an installed program writes nothing beside itself.
  } else if (is_dir(own)) {
    chosen = own;
  } else if (path_exists(own)) {
    // A non-folder already holds the folder's name, so backups go straight into the program's
    // folder.
    chosen = program_folder;
  } else {
    try {
      make_dir(own, kBackupFolderMode);
      chosen = own;
    } catch (const FileError&) {
    }
  }
  if (!chosen.empty() && dir_writable(chosen)) {
    bkfdir = chosen;
    return true;
  }
  // An empty user_folder function counts the same as no per-user folder.
  std::string user = user_folder ? user_folder() : "";
  if (!user.empty()) {
    try {
      make_dirs(user, kBackupFolderMode);
      if (dir_writable(user)) {
        bkfdir = user;
        return true;
      }
    } catch (const FileError&) {
    }
  }
  bkfdir.clear();
  return false;
}

std::vector<std::string> Backups::get_bkflist() {
  bkf_over = false;
  if (!set_bkfdir()) return {};
  std::vector<std::string> names;
  try {
    for (auto& n : list_dir(bkfdir))
      if (is_backup_name(n)) names.push_back(std::move(n));
  } catch (const FileError&) {
    return {};
  }
  std::sort(names.begin(), names.end());
  // Sorting works oldest first because the stamp's zero-padded fields run from year down to
  // second. With 12 names, surplus is 2: the first two are removed and ten are returned. With
  // exactly ten, nothing is removed here, but bkf_over tells backup_save to remove one after
  // writing.
  if (names.size() >= bkfmax) {
    bkf_over = true;
    const std::size_t surplus = names.size() - bkfmax;
    for (std::size_t i = 0; i < surplus; ++i) {
      try {
        // A file that cannot be removed is still dropped from the returned list.
        remove_file(bkfdir + "/" + names[i]);
      } catch (const FileError&) {
      }
    }
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(surplus));
  }
  return names;
}

std::string Backups::get_bkfname() {
  // The folder is decided only when none has been chosen yet.
  if (bkfdir.empty() && !set_bkfdir()) return "";
  return bkfdir + "/" + backup_stamp(clock()) + bkfname;
}

Backups::Result Backups::backup_save(bool has_items,
                                     const std::function<bool(const std::string&)>& saveto) {
  if (!has_items) return Result::kNothing;
  std::vector<std::string> names = get_bkflist();
  if (bkfdir.empty()) return Result::kNoFolder;
  const std::string path = get_bkfname();
  if (!saveto(path)) return Result::kNotWritten;
  // A backup of the same second replaced its namesake and added no file: nothing is surplus.
  const bool replaced = std::find(names.begin(), names.end(), path_basename(path)) != names.end();
  // Ten files before, plus the one just written, minus the oldest, leaves ten.
  if (bkf_over && !replaced && !names.empty()) {
    try {
      remove_file(bkfdir + "/" + names.front());
    } catch (const FileError&) {
    }
  }
  return Result::kWritten;
}

}  // namespace vemmo
