/*
 * Tests the uptime collector over scripted commands, a captured log, a settable clock and a pinned
 * time zone. It reads the kernel counter first and takes the first of exactly two
 * single-space-separated numbers, truncated toward zero and clamped to the 32-bit range. When that
 * command fails, its text has another shape, or the value truncates below zero, the collector logs
 * the reason and falls back to the boot time printed by "uptime -s", subtracting it from the
 * clock. A failed fallback gives no report and an error.
 */
#include "sysstate/uptime/uptime_dal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/format/rfc3339.h"
#include "testkit/capture_log.h"
#include "testkit/fake_env.h"
#include "testkit/scoped_tz.h"

namespace sysstate::uptime {
namespace {

using common::exception::MessageOf;
using common::exception::Plain;
using common::format::Time;

// The two commands the collector may run; each test checks which of them ran, and in what order.
constexpr const char* kCounter = "cat /proc/uptime";
constexpr const char* kBoot = "uptime -s";
// 2024-03-09T14:05:07.25Z
const Time kNow = Time::FromUnix(1709993107, 250000000);

// The time-zone guard is the first member, so UTC is pinned before anything else and restored last
// when the fixture is destroyed.
struct Fixture {
  testkit::ScopedTZ tz{testkit::kUTC};
  std::shared_ptr<testkit::FakeEnv> env = std::make_shared<testkit::FakeEnv>();
  testkit::CapturedLog captured = testkit::CaptureLog();

  Time now = kNow;

