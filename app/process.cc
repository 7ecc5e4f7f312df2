// Runs an external program on pipes: used to type the input-method key through xte.
#include "app/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "app/check_platform.h"

extern char** environ;

namespace vemmo {
namespace detail {

std::string find_on_path(const std::string& program) {
  if (program.empty()) return "";
  if (program.find('/') != std::string::npos) return is_executable_file(program) ? program : "";
  const char* env = std::getenv("PATH");
  return which(program, env ? env : "/bin:/usr/bin");
}

}  // namespace detail

namespace {

// Closes its descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

bool make_pipe(Fd& read_end, Fd& write_end) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  read_end.fd = p[0];
  write_end.fd = p[1];
  return true;
}

// While it lives, SIGPIPE is held back from this thread, so a program that stops reading makes
// the write fail with EPIPE instead of ending the editor. A SIGPIPE raised meanwhile is taken
// off the pending set before the old mask returns.
class HoldSigpipe {
 public:
  HoldSigpipe() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_);
  }
  ~HoldSigpipe() {
    if (!was_pending_) {
      struct timespec zero {};
      while (sigtimedwait(&pipe_set_, nullptr, &zero) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  HoldSigpipe(const HoldSigpipe&) = delete;
  HoldSigpipe& operator=(const HoldSigpipe&) = delete;
  const sigset_t& old_mask() const { return old_; }

 private:
  sigset_t pipe_set_;
  sigset_t old_;
  bool was_pending_ = false;
};

pid_t spawn(const std::string& path, int in, int out, int err, const sigset_t& mask) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  // The child starts with the caller's own signal mask and default SIGPIPE and SIGXFSZ (the
  // editor ignores the latter).
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  bool ok = posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO) == 0 &&
            posix_spawnattr_setsigmask(&attr, &mask) == 0 &&
            posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
            posix_spawnattr_setpgroup(&attr, 0) == 0 &&
            posix_spawnattr_setflags(
                &attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP) == 0;
  pid_t pid = -1;
  if (ok) {
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    if (posix_spawnp(&pid, path.c_str(), &actions, &attr, argv, environ) != 0) pid = -1;
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, for poll; 0 once it has passed.
int left_ms(Clock::time_point deadline) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return ms <= 0 ? 0 : static_cast<int>(ms + 1);
}

// Writes the input and drains both outputs at once, so a program that answers while it reads
// can never block us. Returns false when the input could not be written completely or the
// deadline passed first (a stuck program, or one whose children keep its output open).
bool feed(Fd& in, Fd& out, Fd& err, const std::string& input, Clock::time_point deadline) {
  bool complete = true;
  size_t written = 0;
  if (input.empty()) in.reset();
  if (in.fd >= 0) fcntl(in.fd, F_SETFL, fcntl(in.fd, F_GETFL) | O_NONBLOCK);
  char buf[8192];
  while (in.fd >= 0 || out.fd >= 0 || err.fd >= 0) {
    pollfd fds[3];
    Fd* owners[3];
    nfds_t n = 0;
    for (Fd* f : {&in, &out, &err}) {
      if (f->fd < 0) continue;
      fds[n] = {f->fd, static_cast<short>(f == &in ? POLLOUT : POLLIN), 0};
      owners[n++] = f;
    }
    const int ready = poll(fds, n, left_ms(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (ready == 0 && Clock::now() >= deadline) return false;
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      Fd& f = *owners[i];
      if (&f == &in) {
        ssize_t w = write(f.fd, input.data() + written, input.size() - written);
        if (w < 0) {
          if (errno == EINTR || errno == EAGAIN) continue;
          complete = false;  // the program closed its input early
          f.reset();
          continue;
        }
        written += static_cast<size_t>(w);
        if (written == input.size()) f.reset();
      } else {
        ssize_t r = read(f.fd, buf, sizeof buf);
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r <= 0) f.reset();
      }
    }
  }
  return complete;
}

// Waits for the program until the deadline; then ends it and everything it started (its group,
// while the unreaped program still holds the group's number).
bool reap(pid_t pid, Clock::time_point deadline, int& status) {
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    if (Clock::now() >= deadline) break;
    struct timespec pause {
      0, 5'000'000
    };
    nanosleep(&pause, nullptr);
  }
  kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return false;
}

}  // namespace

bool run_with_input(const std::string& program, const std::string& input,
                    std::chrono::milliseconds limit) noexcept {
  try {
    std::string path = detail::find_on_path(program);
    if (path.empty()) return false;
    Fd in_r, in_w, out_r, out_w, err_r, err_w;
    if (!make_pipe(in_r, in_w) || !make_pipe(out_r, out_w) || !make_pipe(err_r, err_w))
      return false;
    HoldSigpipe hold;
    pid_t pid = spawn(path, in_r.fd, out_w.fd, err_w.fd, hold.old_mask());
    if (pid < 0) return false;
    // Only the child keeps these ends; the pipes close when it ends.
    in_r.reset();
    out_w.reset();
    err_w.reset();
    const Clock::time_point deadline = Clock::now() + limit;
    bool fed = feed(in_w, out_r, err_r, input, deadline);
    in_w.reset();
    out_r.reset();
    err_r.reset();
    int status = 0;
    // Output still held open after the limit: whoever holds it goes with the program.
    if (!fed) kill(-pid, SIGKILL);
    const bool ended = reap(pid, fed ? deadline : Clock::now(), status);
    return fed && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace vemmo
