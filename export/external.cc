// Running Inkscape, poster and the CUPS commands with argument vectors.
#include "export/external.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "app/process.h"

extern char** environ;

namespace vemmo {

namespace {

struct Spawned {
  pid_t pid = -1;
  int out = -1;  // the read end of the child's standard output and error
};

// The editor's environment with `extra` ("NAME=VALUE") set over it.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('=') + 1);
    bool replaced = false;
    for (const auto& x : extra) replaced = replaced || x.compare(0, name.size(), name) == 0;
    if (!replaced) env.push_back(var);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Starts the program with standard input from /dev/null and both outputs on one pipe (or on
// /dev/null when capture is false).
Spawned spawn(const std::vector<std::string>& argv, bool capture, bool new_session,
              const std::vector<std::string>& extra_env = {}) {
  Spawned s;
  if (argv.empty()) return s;
  std::string path = detail::find_on_path(argv[0]);
  if (path.empty()) return s;
  int p[2] = {-1, -1};
  if (capture && pipe2(p, O_CLOEXEC) != 0) return s;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, p[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, p[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // The child starts with every signal unblocked and at its default.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (new_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);
  std::vector<char*> args;
  std::vector<std::string> copy = argv;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<std::string> env_copy = environment(extra_env);
  std::vector<char*> env;
  for (auto& e : env_copy) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, args.data(),
                       extra_env.empty() ? environ : env.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) close(p[1]);
  if (rc != 0) {
    if (capture) close(p[0]);
    return s;
  }
  s.pid = pid;
  s.out = capture ? p[0] : -1;
  return s;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int run(const std::vector<std::string>& argv, std::string* keep,
        const std::function<void()>& waiting, const RunLimits& limits = {}) {
  // A program over its time (a print server that does not answer) is ended with its group.
  Spawned s = spawn(argv, true, limits.limit.count() > 0, limits.env);
  if (s.pid < 0) return 1;
  fcntl(s.out, F_SETFL, fcntl(s.out, F_GETFL) | O_NONBLOCK);
  char buf[8192];
  // Reads what is there, a bounded amount at a time: a program that writes without pause
  // still has its time limit watched and the window redrawn.
  auto drain = [&] {
    for (int chunks = 0; chunks < 64; ++chunks) {
      ssize_t r = read(s.out, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return r == 0;  // true at the end of the output
      if (keep) {
        const size_t got = static_cast<size_t>(r);
        const size_t room =
            limits.keep == 0 ? got : limits.keep - std::min(limits.keep, keep->size());
        keep->append(buf, std::min(room, got));
      }
    }
    return false;
  };
  // Ends with the program itself, not with its output: a helper it leaves running may hold
  // the pipe open for long.
  int status = 0;
  bool open = true;
  const auto deadline = std::chrono::steady_clock::now() + limits.limit;
  for (;;) {
    if (open) {
      pollfd p{s.out, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) open = !drain();
    } else {
      usleep(50 * 1000);
    }
    pid_t w = waitpid(s.pid, &status, WNOHANG);
    if (w == s.pid) break;
    if (w < 0 && errno != EINTR) {
      close(s.out);
      return 1;
    }
    if (limits.limit.count() > 0 && std::chrono::steady_clock::now() > deadline) {
      kill(-s.pid, SIGKILL);
      kill(s.pid, SIGKILL);
      wait_for(s.pid);
      close(s.out);
      return kTimedOut;
    }
    if (waiting) waiting();
  }
  if (open) drain();
  close(s.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int run_and_wait(const std::vector<std::string>& argv, const std::function<void()>& waiting) {
  return run(argv, nullptr, waiting);
}

int run_and_capture(const std::vector<std::string>& argv, std::string& out,
                    const std::function<void()>& waiting) {
  return run(argv, &out, waiting);
}

int run_and_capture(const std::vector<std::string>& argv, std::string& out,
                    const std::function<void()>& waiting, const RunLimits& limits) {
  return run(argv, &out, waiting, limits);
}

bool start_detached(const std::vector<std::string>& argv) {
  Spawned s = spawn(argv, false, true);
  if (s.pid < 0) return false;
  // Someone must collect its exit status, or it stays a zombie while the editor runs.
  std::thread([pid = s.pid] { wait_for(pid); }).detach();
  return true;
}

}  // namespace vemmo
