// File system calls through the seam, and the save that never destroys the previous file.
#include "files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

namespace vemmo {

// The message is the call and the path, as "rename /a/b", with errno's text added by
// std::system_error.
FileError::FileError(int err, const std::string& call, const std::string& path)
    : std::system_error(err, std::generic_category(), call + " " + path), path_(path) {}

// ---- The real calls

int FileSystem::open(const std::string& path, int flags, mode_t mode, int& fd) {
  // EINTR is retried. O_CLOEXEC is always added, so no descriptor survives into a program started
  // with exec.
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int FileSystem::write(int fd, const char* data, std::size_t n, std::size_t& written) {
  ssize_t r;
  do {
    r = ::write(fd, data, n);
  } while (r < 0 && errno == EINTR);
  // On failure no byte counts as written, so a caller's progress never moves on an error.
  written = r < 0 ? 0 : static_cast<std::size_t>(r);
  return r < 0 ? errno : 0;
}

int FileSystem::read(int fd, char* buf, std::size_t n, std::size_t& got) {
  ssize_t r;
  do {
    r = ::read(fd, buf, n);
  } while (r < 0 && errno == EINTR);
  got = r < 0 ? 0 : static_cast<std::size_t>(r);
  return r < 0 ? errno : 0;
}

int FileSystem::pread(int fd, char* buf, std::size_t n, off_t offset, std::size_t& got) {
  ssize_t r;
  do {
    r = ::pread(fd, buf, n, offset);
  } while (r < 0 && errno == EINTR);
  got = r < 0 ? 0 : static_cast<std::size_t>(r);
  return r < 0 ? errno : 0;
}

int FileSystem::fsync(int fd) {
  return ::fsync(fd) < 0 ? errno : 0;
}
int FileSystem::fchmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode) < 0 ? errno : 0;
}
// The descriptor is gone whatever close reports, so EINTR is not retried.
int FileSystem::close(int fd) {
  return ::close(fd) < 0 ? errno : 0;
}

int FileSystem::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) < 0 ? errno : 0;
}

int FileSystem::unlink(const std::string& path) {
  return ::unlink(path.c_str()) < 0 ? errno : 0;
}

int FileSystem::mkdir(const std::string& path, mode_t mode) {
  return ::mkdir(path.c_str(), mode) < 0 ? errno : 0;
}

int FileSystem::mkdtemp(std::string& templ) {
  // templ.data() is handed to mkdtemp, which rewrites the trailing XXXXXX in place, so templ holds
  // the made folder's path on success.
  return ::mkdtemp(templ.data()) == nullptr ? errno : 0;
}

int FileSystem::rmdir(const std::string& path) {
  return ::rmdir(path.c_str()) < 0 ? errno : 0;
}

int FileSystem::stat(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) < 0 ? errno : 0;
}

int FileSystem::lstat(const std::string& path, struct stat& st) {
  return ::lstat(path.c_str(), &st) < 0 ? errno : 0;
}

int FileSystem::access(const std::string& path, int mode) {
  return ::access(path.c_str(), mode) < 0 ? errno : 0;
}

int FileSystem::list_dir(const std::string& path, std::vector<std::string>& names) {
  DIR* d = ::opendir(path.c_str());
  if (d == nullptr) return errno;
  names.clear();
  // readdir returns null both at the end and on an error, so errno is cleared first and read
  // afterwards: 0 means the list is complete.
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  int err = errno;
  ::closedir(d);
  return err;
}

namespace {

FileSystem& real_file_system() {
  static FileSystem fs;
  return fs;
}

// nullptr means the real calls; ScopedFileSystem sets and restores it, so nested guards unwind in
// order.
FileSystem* current = nullptr;

void check(int err, const char* call, const std::string& path) {
  if (err != 0) throw FileError(err, call, path);
}

// Closes a descriptor on every path out of a scope unless it was closed on purpose.
class Descriptor {
 public:
  Descriptor(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) fs_.close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // fd_ is cleared before closing, so the destructor never closes the descriptor a second time,
  // even when close reports an error.
  int close() {
    int fd = fd_;
    fd_ = -1;
    return fs_.close(fd);
  }

 private:
  FileSystem& fs_;
  int fd_;
};

void write_all(FileSystem& fs, int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    std::size_t n = 0;
    check(fs.write(fd, data.data(), data.size(), n), "write", path);
    // A write that moves no bytes and reports no error would loop forever, so it is taken as EIO.
    if (n == 0) throw FileError(EIO, "write", path);
    data.remove_prefix(n);
  }
}

