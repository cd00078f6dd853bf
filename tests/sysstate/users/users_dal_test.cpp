/*
 * Tests the sessions collector, which turns each user-process record supplied by a reader function
 * into one LoggedOnUser. Records keep their order and any repeats of a user. The administrator
 * flag comes from a real user utility reading a scripted group file, so it follows that file's
 * contents. A reader error passes through unchanged with no sessions, and the group file is then
 * never opened.
 */
#include "sysstate/users/users_dal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/format/rfc3339.h"
#include "common/procParser/parser.h"
#include "testkit/capture_log.h"
#include "testkit/fake_env.h"

namespace sysstate::users {
namespace {

using common::exception::MessageOf;
using common::exception::Plain;

// Sessions with a real administrator check over a scripted group file.
struct Fixture {
  std::shared_ptr<testkit::FakeEnv> env = std::make_shared<testkit::FakeEnv>();
  // A real administrator check over the fake environment's files; only the log member of the
  // temporary captured log is kept, and it is never inspected.
  std::shared_ptr<util::UserUtil> admins = util::NewUserUtil(
      util::NewFileUtil(env, common::procParser::ParserFactoryImpl().GetParser()), testkit::CaptureLog().log);

  std::pair<std::vector<systemState::LoggedOnUser>, common::exception::Error> Run(
      std::vector<UserProcess> records, common::exception::Error err = nullptr) {
    // The reader lambda captures the records and the error by reference; Info calls it while Run's
    // parameters are still alive.
    return NewDal(admins, [&] { return std::make_pair(records, err); })->Info();
  }
};

TEST(Sessions, OneEntryPerRecordWithAdministratorFlag) {
  Fixture f;
  // Only the second user is listed in the sudo group, so only that session is flagged as an
  // administrator.
  f.env->File("/etc/group", "sudo:x:27:bob\n");
  // The seconds run up to 4294967295, which must be read as unsigned to give times past the signed
  // 32-bit limit.
  auto [sessions, err] = f.Run({{"alice", "pts/0", 1709993107},
                                {"bob", "pts/1", 1709990000},
                                {"alice", "tty1", 1709980000},
                                {"carol", "pts/2", 2214864000},
                                {"dave", "pts/3", 4294967295}});
  ASSERT_EQ(err, nullptr);
  ASSERT_EQ(sessions.size(), 5u);
  const struct {
    const char* user;
    const char* line;
    bool admin;
    const char* logon;
  } want[] = {
      {"alice", "pts/0", false, "2024-03-09T14:05:07Z"},
      {"bob", "pts/1", true, "2024-03-09T13:13:20Z"},
      {"alice", "tty1", false, "2024-03-09T10:26:40Z"},
      {"carol", "pts/2", false, "2040-03-09T00:00:00Z"},  // past 2^31 seconds
      {"dave", "pts/3", false, "2106-02-07T06:28:15Z"},   // the last second of the format
  };
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sessions[i].Username, want[i].user);
    EXPECT_EQ(sessions[i].SessionID, want[i].line);
    EXPECT_EQ(sessions[i].SessionName, "");
    EXPECT_EQ(sessions[i].Status, "Active");
    EXPECT_EQ(sessions[i].Client, "");
    EXPECT_EQ(sessions[i].IsAdmin, want[i].admin);
    ASSERT_TRUE(sessions[i].LogonTime);
    EXPECT_EQ(common::format::FormatRFC3339(*sessions[i].LogonTime), want[i].logon);
  }
  // The group file is read once for all sessions.
  EXPECT_EQ(f.env->opened.size(), 1u);
}

TEST(Sessions, NoRecordsOrUnreadableRecords) {
  Fixture f;
  auto [empty, noErr] = f.Run({});
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(noErr, nullptr);

  // Records that come with an error are dropped: no sessions, the error's text unchanged, and no
  // group-file read.
  auto [none, err] = f.Run({{"alice", "pts/0", 1}}, Plain("open /var/run/utmp: permission denied"));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(MessageOf(err), "open /var/run/utmp: permission denied");
  EXPECT_TRUE(f.env->opened.empty());
}

}  // namespace
}  // namespace sysstate::users
