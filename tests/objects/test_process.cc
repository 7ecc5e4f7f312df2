// Running external programs on pipes: lookup on the PATH, input, output and failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "app/check_platform.h"
#include "app/process.h"
#include "tests/objects/dialog_testing.h"

namespace vemmo::testing {
namespace {

TEST(RunWithInput, FindsTheProgramOnThePathAndFeedsItsInput) {
  ToolDir tools("proc_path");
  std::string prog = tools.add("copyin", "cat > '" + tools.file("got") + "'\n");
  EXPECT_EQ(detail::find_on_path("copyin"), prog);
  const std::string input = "keydown Control_L\nkey Space\nkeyup Control_L\n";
  EXPECT_TRUE(run_with_input("copyin", input));
  EXPECT_EQ(tools.read("got"), input);
  // A name with a slash is taken as it is.
  EXPECT_TRUE(run_with_input(prog, "日本語\n"));
  EXPECT_EQ(tools.read("got"), "日本語\n");
}

TEST(RunWithInput, FailuresReturnFalse) {
  ToolDir tools("proc_fail");
  tools.add("fails", "cat > /dev/null\nexit 3\n");
  std::string plain = tools.file("notexec");
  std::ofstream(plain) << "#!/bin/sh\nexit 0\n";
  for (const std::string& program : {std::string("vemmo-no-such-tool"), std::string("fails"), plain,
                                     std::string(""), tools.file("missing")}) {
    SCOPED_TRACE(program);
    EXPECT_FALSE(run_with_input(program, "x\n"));
  }
  EXPECT_EQ(detail::find_on_path("notexec"), "");
}

TEST(RunWithInput, SurvivesAProgramThatStopsReading) {
  ToolDir tools("proc_early");
  tools.add("early", "exit 0\n");
  // Far more than a pipe holds: the write meets a closed pipe.
  EXPECT_FALSE(run_with_input("early", std::string(4 << 20, 'a')));
  EXPECT_TRUE(run_with_input("early", ""));
}

TEST(RunWithInput, DrainsOutputWhileWriting) {
  ToolDir tools("proc_echo");
  // Echoes everything on both outputs: without draining, both sides would block.
  tools.add("echoes", "tee /dev/stderr\n");
  EXPECT_TRUE(run_with_input("echoes", std::string(2 << 20, 'b')));
}

TEST(RunWithInput, AStuckProgramIsEndedAfterTheLimit) {
  ToolDir tools("proc_stuck");
  const std::string marker = tools.file("survived");
  // Stuck itself, and done itself while a child it left behind keeps its output open.
  tools.add("stuck", "exec sleep 30\n");
  tools.add("leaves_child", "(sleep 1; touch '" + marker + "') &\nexit 0\n");
  for (const char* program : {"stuck", "leaves_child"}) {
    SCOPED_TRACE(program);
    EXPECT_FALSE(run_with_input(program, "key Space\n", std::chrono::milliseconds(300)));
  }
  sleep(2);
  EXPECT_FALSE(std::filesystem::exists(marker));  // the child went with its parent's group
}

TEST(ProgramSearch, AnEmptyPathElementIsNotTheWorkingFolder) {
  ToolDir tools("proc_cwd");
  tools.add("xte", "exit 0\n");
  const std::string dir = std::filesystem::path(tools.file("xte")).parent_path();
  const std::string old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (const char* path : {":/nonexistent", "/nonexistent:", "/nonexistent::/nonexistent", ""}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(which("xte", path), "");
  }
  EXPECT_EQ(which("xte", "/nonexistent:" + dir), tools.file("xte"));
  std::filesystem::current_path(old);
}

}  // namespace
}  // namespace vemmo::testing
