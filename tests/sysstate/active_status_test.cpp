// The last logged-on user of a collection: the most recent session open now, else the login
// history's user as inactive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pipeline_fixture.h"

namespace sysstate {
namespace {

using systemState::LoggedOnUser;

// Each case sets only the open sessions. The login history stays the pipeline's own, so the cases
// with no usable session expect the `history` text back exactly.
TEST(ActiveStatus, MostRecentSessionSuppliesTheLastLoggedOnUser) {
  // The login history names root at 2024-03-01T08:00:00Z, an administrator.
  const std::string history =
      R"({"username":"root","logonTime":"2024-03-01T08:00:00Z","status":"Inactive","isAdmin":true})";
  struct Case {
    const char* name;
    std::vector<LoggedOnUser> sessions;
    std::string want;
  };
  // The position in the list does not decide the winner. In the second case the later logon stands
  // first, in the third it stands second. There bob at .1 beats alice at .9 because only whole
  // seconds count and the later entry takes the tie.
  const Case cases[] = {
      {"no session open", {}, history},
      {"latest logon wins wherever it stands",
       {Session("bob", "2024-03-09T15:30:00Z", true), Session("alice", "2024-03-09T15:00:00Z")},
       R"({"username":"bob","logonTime":"2024-03-09T15:30:00Z","status":"Active","isAdmin":true})"},
      {"same second: the later session wins, fractions aside",
       {Session("alice", "2024-03-09T15:00:00.9Z"), Session("bob", "2024-03-09T15:00:00.1Z", true)},
       R"({"username":"bob","logonTime":"2024-03-09T15:00:00.1Z","status":"Active","isAdmin":true})"},
      {"sessions without a user name are passed over",
       {Session("carol", "2024-03-09T10:00:00Z"), Session("", "2024-03-09T15:00:00Z", true)},
       R"({"username":"carol","logonTime":"2024-03-09T10:00:00Z","status":"Active","isAdmin":false})"},
      {"no session with a user name", {Session("", "2024-03-09T15:00:00Z")}, history},
  };
  // A new Pipeline per case, so sessions set by one case never leak into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipeline p;
    p.users->result.first = c.sessions;
    auto [record, err] = p.Process();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->LastLoggedOnUser, nullptr);
    // Printing with %v yields the JSON form spelled out in the cases. This checks the status and
    // admin flag as well as the name and time.
    EXPECT_EQ(common::format::Sprintf("%v", *record->LastLoggedOnUser), c.want);
  }
}

// With the login history result null, LastLoggedOnUser stays null even though the pipeline's one
// default session is still listed in LoggedOnUsers. The open sessions alone do not fill it.
TEST(ActiveStatus, NoLoginHistoryStaysAbsent) {
  Pipeline p;
  p.last->result.first = nullptr;
  auto [record, err] = p.Process();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->LastLoggedOnUser, nullptr);
  EXPECT_EQ(record->LoggedOnUsers.size(), 1u);
}

}  // namespace
}  // namespace sysstate
