// Backup files: time-stamped documents in a folder beside the program, at most ten kept.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vemmo {

inline constexpr std::size_t bkfmax = 10;
inline constexpr const char* bkfname = "_vemmo_unsaved_";
inline constexpr const char* bkfdirname = "vemmo_unsaved";
// Backups hold personal data: a folder made for them is the owner's alone, and so is each file.
inline constexpr unsigned kBackupFolderMode = 0700;

// The pattern a backup file name matches (without its folder).
std::string get_bkfptrn();
bool is_backup_name(std::string_view name);
// The local time as a backup name stamp: "%Y.%m.%d_%H-%M-%S".
std::string backup_stamp(std::time_t t);

// The folder that holds the running program's executable.
std::string program_dir();
// Whether the program in this folder was installed: the folder is a bin/ beside a share/ that
// holds the program's desktop entry. Such a program keeps its backups in the per-user folder.
bool installed_program(const std::string& program_folder);
// The per-user fallback folder: $XDG_DATA_HOME (else ~/.local/share), then vemmo_svg/vemmo_unsaved.
std::string user_backup_dir();

class Backups {
 public:
  explicit Backups(std::string program_folder) : program_folder(std::move(program_folder)) {}

  // Sets bkfdir: program_folder/vemmo_unsaved when it is a folder (made when missing), the
  // program's folder itself when that name is taken by something else. When the chosen folder
  // cannot be made or written, and always for an installed program, the per-user folder is
  // used instead. False, with bkfdir empty, when no folder can be had at all.
  bool set_bkfdir();
  // The backup names in the folder, oldest first; deletes the oldest beyond ten, sets bkf_over.
  std::vector<std::string> get_bkflist();
  // The full path of a new backup for the current time; "" when there is no folder.
  std::string get_bkfname();

  enum class Result {
    kNothing,     // nothing drawn: no backup is made
    kWritten,     // written, the oldest beyond ten deleted
    kNotWritten,  // the writer failed (it has told the user)
    kNoFolder,    // no backup folder could be made or written
  };
  // Lists (and trims) the backups, writes one through saveto, and deletes the oldest when ten
  // were there before.
  Result backup_save(bool has_items, const std::function<bool(const std::string&)>& saveto);

  std::string program_folder;
  std::string bkfdir;     // the folder in use, "" until determined
  bool bkf_over = false;  // the latest listing found bkfmax or more backups
  std::function<std::time_t()> clock = [] { return std::time(nullptr); };
  std::function<std::string()> user_folder = user_backup_dir;
};

}  // namespace vemmo
