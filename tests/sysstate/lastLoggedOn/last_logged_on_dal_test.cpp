/*
 * Checks the last-logged-on collector over a scripted command runner, a scripted administrator
 * check and a captured log. The collector runs one history command and takes the user name from
 * its output, passing over reboot entries in any letter case, lines that start with a blank, and
 * empty lines. Every run must succeed with a record whose logon time is zero and whose status is
 * empty, whatever the output. A failing command therefore shows only as a log line and an empty
 * name, never as an error.
 */
#include "sysstate/lastLoggedOn/last_logged_on_dal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zero_time.h"
#include "testkit/capture_log.h"
#include "testkit/fake_env.h"

namespace sysstate::lastLoggedOn {
namespace {

using common::exception::Plain;

// The command text the fake environment is scripted under; Run also requires it to be the only
// command executed.
constexpr const char* kLast = "last -w -25";

// Records every name it is asked about; "root" and "" are administrators.
class FakeAdmins : public util::UserUtil {
 public:
  // Noting every name, empty ones included, lets a case check how often and with what the
  // collector consulted the check; because the empty name counts as an administrator, the cases
  // that find no user expect IsAdmin to be true.
  bool CheckIsAdmin(const std::string& userName) override {
    asked.push_back(userName);
    return userName == "root" || userName.empty();
  }
  // Names in call order, compared whole against each case's list.
  std::vector<std::string> asked;
};

// Built fresh for each case, so the commands run, the names asked and the log text all start
// empty.
struct Fixture {
  std::shared_ptr<testkit::FakeEnv> env = std::make_shared<testkit::FakeEnv>();
  std::shared_ptr<FakeAdmins> admins = std::make_shared<FakeAdmins>();
  testkit::CapturedLog captured = testkit::CaptureLog();

  // Holds the checks shared by every run: no error, a record, a zero logon time, an empty status
  // and exactly the one command run.
  std::shared_ptr<systemState::LastLoggedOnUser> Run() {
    auto [record, err] = NewDal(env, captured.log, admins)->Info();
    EXPECT_EQ(err, nullptr);
    EXPECT_TRUE(record);
    EXPECT_EQ(record->LogonTime, ::model::ZeroTime);  // whatever the command printed
    EXPECT_EQ(record->Status, "");
    EXPECT_EQ(env->ran, std::vector<std::string>{kLast});
    return record;
  }
};

TEST(LastLoggedOn, FirstLoginLineNamesTheUser) {
  struct Case {
    const char* name;
    const char* output;
    const char* user;
    bool admin;
    std::vector<std::string> asked;
  };
  // Each case gives the command's whole output and the name, flag and admin-check calls it must
  // yield. For example, three reboot lines in mixed case ahead of a root line are skipped without
  // being asked about, so only "root" is asked and the fake calls it an administrator.
  const Case cases[] = {
      {"login first",
       "alice    pts/0   10.0.0.5   Sat Mar  9 14:10   still logged in",
       "alice",
       false,
       {"alice"}},
      {"reboot entries skipped in any letter case",
       "reboot   system boot  6.1.0   Sat Mar  9 14:05   still running\n"
       "REBOOT   system boot  6.1.0   Fri Mar  8 10:00 - 14:00  (04:00)\n"
       "ReBoot   system boot  6.1.0   Thu Mar  7 10:00 - 10:30  (00:30)\n"
       "root     tty1                 Thu Mar  7 09:00 - 09:30  (00:30)",
       "root",
       true,
       {"root"}},
      {"user name kept in its own letter case",
       "reboot system boot\nAdmin_User pts/1 host Sat Mar 9 14:10",
       "Admin_User",
       false,
       {"Admin_User"}},
      {"blank-led and empty lines do not end the search",
       " pts/0 10.0.0.5 Sat Mar  9 14:10\n\nbob pts/1 10.0.0.6 Sat Mar  9 14:00",
       "bob",
       false,
       {"", "", "bob"}},
      {"a name like reboot is a user", "rebooter pts/0 Sat Mar 9 14:10", "rebooter", false, {"rebooter"}},
      {"empty output", "", "", true, {""}},
      // The trailer names when the history begins; "wtmp" is no user.
      {"only reboots before the trailer",
       "reboot   system boot  6.1.0   Sat Mar  9 14:05   still running\n\nwtmp begins Fri Mar  1 10:00:00 "
       "2024",
       "",
       true,
       {""}},
  };
  // A successful parse must log nothing, which the empty sink text checks in every case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.env->Command(kLast, c.output);
    const auto record = f.Run();
    EXPECT_EQ(record->Username, c.user);
    EXPECT_EQ(record->IsAdmin, c.admin);
    EXPECT_EQ(f.admins->asked, c.asked);
    EXPECT_EQ(f.captured.sink->text, "");
  }
}

TEST(LastLoggedOn, FailingCommandIsLoggedAndGivesAnEmptyName) {
  Fixture f;
  // The command fails with empty output; the collector still answers with a record, and only the
  // log shows the failure.
  f.env->Command(kLast, "", Plain("last: cannot open /var/log/wtmp"));
  const auto record = f.Run();
  EXPECT_EQ(record->Username, "");
  EXPECT_EQ(f.admins->asked, std::vector<std::string>{""});
  // Matched as a substring, so whatever the logger puts before the message does not take part in
  // the comparison.
  EXPECT_NE(f.captured.sink->text.find("Command Execution failed command last -10 execution failed due to : "
                                       "last: cannot open /var/log/wtmp\n"),
            std::string::npos)
      << f.captured.sink->text;
}

}  // namespace
}  // namespace sysstate::lastLoggedOn