  // The clock lambda reads now when it is called, so a test may set now before calling Run.
  std::pair<std::shared_ptr<systemState::SystemStateCollection>, common::exception::Error> Run() {
    return GetDal(env, captured.log, [this] { return now; })->Info();
  }
};

// "350.75" truncates to 350 and the second field is ignored. Only the counter is run, nothing is
// logged, and the report carries the uptime part alone.
TEST(Uptime, ReportBuiltFromTheKernelCounter) {
  Fixture f;
  f.env->Command(kCounter, "350.75 1234.56");
  auto [report, err] = f.Run();
  ASSERT_EQ(err, nullptr);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->CreateTimeUTC, kNow);
  EXPECT_EQ(report->CreatedBy, "/agent/plugin/systemstate");
  EXPECT_EQ(report->Type, "systemstateUptime");
  EXPECT_EQ(report->Name, "systemstate");
  ASSERT_TRUE(report->Uptime);
  EXPECT_EQ(report->Uptime->SystemUptime, 350);
  EXPECT_FALSE(report->StartupStatus || report->LastLoggedOnUser || !report->LoggedOnUsers.empty());
  EXPECT_EQ(f.env->ran, std::vector<std::string>{kCounter});
  EXPECT_EQ(f.captured.sink->text, "");
}

TEST(Uptime, CounterValues) {
  struct Case {
    const char* counter;
    std::int32_t want;
  };
  // For example, "2147483647.9" truncates to the 32-bit maximum, and "99999999999.5" is clamped to
  // it; "-0.5" truncates to 0 and is accepted.
  const Case cases[] = {
      {"0.00 0.00", 0},
      {"0 0", 0},
      {"-0.5 1", 0},  // truncated toward zero, so not negative
      {"2147483647.9 1", std::numeric_limits<std::int32_t>::max()},
      {"99999999999.5 1", std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    Fixture f;
    f.env->Command(kCounter, c.counter);
    auto [report, err] = f.Run();
    ASSERT_EQ(err, nullptr) << MessageOf(err);
    EXPECT_EQ(report->Uptime->SystemUptime, c.want);
  }
}

TEST(Uptime, UnusableCounterFallsBackToTheBootTime) {
  struct Case {
    const char* counter;
    common::exception::Error counterErr;
    const char* loggedErr;
  };
  // Every case forces the fallback, including a double space, a tab, "nan" and "-3.5". The last
  // one logs "<nil>" because nothing failed: the value is refused only for truncating below zero.
  const Case cases[] = {
      {"", Plain("cat: /proc/uptime: No such file or directory"),
       "cat: /proc/uptime: No such file or directory"},
      {"350.75 1234.56 7", nullptr, "invalid uptime data: 350.75 1234.56 7"},
      {"350.75", nullptr, "invalid uptime data: 350.75"},
      {"350.75  1234.56", nullptr, "invalid uptime data: 350.75  1234.56"},
      {"350.75\t1234.56", nullptr, "invalid uptime data: 350.75\t1234.56"},
      {"abc 1234.56", nullptr, "cannot read \"abc\" as a number"},
      {"nan 1", nullptr, "cannot read \"nan\" as a number"},
      {"-3.5 1", nullptr, "<nil>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    Fixture f;
    f.env->Command(kCounter, c.counter, c.counterErr);
    // One hour and a quarter second before the clock in UTC, so every case expects 3600, with the
    // fraction dropped.
    f.env->Command(kBoot, "2024-03-09 13:05:07");
    auto [report, err] = f.Run();
    ASSERT_EQ(err, nullptr) << MessageOf(err);
    EXPECT_EQ(report->Uptime->SystemUptime, 3600);
    EXPECT_EQ(f.env->ran, (std::vector<std::string>{kCounter, kBoot}));
    const std::string want =
        std::string("Command Execution failed failed to collect uptime using proc filesystem, error : ") +
        c.loggedErr + ". Collecting uptime using uptime -s\n";
    EXPECT_NE(f.captured.sink->text.find(want), std::string::npos) << f.captured.sink->text;
  }
}

TEST(Uptime, BootTimeFallbackOutcomes) {
  struct Case {
    const char* name;
    const char* boot;
    common::exception::Error bootErr;
    std::int32_t want;
    const char* wantErr;
  };
  // A boot 5 minutes 7.25 seconds before the clock gives 307; a boot 0.75 seconds ahead gives 0
  // with no error, but 1.75 seconds ahead is an error; a boot too far back for 32 bits is clamped
  // to the maximum.
  const Case cases[] = {
      {"a boot minutes ago", "2024-03-09 14:00:00", nullptr, 307, ""},
      {"less than a second ahead", "2024-03-09 14:05:08", nullptr, 0, ""},
      {"a second or more ahead", "2024-03-09 14:05:09", nullptr, 0,
       "failed to collect uptime, error : <nil>"},
      {"beyond 68 years", "1900-01-01 00:00:00", nullptr, std::numeric_limits<std::int32_t>::max(), ""},
      {"command fails", "", Plain("uptime: not found"), 0,
       "failed to collect uptime, error : uptime: not found"},
      {"not a date", "up 5 minutes", nullptr, 0,
       "failed to collect uptime, error : could not parse up 5 minutes to time, error : cannot read \"up 5 "
       "minutes\" as a date and time of the form \"YYYY-MM-DD hh:mm:ss\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.env->Command(kCounter, "", Plain("exit status 1"));
    f.env->Command(kBoot, c.boot, c.bootErr);
    auto [report, err] = f.Run();
    EXPECT_EQ(MessageOf(err), c.wantErr);
    // An empty wantErr means a report is expected; any error means no report.
    if (*c.wantErr != '\0') {
      EXPECT_FALSE(report);
    } else {
      ASSERT_TRUE(report);
      EXPECT_EQ(report->Uptime->SystemUptime, c.want);
    }
  }
}

// "uptime -s" prints the boot in the local zone, like every other command.
TEST(Uptime, BootTimeIsReadInTheLocalZone) {
  // Each zone prints the same instant in its local time, one hour before the clock: 18:35:07 at
  // UTC+05:30 and 08:05:07 at UTC−05:00 standard time are both 13:05:07 UTC.
  const struct {
    const char* tz;
    const char* boot;
  } cases[] = {
      {testkit::kUTC, "2024-03-09 13:05:07"},
      {testkit::kKolkata, "2024-03-09 18:35:07"},
      {testkit::kNewYork, "2024-03-09 08:05:07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    Fixture f;
    // Declared after the fixture, so it overrides the fixture's UTC for this iteration and is
    // undone before the fixture's own guard.
    testkit::ScopedTZ tz(c.tz);
    f.env->Command(kCounter, "", Plain("exit status 1"));
    f.env->Command(kBoot, c.boot);
    auto [report, err] = f.Run();
    ASSERT_EQ(err, nullptr) << MessageOf(err);
    EXPECT_EQ(report->Uptime->SystemUptime, 3600);
  }
}

// Past 2038, when a 32-bit time_t has run out: the report's stamp and the time since the boot.
TEST(Uptime, ClockAndBootTimePast2038) {
  struct Case {
    const char* now;
    const char* boot;
    std::int32_t want;
  };
  // 23:59:59.5 minus 23:00:00 is 3599.5, truncated to 3599; the last case puts the boot before the
  // signed 32-bit limit and the clock far beyond it, yet the difference still fits in 32 bits.
  const Case cases[] = {
      {"2038-01-19T03:14:08Z", "2038-01-19 02:14:08", 3600},
      {"2038-01-19T03:14:08Z", "2038-01-19 03:14:07", 1},
      {"2100-02-28T23:59:59.5Z", "2100-02-28 23:00:00", 3599},
      {"2100-02-28T23:59:59.5Z", "2037-12-31 23:59:59", 1961625600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.now) + " / " + c.boot);
    Fixture f;
    f.now = common::format::ParseRFC3339(c.now).first;
    f.env->Command(kCounter, "", Plain("exit status 1"));
    f.env->Command(kBoot, c.boot);
    auto [report, err] = f.Run();
    ASSERT_EQ(err, nullptr) << MessageOf(err);
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->CreateTimeUTC);
    // The stamp must format back exactly, including the half second.
    EXPECT_EQ(common::format::FormatRFC3339(*report->CreateTimeUTC), c.now);
    EXPECT_EQ(report->Uptime->SystemUptime, c.want);
  }
}

}  // namespace
}  // namespace sysstate::uptime
