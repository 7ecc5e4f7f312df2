// The program as users get it: make install's layout, the Debian package installed and removed
// with dpkg, and the installed editor started from a folder it cannot write to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/backup.h"
#include "files/document.h"
#include "tests/files/sample_document.h"
#include "tests/support/sanitizer.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

namespace fs = std::filesystem;
using testing::read_all;
using testing::RunResult;
using testing::TempDir;
using Clock = std::chrono::steady_clock;

const std::string kVemmoDoc = VEMMO_BINARY_DIR "/files/vemmo_doc";

// What make install lays out under its prefix, and nothing else.
const std::vector<std::string> kInstalledFiles = {
    "bin/vemmo_doc",
    "bin/vemmo_svg",
    "share/applications/vemmo_svg.desktop",
    "share/icons/hicolor/scalable/apps/vemmo_svg.svg",
    "share/man/man1/vemmo_doc.1",
    "share/man/man1/vemmo_svg.1",
};

// A child's environment: ours, with some variables replaced (a value) or removed (nullopt).
std::vector<std::string> environment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    if (!changes.contains(kv.substr(0, kv.find('=')))) env.push_back(kv);
  }
  for (const auto& [k, v] : changes)
    if (v) env.push_back(k + "=" + *v);
  return env;
}

// Starts a program in the folder `cwd`, its output going to files of `dir`.
pid_t start(const std::vector<std::string>& args, const std::string& cwd,
            const std::vector<std::string>& env, const TempDir& dir) {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string out = dir / "run.out", err = dir / "run.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The exit status, or nothing when the child is still running at the deadline.
std::optional<int> wait_for(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

RunResult run_env(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const TempDir& dir) {
  RunResult r;
  pid_t pid = start(args, dir.path().string(), env, dir);
  if (pid < 0) return r;
  r.status = wait_for(pid, std::chrono::seconds(100)).value_or(-1);
  r.out = read_all(dir / "run.out");
  r.err = read_all(dir / "run.err");
  return r;
}

RunResult run(const std::vector<std::string>& args) {
  TempDir dir("vemmo_run");
  return testing::run(args, dir);
}

// The regular files under root, as paths relative to it.
std::vector<std::string> files_under(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> with_prefix(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& f : kInstalledFiles) out.push_back(prefix + "/" + f);
  return out;
}

// The first window with this title; xdotool cannot match a Japanese title by name, so every
// window's title is read.
std::string window_titled(const std::string& title, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    std::istringstream ids(run({"xdotool", "search", "--name", "."}).out);
    for (std::string id; ids >> id;)
      if (run({"xdotool", "getwindowname", id}).out == title + "\n") return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// A real key press for the window: without a window manager the focus follows the pointer.
void key_to(const std::string& window, const std::string& keys) {
  run({"xdotool", "mousemove", "--window", window, "20", "20"});
  run({"xdotool", "windowfocus", "--sync", window});
  run({"xdotool", "key", keys});
}

std::vector<std::string> backups_in(const fs::path& dir) {
  std::vector<std::string> out;
  if (!fs::is_directory(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir))
    if (is_backup_name(e.path().filename().string())) out.push_back(e.path().string());
  return out;
}

// The installed editor, started from a read-only folder with an unsaved document (a backup
// opened is one), quit with Ctrl+Q and "No" to the save question: the backup goes to the
// per-user folder, and neither the folder it started from nor its own folder gets a file.
void quit_unsaved_from_read_only_folder(const std::string& editor) {
  TempDir work("vemmo ro");  // a blank in the path, as users' folders have
  const std::string ro = work / "読み取り専用", home = work / "home", docs = work / "docs";
  fs::create_directories(ro);
  fs::create_directories(home);
  fs::create_directories(docs);
  const std::string doc = docs + "/2026.01.31_09-05-07" + bkfname;
  write_document(doc, testing::sample_entries(), testing::sample_settings());
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const auto env = environment(
      {{"HOME", home}, {"XDG_DATA_HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}});

  pid_t pid = start({editor, doc}, ro, env, work);
  ASSERT_GT(pid, 0);
  // A backup opens as an unnamed, modified document: the title ends at the colon.
  const std::string main = window_titled("*相続関係図：", std::chrono::seconds(30));
  if (main.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the document never opened: " << read_all(work / "run.err");
  }
  // The desktop finds the entry, and so the icon, by the window's class; the window shows the
  // icon itself too.
  EXPECT_EQ(run({"xprop", "-id", main, "WM_CLASS"}).out,
            "WM_CLASS(STRING) = \"vemmo_svg\", \"Vemmo_svg\"\n");
  EXPECT_NE(run({"xprop", "-id", main, "_NET_WM_ICON"}).out.find("Icon (64 x 64)"),
            std::string::npos);
  key_to(main, "ctrl+q");
  const std::string ask = window_titled("保存確認", std::chrono::seconds(10));
  if (!ask.empty()) key_to(ask, "alt+n");
  const std::optional<int> status = wait_for(pid, std::chrono::seconds(20));
  if (!status) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_FALSE(ask.empty()) << "no save question";
  EXPECT_EQ(status, 0) << read_all(work / "run.err");

  const auto saved = backups_in(home + "/.local/share/vemmo_svg/vemmo_unsaved");
  ASSERT_EQ(saved.size(), 1u);
  RunResult check = run({kVemmoDoc, "check", saved[0]});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out.rfind("{\"ok\":true,\"boxes\":3,\"lines\":2,\"memos\":2,", 0), 0u)
      << check.out;
  EXPECT_TRUE(fs::is_empty(ro));
  EXPECT_FALSE(fs::exists(fs::path(editor).parent_path() / bkfdirname));
  fs::permissions(ro, fs::perms::owner_all);  // so the folder can be removed
}

TEST(Install, LaysOutExactlyTheProgramsFiles) {
  TempDir dest("vemmo_dest");
  RunResult r = run_env({CMAKE_COMMAND, "--install", VEMMO_BINARY_DIR, "--prefix", "/usr/local"},
                        environment({{"DESTDIR", dest.path().string()}}), dest);
  ASSERT_EQ(r.status, 0) << r.err;
  fs::remove(dest / "run.out");
  fs::remove(dest / "run.err");
  EXPECT_EQ(files_under(dest.path()), with_prefix("usr/local"));
  const std::string share = dest / "usr/local/share";

  const std::string entry = share + "/applications/vemmo_svg.desktop";
  RunResult valid = run({"desktop-file-validate", entry});
  EXPECT_EQ(valid.status, 0);
  EXPECT_EQ(valid.out + valid.err, "");
  const std::string text = read_all(entry);
  for (const char* line : {"Name=相続関係図エディタ\n", "Name[en]=Inheritance diagram editor\n",
                           "Exec=vemmo_svg %f\n", "Icon=vemmo_svg\n", "Categories=Office;\n",
                           "Terminal=false\n", "StartupWMClass=Vemmo_svg\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  RunResult icon = run({"python3", "-c",
                        "import sys, xml.etree.ElementTree as t; "
                        "print(t.parse(sys.argv[1]).getroot().tag)",
                        share + "/icons/hicolor/scalable/apps/vemmo_svg.svg"});
  EXPECT_EQ(icon.out, "{http://www.w3.org/2000/svg}svg\n") << icon.err;

  for (const char* page : {"vemmo_svg.1", "vemmo_doc.1"}) {
    RunResult man =
        run({"groff", "-k", "-man", "-Tutf8", "-ww", "-z", share + "/man/man1/" + page});
    EXPECT_EQ(man.status, 0) << page;
    EXPECT_EQ(man.err, "") << page;
  }

  // Both programs explain themselves in Japanese and English.
  const std::string bin = dest / "usr/local/bin";
  const std::pair<std::string, std::vector<std::string>> helps[] = {
      {"vemmo_svg", {"使い方: vemmo_svg", "Usage: vemmo_svg"}},
      {"vemmo_doc", {"使い方: vemmo_doc", "usage: vemmo_doc"}},
  };
  for (const auto& [program, texts] : helps) {
    RunResult h = run({bin + "/" + program, "--help"});
    EXPECT_EQ(h.status, 0) << program;
    for (const auto& t : texts) EXPECT_NE(h.out.find(t), std::string::npos) << program;
  }
}

TEST(Install, TheEditorFromAReadOnlyFolderKeepsItsBackupPerUser) {
  TempDir dest("vemmo_dest");
  RunResult r = run_env({CMAKE_COMMAND, "--install", VEMMO_BINARY_DIR, "--prefix", "/usr/local"},
                        environment({{"DESTDIR", dest.path().string()}}), dest);
  ASSERT_EQ(r.status, 0) << r.err;
  quit_unsaved_from_read_only_folder(dest / "usr/local/bin/vemmo_svg");
}

std::string package_status() {
  return run({"dpkg-query", "-W", "-f=${Status}", "vemmo-svg"}).out;
}

// dpkg waits for nobody: another installation running at the same moment holds its lock.
RunResult dpkg(const std::vector<std::string>& args) {
  std::vector<std::string> words{"dpkg"};
  words.insert(words.end(), args.begin(), args.end());
  RunResult r;
  for (int attempt = 0; attempt < 60; ++attempt) {
    r = run(words);
    if (r.err.find("lock") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return r;
}

TEST(DebianPackage, InstallsRunsAndRemovesCleanly) {
  if (geteuid() != 0) GTEST_SKIP() << "dpkg -i needs root: run make test as root to check the .deb";
  if (vemmo::testing::kSanitized) GTEST_SKIP() << "the package is made from the release build";
  if (package_status().find("installed") != std::string::npos)
    GTEST_SKIP() << "vemmo-svg is installed on this machine; the test leaves it alone";

  TempDir out("vemmo_deb");
  RunResult made = run_env({CPACK_COMMAND, "-G", "DEB", "--config",
                            VEMMO_BINARY_DIR "/CPackConfig.cmake", "-B", out.path().string()},
                           environment({}), out);
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  std::string deb;
  for (const auto& e : fs::directory_iterator(out.path()))
    if (e.path().extension() == ".deb") deb = e.path().string();
  ASSERT_FALSE(deb.empty());

  const std::string depends = run({"dpkg-deb", "-f", deb, "Depends"}).out;
  for (const char* p :
       {"libtk8.6", "libtcl8.6", "libfontconfig1", "fonts-ipafont-mincho", "librsvg2-2", "libcairo2"})
    EXPECT_NE(depends.find(p), std::string::npos) << p << " in " << depends;
  EXPECT_EQ(run({"dpkg-deb", "-f", deb, "Recommends"}).out,
            "inkscape, poster, xautomation, cups-client\n");

  RunResult installed = dpkg({"-i", deb});
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  // Removed however the test ends.
  struct Remove {
    ~Remove() { dpkg({"-r", "vemmo-svg"}); }
  } remove_after;

  std::vector<std::string> files;
  std::istringstream listed(run({"dpkg", "-L", "vemmo-svg"}).out);
  for (std::string p; std::getline(listed, p);)
    if (fs::is_regular_file(p)) files.push_back(p.substr(1));
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, with_prefix("usr"));

  TempDir dir("vemmo_deb_doc");
  write_document(dir / "山田家.sav", testing::sample_entries(), testing::sample_settings());
  RunResult check = run({"/usr/bin/vemmo_doc", "check", dir / "山田家.sav"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out.rfind("{\"ok\":true,\"boxes\":3,", 0), 0u) << check.out;
  EXPECT_EQ(run({"desktop-file-validate", "/usr/share/applications/vemmo_svg.desktop"}).status, 0);

  // Found on the PATH as the desktop entry starts it, with a document to open.
  pid_t pid = start({"vemmo_svg", dir / "山田家.sav"}, dir.path().string(), environment({}), dir);
  ASSERT_GT(pid, 0);
  const std::string title = "相続関係図：山田家.sav（" + (dir / "山田家.sav") + "）";
  EXPECT_FALSE(window_titled(title, std::chrono::seconds(30)).empty()) << "no window " << title;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);

  quit_unsaved_from_read_only_folder("/usr/bin/vemmo_svg");

  RunResult removed = dpkg({"-r", "vemmo-svg"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  for (const auto& f : files) EXPECT_FALSE(fs::exists("/" + f)) << f;
  EXPECT_EQ(package_status().find("install ok installed"), std::string::npos);
}

}  // namespace
}  // namespace vemmo
