// vemmo_doc heirs on document files: the lines, the JSON, the exit status of each outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/family/family_document.h"
#include "tests/support/test_files.h"

namespace vemmo {
namespace {

using testing::FamilyDocument;
using testing::run;
using testing::TempDir;

const std::string kVemmoDoc = std::string(VEMMO_BINARY_DIR) + "/files/vemmo_doc";

// The 被相続人 (1) and his wife (2), married (3); their son (4) and the daughter (6) who died
// first, whose child (8) stands in for her.
FamilyDocument family() {
  FamilyDocument d;
  Absid dec = d.box(0, "被相続人", "山田　太郎", "令和5年6月7日死亡");
  Absid m = d.marry(dec, d.box(0, "妻", "山田　花子"));
  d.child(m, d.box(1, "長男", "山田　一郎\n（申出人）"));
  Absid b = d.box(1, "長女", "佐藤　桜", "令和元年5月1日死亡");
  d.child(m, b);
  d.child(b, d.box(2, "孫", "佐藤　葵（代襲者）"));
  return d;
}

TEST(HeirsCommandTest, LinesInDrawingOrder) {
  TempDir dir;
  family().save(dir / "f.sav");
  auto r = run({kVemmoDoc, "heirs", dir / "f.sav"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "2\t1/2\t配偶者\t山田　花子\n"
            "4\t1/4\t子\t山田　一郎\n"
            "8\t1/4\t代襲（佐藤　桜に代わり）\t佐藤　葵\n");
  EXPECT_EQ(r.err, "");
}

TEST(HeirsCommandTest, JsonWithExcludedAndUndetermined) {
  TempDir dir;
  FamilyDocument d = family();
  Absid x = d.box(0, "前妻", "前田　冬子");
  d.marry(x, 1, true);
  d.save(dir / "f.sav");
  auto r = run({kVemmoDoc, "heirs", dir / "f.sav", "--json"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"decedent\": 1, \"death\": \"2023-06-07\", \"heirs\": ["
            "{\"absid\": 2, \"name\": \"山田　花子\", \"share\": \"1/2\", \"basis\": \"配偶者\", "
            "\"in_place_of\": null}, "
            "{\"absid\": 4, \"name\": \"山田　一郎\", \"share\": \"1/4\", \"basis\": \"子\", "
            "\"in_place_of\": null}, "
            "{\"absid\": 8, \"name\": \"佐藤　葵\", \"share\": \"1/4\", "
            "\"basis\": \"代襲（佐藤　桜に代わり）\", \"in_place_of\": 6}], "
            "\"excluded\": [{\"absid\": 10, \"reason\": \"離婚\"}], \"undetermined\": []}\n");

  // A death that cannot be read: the children's shares stay open, exit 1.
  d.find<Vemmo>(4).die = "不詳";
  d.save(dir / "g.sav");
  r = run({kVemmoDoc, "heirs", dir / "g.sav", "--json"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("{\"absid\": 8, \"name\": \"佐藤　葵\", \"share\": null"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"undetermined\": [{\"absid\": 4, \"reason\": \"死亡年月日が読めません（不詳）\"}]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("死亡年月日が読めません"), std::string::npos);
  r = run({kVemmoDoc, "heirs", dir / "g.sav"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "2\t1/2\t配偶者\t山田　花子\n8\t?\t代襲（佐藤　桜に代わり）\t佐藤　葵\n");
}

TEST(HeirsCommandTest, WhenItCannotRun) {
  TempDir dir;
  FamilyDocument none;
  none.box(0, "父", "山田　太郎", "令和5年6月7日死亡");
  none.save(dir / "none.sav");
  FamilyDocument two = family();
  Absid second = two.box(0, "被相続人", "山田　次郎", "令和4年1月1日死亡");
  two.save(dir / "two.sav");
  testing::write_all(dir / "bad.sav", "not a document");

  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;  // a part of the message
  };
  const std::vector<Row> table = {
      {{"heirs", dir / "none.sav"}, 2, "被相続人のボックスがありません"},
      {{"heirs", dir / "two.sav"}, 2, "被相続人が複数あります（1, 10）"},
      {{"heirs", dir / "bad.sav"}, 2, "保存データがロードできません"},
      {{"heirs", dir / "missing.sav"}, 2, "missing.sav"},
      {{"heirs", dir / "two.sav", "--decedent", "99"}, 2, "ABSID 99 のボックスがありません"},
      {{"heirs", dir / "two.sav", "--decedent", "x"}, 2, "使い方"},
      {{"heirs"}, 2, "使い方"},
  };
  for (const Row& row : table) {
    std::vector<std::string> args = {kVemmoDoc};
    args.insert(args.end(), row.args.begin(), row.args.end());
    SCOPED_TRACE(args.back());
    auto r = run(args, dir);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
  }

  // With several, the one asked for.
  auto r = run({kVemmoDoc, "heirs", dir / "two.sav", "--decedent", std::to_string(second)}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");  // nobody inherits from him: an empty list, determined
}

}  // namespace
}  // namespace vemmo