// A symbolic link is followed, so the file it names is replaced and the link stays.
std::string resolve_target(FileSystem& fs, const std::string& path) {
  struct stat st {};
  // Anything but a link, or a name lstat cannot see, is returned as given. A link that realpath
  // cannot resolve also comes back unchanged, so the link itself is what gets replaced.
  if (fs.lstat(path, st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return path;
  return buf;
}

// A short name in the target's folder: the target's own name may already fill the name limit.
std::string temp_name(const std::string& target, const std::string& ext = ".tmp") {
  // The generator is seeded once per process and ten of the 36 characters make the name.
  // "/home/u/a.vemmo" gives "/home/u/.vemmo-" plus ten characters plus ".tmp"; "a.vemmo" gives a
  // name in the current folder, and "/a" gives one under "/".
  static std::mt19937_64 rng{std::random_device{}()};
  static const char* alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string dir = path_dirname(target);
  std::string name = ".vemmo-";
  for (int i = 0; i < 10; ++i) name += alphabet[rng() % 36];
  name += ext;
  return dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name);
}

// Flushes the folder, so that a rename in it reaches the disk; the new content is already safe,
// so a folder that cannot be flushed is no failure.
void sync_dir(FileSystem& fs, const std::string& dir) {
  int dfd = -1;
  // An empty folder part stands for the current folder.
  if (fs.open(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY, 0, dfd) == 0) {
    fs.fsync(dfd);
    fs.close(dfd);
  }
}

// The permissions a new file gets from the process's umask.
mode_t new_file_mode() {
  // The umask can only be read by setting it, so it is set to 0 and put back at once; with a mask
  // of 022 the result is 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void write_in_place(FileSystem& fs, const std::string& path, std::string_view data) {
  int fd = -1;
  // The existing file is truncated and written without O_CREAT. O_NONBLOCK keeps the open of a
  // pipe that has no reader from waiting, since POSIX then fails that open.
  check(fs.open(path, O_WRONLY | O_TRUNC | O_NONBLOCK, 0, fd), "open", path);
  Descriptor d(fs, fd);
  write_all(fs, fd, data, path);
  check(d.close(), "close", path);
}

}  // namespace

FileSystem& file_system() {
  return current != nullptr ? *current : real_file_system();
}

ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(current) {
  current = &fs;
}
ScopedFileSystem::~ScopedFileSystem() {
  current = previous_;
}

std::string read_file(const std::string& path, std::size_t max_bytes) {
  FileSystem& fs = file_system();
  struct stat st {};
  // stat follows links, so a link to a regular file is read.
  check(fs.stat(path, st), "stat", path);
  // A pipe or a device could block the editor or never end.
  if (!S_ISREG(st.st_mode)) throw FileError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "read", path);
  if (static_cast<std::size_t>(st.st_size) > max_bytes) throw FileError(EFBIG, "read", path);
  int fd = -1;
  check(fs.open(path, O_RDONLY, 0, fd), "open", path);
  Descriptor d(fs, fd);
  std::string out;
  // The size from stat only reserves room. The loop still counts what it reads, so a file that
  // grows after the stat ends in EFBIG rather than being read past the limit.
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    std::size_t got = 0;
    check(fs.read(fd, buf, sizeof buf, got), "read", path);
    if (got == 0) break;
    if (out.size() + got > max_bytes) throw FileError(EFBIG, "read", path);
    out.append(buf, got);
  }
  check(d.close(), "close", path);
  return out;
}

FileEnds read_file_ends(const std::string& path, std::size_t n) {
  FileSystem& fs = file_system();
  struct stat st {};
  // Unlike read_file, lstat and O_NOFOLLOW make a link fail rather than be read; O_NONBLOCK keeps
  // the open itself from waiting on a pipe.
  check(fs.lstat(path, st), "stat", path);
  if (!S_ISREG(st.st_mode)) throw FileError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "read", path);
  int fd = -1;
  check(fs.open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, fd), "open", path);
  Descriptor d(fs, fd);
  FileEnds ends;
  ends.size = st.st_size;
  // read_at reads until it has `want` bytes or meets the end, so a file that shrank since lstat
  // yields shorter strings rather than an error.
  auto read_at = [&](off_t offset, std::size_t want) {
    std::string out(want, '\0');
    std::size_t have = 0;
    while (have < want) {
      std::size_t got = 0;
      check(fs.pread(fd, out.data() + have, want - have, offset + static_cast<off_t>(have), got),
            "read", path);
      if (got == 0) break;
      have += got;
    }
    out.resize(have);
    return out;
  };
  // Head and tail overlap when the file is shorter than 2n. For size 100 and n 64, head holds
  // bytes 0 to 63 and tail bytes 36 to 99; for size 10 both hold the whole file.
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  ends.head = read_at(0, std::min(n, size));
  const std::size_t tail = std::min(n, size);
  ends.tail = read_at(static_cast<off_t>(size - tail), tail);
  check(d.close(), "close", path);
  return ends;
}

