// File system calls of document, backup and settings files, behind one seam that tests can fail.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vemmo {

// A failed file system call: the call, the path and the operating system's errno.
class FileError : public std::system_error {
 public:
  FileError(int err, const std::string& call, const std::string& path);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The raw calls, shaped as POSIX has them; each returns 0 or an errno value. Tests derive from
// it to make one step fail (a full disk, a failed rename, a folder that cannot be made).
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int open(const std::string& path, int flags, mode_t mode, int& fd);
  virtual int write(int fd, const char* data, std::size_t n, std::size_t& written);
  virtual int read(int fd, char* buf, std::size_t n, std::size_t& got);
  virtual int pread(int fd, char* buf, std::size_t n, off_t offset, std::size_t& got);
  virtual int fsync(int fd);
  virtual int fchmod(int fd, mode_t mode);
  virtual int close(int fd);
  virtual int rename(const std::string& from, const std::string& to);
  virtual int unlink(const std::string& path);
  virtual int mkdir(const std::string& path, mode_t mode);
  // mkdtemp(3): the template's trailing XXXXXX are replaced by the name of the folder made.
  virtual int mkdtemp(std::string& templ);
  virtual int rmdir(const std::string& path);
  virtual int stat(const std::string& path, struct stat& st);
  virtual int lstat(const std::string& path, struct stat& st);
  virtual int access(const std::string& path, int mode);
  virtual int list_dir(const std::string& path, std::vector<std::string>& names);
};

// The seam in use: the real calls unless a test installed its own.
FileSystem& file_system();

// Puts a file system in place for the guard's lifetime.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& fs);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// Files larger than this are not documents and are not read into memory.
inline constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;

// The whole content of a regular file of at most `max_bytes`; a larger one is not read (EFBIG).
// Throws FileError.
std::string read_file(const std::string& path, std::size_t max_bytes = kMaxReadBytes);

// The first and the last bytes of a regular file (never read through a link), for a look at
// its header and trailer without reading all of it.
struct FileEnds {
  std::string head;  // at most n bytes from the start
  std::string tail;  // at most n bytes up to the end
  off_t size = 0;
};
// Throws FileError.
FileEnds read_file_ends(const std::string& path, std::size_t n);

// How replace_file treats what it finds under the name.
enum class Replace {
  kFollowLinks,  // a document: a link is followed and the file it names replaced
  kNoFollow,     // the settings file: a link is itself replaced, never written through
  kPrivate,      // a backup: as kNoFollow, and the new file is readable by its owner only
};

// Replaces the file's content so that a failure at any step leaves the previous content whole:
// the data goes to a new file (made anew, never through a link) in the same folder, is flushed
// to disk, and is renamed over the old file, which keeps its permissions (kPrivate: 0600).
// Following links, a target that exists but is no regular file (a device such as /dev/full) is
// written in place, since renaming over it would replace the device. An existing file that may
// not be written is refused as writing in place would refuse it. Throws FileError.
void replace_file(const std::string& path, std::string_view data,
                  Replace how = Replace::kFollowLinks);

bool path_exists(const std::string& path);
bool is_dir(const std::string& path);
// Whether new files can be made in the folder.
bool dir_writable(const std::string& path);
// A per-user base folder by the desktop's base-directory rules: the environment variable `var`
// when it holds an absolute path, else the home folder joined with `under_home` (".config",
// ".local/share"); "" when there is no home folder.
std::string user_base_dir(const char* var, const std::string& under_home);
// Names in a folder, without "." and "..". Throws FileError.
std::vector<std::string> list_dir(const std::string& path);
// Makes one folder; an existing folder is no error (and keeps its mode). Throws FileError.
void make_dir(const std::string& path, mode_t mode = 0777);
// Makes a folder (with `mode`) and any missing parents. Throws FileError.
void make_dirs(const std::string& path, mode_t mode = 0777);
// Throws FileError.
void remove_file(const std::string& path);

// Writes a file that must not exist yet (never through a link), readable by its owner only; a
// failure leaves nothing behind. Throws FileError.
void write_new_file(const std::string& path, std::string_view data);

// The system's temporary folder: TMPDIR when it holds an absolute path, else /tmp.
std::string system_temp_dir();

// A folder only its owner can enter (mkdtemp, 0700) for the intermediate files of one command;
// it is removed with the files in it when the object ends, whatever happened meanwhile.
class PrivateDir {
 public:
  // Made in `base` (the system's temporary folder when empty). Throws FileError.
  explicit PrivateDir(const std::string& base = "");
  ~PrivateDir();
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A new empty file beside a target, under a name no one can foresee that ends in `ext`, for an
// external program to write the target's next content into (the programs choose their output
// format by the extension). Unless committed, it is removed when the object ends.
class PendingOutput {
 public:
  // Throws FileError when the file cannot be made (the target's folder cannot be written).
  PendingOutput(const std::string& target, const std::string& ext);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  const std::string& path() const { return path_; }
  // Puts the written file in the target's place: it takes the permissions of the file it
  // replaces (of a new file when there is none), reaches the disk, and is renamed to exactly
  // the target's name. A link at that name is replaced, never written through; a folder or
  // another special file there, or a file that may not be written, is refused. Throws FileError.
  void commit();

 private:
  std::string target_;
  std::string path_;
  bool committed_ = false;
};

// Path parts, as the file dialogs need them.
std::string path_dirname(const std::string& path);   // "" when the path has no folder part
std::string path_basename(const std::string& path);  // the last component
// The last component with its last extension (if any) replaced by ext; leading dots of a name
// do not start an extension.
std::string with_extension(const std::string& name, const std::string& ext);

}  // namespace vemmo
