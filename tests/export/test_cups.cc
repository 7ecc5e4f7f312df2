// The CUPS commands' words: lpstat's printers and default, lp's arguments and its job.
#include <gtest/gtest.h>

#include "export/cups.h"

namespace vemmo::cups {
namespace {

// Each non-blank line of lpstat's output, trimmed of blanks and a carriage return, is a printer; a
// repeated name is kept once, in its first place, and a line like lpstat's own error message
// yields none.
TEST(CupsWords, PrintersOfLpstat) {
  struct Case {
    const char* out;
    std::vector<std::string> printers;
  };
  const Case cases[] = {
      {"", {}},
      {"\n\n", {}},
      {"Office\nTestPDF\n", {"Office", "TestPDF"}},
      {"  Office  \r\nOffice/duplex\nOffice\n", {"Office", "Office/duplex"}},
      // A message is no printer.
      {"lpstat: Scheduler is not running.\n", {}},
      {"事務所_A4\n", {"事務所_A4"}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_printers(c.out), c.printers) << c.out;
}

// The name after "system default destination: " is taken with or without a final newline; an empty
// name or any other text gives nullopt.
TEST(CupsWords, DefaultOfLpstat) {
  EXPECT_EQ(parse_default("system default destination: TestPDF\n"), "TestPDF");
  EXPECT_EQ(parse_default("system default destination: Office/duplex"), "Office/duplex");
  EXPECT_EQ(parse_default("no system default destination\n"), std::nullopt);
  EXPECT_EQ(parse_default("system default destination: \n"), std::nullopt);
  EXPECT_EQ(parse_default(""), std::nullopt);
}

// The commands are argument vectors with no shell between, so a path with blanks, quotes or
// multi-byte characters passes as one argument.
TEST(CupsWords, CommandsAreArgumentVectors) {
  EXPECT_EQ(lpstat_printers_args(), (std::vector<std::string>{"lpstat", "-e"}));
  EXPECT_EQ(lpstat_default_args(), (std::vector<std::string>{"lpstat", "-d"}));
  // A name with blanks and quotes stays one word.
  EXPECT_EQ(lp_args("Office", "/tmp/x y/一覧 図's.pdf"),
            (std::vector<std::string>{"lp", "-d", "Office", "/tmp/x y/一覧 図's.pdf"}));
}

// A job matches only the queue name before any "/" followed by "-" and a number, as a whole word:
// for "Office/duplex", "Office-7" counts, while "MyTestPDF-4" is not a job of TestPDF.
TEST(CupsWords, JobOfLp) {
  struct Case {
    const char* out;
    const char* printer;
    std::optional<std::string> job;
  };
  const Case cases[] = {
      {"request id is TestPDF-12 (1 file(s))\n", "TestPDF", "TestPDF-12"},
      {"リクエスト ID は TestPDF-3 です (1 個のファイル)\n", "TestPDF", "TestPDF-3"},
      {"request id is Office-7 (1 file(s))\n", "Office/duplex", "Office-7"},
      // Another printer's job, a name inside another name, no number: no job of ours.
      {"request id is Other-4 (1 file(s))\n", "TestPDF", std::nullopt},
      {"request id is MyTestPDF-4 (1 file(s))\n", "TestPDF", std::nullopt},
      {"request id is TestPDF- (1 file(s))\n", "TestPDF", std::nullopt},
      {"lp: The printer or class does not exist.\n", "TestPDF", std::nullopt},
      {"", "TestPDF", std::nullopt},
      {"request id is -4\n", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(job_id(c.out, c.printer), c.job) << c.out;
}

// The excerpt is trimmed, kept to `lines` lines and `bytes` bytes, and ends in … when anything was
// dropped; with 4 bytes, 印 (3 bytes) stays and 刷 would need bytes 4 to 6.
TEST(CupsWords, ExcerptOfALongMessage) {
  struct Case {
    std::string text;
    std::size_t lines, bytes;
    std::string shown;
  };
  std::string many;
  // Thirty short lines make the two-line limit cut first, well under the 1000-byte one.
  for (int i = 1; i <= 30; ++i) many += "lp: error " + std::to_string(i) + "\n";
  const Case cases[] = {
      {"  lp: error\n\n", 3, 100, "lp: error"},
      {"a\nb\nc\n", 3, 100, "a\nb\nc"},
      {"a\nb\nc\nd", 3, 100, "a\nb\nc…"},
      {many, 2, 1000, "lp: error 1\nlp: error 2…"},
      {std::string(5000, 'x'), 12, 10, "xxxxxxxxxx…"},
      // A character is never cut: 印 is three bytes.
      {"印刷できません", 12, 4, "印…"},
      {"", 12, 100, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(excerpt(c.text, c.lines, c.bytes), c.shown) << c.text.substr(0, 40);
}

TEST(CupsWords, Trimmed) {
  EXPECT_EQ(trimmed("  lp: error\n\n"), "lp: error");
  EXPECT_EQ(trimmed("\n"), "");
}

}  // namespace
}  // namespace vemmo::cups