void replace_file(const std::string& path, std::string_view data, Replace how) {
  FileSystem& fs = file_system();
  // An empty path is refused before any resolving, as if the name did not exist.
  if (path.empty()) throw FileError(ENOENT, "open", path);
  const bool follow = how == Replace::kFollowLinks;
  const std::string target = follow ? resolve_target(fs, path) : path;
  struct stat st {};
  // When following, target is already the link's destination and stat sees that file. Otherwise
  // lstat sees a link itself, which then counts as neither folder nor regular file.
  const bool exists = (follow ? fs.stat(target, st) : fs.lstat(target, st)) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw FileError(EISDIR, "open", target);
  // Without following, a link or a special file at the name is replaced like any other file.
  const bool regular = exists && S_ISREG(st.st_mode);
  if (exists && !regular && follow) return write_in_place(fs, target, data);
  // Renaming needs write permission only on the folder, so a read-only file is checked here and
  // refused, as writing it in place would be refused; kPrivate skips the check.
  if (regular && how != Replace::kPrivate) check(fs.access(target, W_OK), "open", target);

  std::string temp;
  int fd = -1;
  const mode_t mode = how == Replace::kPrivate ? 0600 : 0666;
  // A clash with an existing name draws a new name, up to 17 tries; any other error ends the loop
  // at once.
  for (int attempt = 0;; ++attempt) {
    temp = temp_name(target);
    int err = fs.open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode, fd);
    if (err == 0) break;
    if (err != EEXIST || attempt == 16) throw FileError(err, "open", temp);
  }
  try {
    Descriptor d(fs, fd);
    // The mode given to open is narrowed by the umask, so permissions are set with fchmod.
    // kPrivate forces 0600, a replaced regular file passes on its bits including setuid, setgid
    // and sticky, and a new file keeps 0666 minus the umask.
    if (how == Replace::kPrivate) {
      check(fs.fchmod(fd, 0600), "fchmod", temp);
    } else if (regular) {
      check(fs.fchmod(fd, st.st_mode & 07777), "fchmod", temp);
    }
    write_all(fs, fd, data, temp);
    // fsync comes before the rename, so the name never points at content not yet on disk.
    check(fs.fsync(fd), "fsync", temp);
    check(d.close(), "close", temp);
    check(fs.rename(temp, target), "rename", target);
  } catch (...) {
    fs.unlink(temp);
    throw;
  }
  // The folder is flushed only after the rename succeeded; a failure there is ignored inside
  // sync_dir.
  sync_dir(fs, path_dirname(target));
}

bool path_exists(const std::string& path) {
  struct stat st {};
  return file_system().stat(path, st) == 0;
}

bool is_dir(const std::string& path) {
  struct stat st {};
  return file_system().stat(path, st) == 0 && S_ISDIR(st.st_mode);
}

bool dir_writable(const std::string& path) {
  return is_dir(path) && file_system().access(path, W_OK | X_OK) == 0;
}

std::string user_base_dir(const char* var, const std::string& under_home) {
  const char* value = std::getenv(var);
  // A relative value is invalid by the base-directory rules and is ignored.
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    // With no usable HOME, the password entry of the real user gives the home folder.
    if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
  }
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/" + under_home;
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  check(file_system().list_dir(path, names), "opendir", path);
  return names;
}

void make_dir(const std::string& path, mode_t mode) {
  int err = file_system().mkdir(path, mode);
  // An existing folder counts as made; EEXIST caused by a file of that name still throws.
  if (err == EEXIST && is_dir(path)) return;
  check(err, "mkdir", path);
}

void make_dirs(const std::string& path, mode_t mode) {
  // Parents come first and are made with 0777; only the last component gets `mode`, so "a/b/c"
  // makes "a", then "a/b", then "a/b/c". The recursion stops at an existing folder, or when
  // path_dirname gives "" or the same path.
  if (path.empty() || is_dir(path)) return;
  std::string parent = path_dirname(path);
  if (!parent.empty() && parent != path) make_dirs(parent, 0777);
  make_dir(path, mode);
}

void remove_file(const std::string& path) {
  check(file_system().unlink(path), "unlink", path);
}

