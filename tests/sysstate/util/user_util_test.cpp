/*
 * Tests CheckIsAdmin, which reads /etc/group through FileUtil and a FakeEnv, and FileUtil::GetData
 * on its own. The group file is split on ":" and keyed by each line's first field. A user is an
 * admin only when the name appears exactly in the member list of the "sudo" line. A new Fixture
 * gives each case a fresh file, logger and checker.
 */
#include "sysstate/util/user_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/procParser/parser.h"
#include "testkit/capture_log.h"
#include "testkit/fake_env.h"

namespace sysstate::util {
namespace {

// Members are set up in declaration order, and admins uses env and captured.log, so it must stay
// below them.
struct Fixture {
  std::shared_ptr<testkit::FakeEnv> env = std::make_shared<testkit::FakeEnv>();
  testkit::CapturedLog captured = testkit::CaptureLog();
  std::shared_ptr<UserUtil> admins =
      NewUserUtil(NewFileUtil(env, common::procParser::ParserFactoryImpl().GetParser()), captured.log);
};

TEST(CheckIsAdmin, MembershipOfSudoInTheGroupFile) {
  struct Case {
    const char* name;
    const char* group;
    const char* user;
    bool want;
  };
  // Members are compared as exact strings. Blanks around whole fields are dropped, but a blank
  // after a comma stays part of the name. An empty field is dropped, so "sudo::27:…" has no member
  // field. A later sudo line replaces an earlier one. An empty name matches only an empty entry.
  const Case cases[] = {
      {"member among others", "root:x:0:\nsudo:x:27:alice,bob,carol\n", "bob", true},
      {"not listed", "sudo:x:27:alice,bob\n", "carol", false},
      {"letter case differs", "sudo:x:27:alice\n", "Alice", false},
      {"name behind a blank after a comma", "sudo:x:27:alice, bob\n", "bob", false},
      {"blank kept with the name", "sudo:x:27:alice, bob\n", " bob", true},
      {"empty password leaves three fields", "sudo::27:alice\n", "alice", false},
      {"empty member list", "sudo:x:27:\n", "alice", false},
      {"only in another group", "adm:x:4:alice\nsudo:x:27:bob\n", "alice", false},
      {"root only when listed", "root:x:0:root\nsudo:x:27:alice\n", "root", false},
      {"group name is case-sensitive", "Sudo:x:27:alice\n", "alice", false},
      {"later sudo line replaces earlier", "sudo:x:27:alice\nsudo:x:27:bob\n", "alice", false},
      {"surrounding blanks of fields dropped", "  sudo : x : 27 : alice  \n", "alice", true},
      {"empty name, no empty entry", "sudo:x:27:alice,bob\n", "", false},
      {"empty name, comma at the end", "sudo:x:27:alice,\n", "", true},
      {"empty name, comma at the start", "sudo:x:27:,alice\n", "", true},
      {"empty name, two commas in a row", "sudo:x:27:alice,,bob\n", "", true},
      {"empty file", "", "alice", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Fixture for each case, because the checker keeps the group file it read first.
    Fixture f;
    f.env->File("/etc/group", c.group);
    EXPECT_EQ(f.admins->CheckIsAdmin(c.user), c.want);
    // A missing or unlisted user is not an error, so nothing is logged.
    EXPECT_EQ(f.captured.sink->text, "");
  }
}

TEST(CheckIsAdmin, UnreadableGroupFileIsLoggedAndAnswersFalse) {
  Fixture f;
  // No file is scripted, so FakeEnv fails the open with ENOENT, and the path error's text ends the
  // logged line.
  EXPECT_FALSE(f.admins->CheckIsAdmin("alice"));
  EXPECT_NE(f.captured.sink->text.find("Unable to fetch Data Unable to find admin rights for user : alice. "
                                       "Reason : open /etc/group: no such file or directory"),
            std::string::npos)
      << f.captured.sink->text;
}

// Three checks open the file once and close it once, so later answers come from the data read
// first.
TEST(CheckIsAdmin, ReadsTheGroupFileOnceForAllChecks) {
  Fixture f;
  f.env->File("/etc/group", "sudo:x:27:alice\n");
  EXPECT_TRUE(f.admins->CheckIsAdmin("alice"));
  EXPECT_FALSE(f.admins->CheckIsAdmin("bob"));
  EXPECT_TRUE(f.admins->CheckIsAdmin("alice"));
  EXPECT_EQ(f.env->opened, (std::vector<std::string>{"/etc/group"}));
  EXPECT_EQ(f.env->closed, 1);
}

TEST(FileUtil, KeepsBlankLinesAndKeysLinesByTheirFirstField) {
  auto env = std::make_shared<testkit::FakeEnv>();
  env->File("/etc/group", "adm:x:4:syslog\n\nsudo:x:27:\n");
  auto [data, err] =
      NewFileUtil(env, common::procParser::ParserFactoryImpl().GetParser())->GetData("/etc/group", ":");
  ASSERT_EQ(err, nullptr);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->Lines.size(), 3u);
  // A blank line stays in Lines with no values, but it gets no Map entry: three lines give two
  // keys.
  EXPECT_TRUE(data->Lines[1].Values.empty());
  // The empty member field after the last ":" is dropped, leaving three values.
  EXPECT_EQ(data->Map.at("sudo").Values, (std::vector<std::string>{"sudo", "x", "27"}));
  EXPECT_EQ(data->Map.size(), 2u);
  EXPECT_EQ(env->closed, 1);
}

}  // namespace
}  // namespace sysstate::util
