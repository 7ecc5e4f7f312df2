// Running external programs on pipes: lookup on the PATH, input, output and failures.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vemmo::testing