void write_new_file(const std::string& path, std::string_view data) {
  FileSystem& fs = file_system();
  int fd = -1;
  // O_EXCL fails on any existing name, a link included, so nothing is overwritten. The file has
  // mode 0600, narrowed by the umask, before any byte is in it.
  check(fs.open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd), "open", path);
  try {
    Descriptor d(fs, fd);
    write_all(fs, fd, data, path);
    check(d.close(), "close", path);
  } catch (...) {
    fs.unlink(path);
    throw;
  }
}

std::string system_temp_dir() {
  const char* t = std::getenv("TMPDIR");
  return t != nullptr && t[0] == '/' ? t : "/tmp";
}

PrivateDir::PrivateDir(const std::string& base) {
  // mkdtemp makes the folder with 0700 from a template such as "/tmp/vemmo-XXXXXX".
  std::string templ = (base.empty() ? system_temp_dir() : base) + "/vemmo-XXXXXX";
  check(file_system().mkdtemp(templ), "mkdtemp", templ);
  path_ = templ;
}

PrivateDir::~PrivateDir() {
  // Only names directly inside are unlinked and their failures are ignored; rmdir fails quietly if
  // anything remains.
  FileSystem& fs = file_system();
  std::vector<std::string> names;
  if (fs.list_dir(path_, names) == 0)
    for (const auto& n : names) fs.unlink(file(n));
  fs.rmdir(path_);
}

PendingOutput::PendingOutput(const std::string& target, const std::string& ext) : target_(target) {
  FileSystem& fs = file_system();
  if (target.empty()) throw FileError(ENOENT, "open", target);
  // Made here, so that no one can put a link under the name before the program writes it.
  for (int attempt = 0;; ++attempt) {
    path_ = temp_name(target, ext);
    int fd = -1;
    // The file is only made and closed here; the external program writes it by its path.
    int err = fs.open(path_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd);
    if (err == 0) {
      fs.close(fd);
      return;
    }
    if (err != EEXIST || attempt == 16) throw FileError(err, "open", path_);
  }
}

PendingOutput::~PendingOutput() {
  // After commit the temporary name no longer exists, so nothing is removed.
  if (!committed_) file_system().unlink(path_);
}

void PendingOutput::commit() {
  FileSystem& fs = file_system();
  struct stat st {};
  // A missing target gives the file the mode a fresh file would get, and an existing regular file
  // passes on its own mode. A link gives the default mode and is itself replaced by the rename.
  mode_t mode = new_file_mode();
  if (fs.lstat(target_, st) == 0) {
    if (S_ISDIR(st.st_mode)) throw FileError(EISDIR, "open", target_);
    if (S_ISREG(st.st_mode)) {
      check(fs.access(target_, W_OK), "open", target_);
      mode = st.st_mode & 07777;
    } else if (!S_ISLNK(st.st_mode)) {
      // A device or a pipe: renaming over it would replace it.
      throw FileError(EINVAL, "open", target_);
    }
  }
  int fd = -1;
  // The pending file is opened with O_NOFOLLOW, so a link placed under its name fails here instead
  // of having its destination changed by fchmod.
  check(fs.open(path_, O_RDONLY | O_NOFOLLOW, 0, fd), "open", path_);
  Descriptor d(fs, fd);
  check(fs.fchmod(fd, mode), "fchmod", path_);
  check(fs.fsync(fd), "fsync", path_);
  check(d.close(), "close", path_);
  check(fs.rename(path_, target_), "rename", target_);
  // committed_ is set only after the rename, so a failure at any earlier step still lets the
  // destructor remove the pending file; a failed folder flush after it is no error.
  committed_ = true;
  sync_dir(fs, path_dirname(target_));
}

std::string path_dirname(const std::string& path) {
  // Trailing slashes are dropped first: "a/b/" gives "a", "/a" gives "/", "a" gives "", and "/"
  // gives "/".
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string path_basename(const std::string& path) {
  // "a/b/" gives "b", "a" gives "a", and "/" gives "".
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string with_extension(const std::string& name, const std::string& ext) {
  std::string base = path_basename(name);
  std::size_t first = base.find_first_not_of('.');
  std::size_t dot = base.rfind('.');
  // Only a dot after the first non-dot character starts an extension. With ".txt", ".bashrc" gives
  // ".bashrc.txt", "a.tar.gz" gives "a.tar.txt", and "dir/x" gives "x.txt".
  if (first != std::string::npos && dot != std::string::npos && dot > first) base.erase(dot);
  return base + ext;
}

}  // namespace vemmo
