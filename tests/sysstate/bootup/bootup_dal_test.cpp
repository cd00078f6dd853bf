/*
 * Tests the boot-time data source against a fake environment that answers commands with canned
 * output and records which commands ran. The source runs `who -b` first and reads a year-month-day
 * hour:minute date in the local zone. Only when that yields no readable date does it run `last
 * reboot -1 -F` and take the first ANSIC-style date in its output. Each case fixes the zone with
 * ScopedTZ, compares the result as RFC 3339 UTC text with the error message, and checks the
 * commands run and the debug lines written to a captured log.
 */
#include "sysstate/bootup/bootup_dal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/format/rfc3339.h"
#include "testkit/capture_log.h"
#include "testkit/fake_env.h"
#include "testkit/scoped_tz.h"

namespace sysstate::bootup {
namespace {

using common::exception::MessageOf;
using common::exception::Plain;

constexpr const char* kWho = "who -b";
constexpr const char* kLast = "last reboot -1 -F";
constexpr const char* kRebootLine =
    "reboot   system boot  6.1.0-18-armmp   Sat Mar  9 14:05:07 2024   still running\n"
    "\n"
    "wtmp begins Fri Mar  1 10:00:00 2024";

// A fresh environment and captured log per case, so commands registered or lines logged in one
// case never reach the next.
struct Fixture {
  std::shared_ptr<testkit::FakeEnv> env = std::make_shared<testkit::FakeEnv>();
  testkit::CapturedLog captured = testkit::CaptureLog();

  // The boot time as RFC 3339 text ("" for none) and the error's message.
  std::pair<std::string, std::string> Run() {
    auto [status, err] = GetDal(env, captured.log)->Info();
    std::string when;
    if (status) {
      EXPECT_TRUE(status->LastBootUpTimeUTC);
      when = common::format::FormatRFC3339(*status->LastBootUpTimeUTC);
    }
    // A success pairs the boot time with an empty message, and a failure pairs an empty boot time
    // with the error's message. This lets each case compare one pair.
    return {when, MessageOf(err)};
  }
};

TEST(BootTime, WhoOutputReadInTheLocalZone) {
  struct Case {
    const char* tz;
    const char* who;
    const char* want;
  };
  // Worked offsets: 14:05 in Kolkata (UTC+5:30) is 08:35Z. 09:30 in New York is 14:30Z in January
  // (UTC−5) but 13:30Z in July (UTC−4), so the zone's rule for that date is applied. A
  // single-digit hour and a line without the "system boot" prefix are read too.
  const Case cases[] = {
      {testkit::kUTC, "         system boot  2024-03-09 14:05", "2024-03-09T14:05:00Z"},
      {testkit::kKolkata, "         system boot  2024-03-09 14:05", "2024-03-09T08:35:00Z"},
      {testkit::kNewYork, "         system boot  2024-01-15 09:30", "2024-01-15T14:30:00Z"},
      {testkit::kNewYork, "         system boot  2024-07-15 9:30", "2024-07-15T13:30:00Z"},
      {testkit::kUTC, "2024-03-09 14:05", "2024-03-09T14:05:00Z"},
      // Past 2038, when a 32-bit time_t has run out.
      {testkit::kUTC, "         system boot  2040-03-09 14:05", "2040-03-09T14:05:00Z"},
      {testkit::kNewYork, "         system boot  2040-07-15 9:30", "2040-07-15T13:30:00Z"},
      {testkit::kNewYork, "         system boot  2106-02-07 06:28", "2106-02-07T11:28:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " / " + c.who);
    testkit::ScopedTZ tz(c.tz);
    Fixture f;
    f.env->Command(kWho, c.who);
    EXPECT_EQ(f.Run(), std::make_pair(std::string(c.want), std::string()));
    // A readable `who` date ends the search, so `last` must never run.
    EXPECT_EQ(f.env->ran, std::vector<std::string>{kWho});
  }
}

TEST(BootTime, LastRebootUsedWhenWhoGivesNoReadableDate) {
  struct Case {
    const char* name;
    const char* tz;
    const char* who;
    common::exception::Error whoErr;
    const char* last;
    const char* want;
  };
  // Who output with seconds, with the day first or with a five-digit year gives no date, so last's
  // line decides. It is read in the local zone too: 14:05:07 on 9 March in New York is still
  // UTC−5, giving 19:05:07Z. With two dates on one line, the first one wins: the start of the
  // session rather than its end, even after a header line.
  const Case cases[] = {
      {"who fails", testkit::kUTC, "", Plain("exit status 1"), kRebootLine, "2024-03-09T14:05:07Z"},
      {"who prints nothing", testkit::kUTC, "", nullptr, kRebootLine, "2024-03-09T14:05:07Z"},
      {"who prints seconds", testkit::kUTC, "system boot  2024-03-09 14:05:07", nullptr, kRebootLine,
       "2024-03-09T14:05:07Z"},
      {"who prints another date order", testkit::kUTC, "system boot  09-03-2024 14:05", nullptr, kRebootLine,
       "2024-03-09T14:05:07Z"},
      {"last read in Kolkata", testkit::kKolkata, "", nullptr, kRebootLine, "2024-03-09T08:35:07Z"},
      {"last read in New York", testkit::kNewYork, "", nullptr, kRebootLine, "2024-03-09T19:05:07Z"},
      {"day of two digits", testkit::kUTC, "", nullptr,
       "reboot   system boot  5.10.0   Tue Dec 31 23:59:59 2024 - Wed Jan  1 00:10:00 2025  (00:10)",
       "2024-12-31T23:59:59Z"},
      {"last after 2038", testkit::kUTC, "", Plain("exit status 1"),
       "reboot   system boot  6.1.0-18-armmp   Fri Mar  9 14:05:07 2040   still running",
       "2040-03-09T14:05:07Z"},
      {"last after 2038 in New York", testkit::kNewYork, "", nullptr,
       "reboot   system boot  6.1.0-18-armmp   Mon Jul  4 23:59:59 2050   still running",
       "2050-07-05T03:59:59Z"},
      {"who prints a five-digit year", testkit::kUTC, "system boot  10000-01-01 00:00", nullptr, kRebootLine,
       "2024-03-09T14:05:07Z"},
      {"first date anywhere in the output", testkit::kUTC, "", nullptr,
       "some header line\nreboot   system boot  Sat Mar 9 14:05:07 2024   still running",
       "2024-03-09T14:05:07Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScopedTZ tz(c.tz);
    Fixture f;
    // Both a failing `who` and an empty one must fall through to `last`.
    f.env->Command(kWho, c.who, c.whoErr);
    f.env->Command(kLast, c.last);
    EXPECT_EQ(f.Run(), std::make_pair(std::string(c.want), std::string()));
    // Both commands run, `who` before `last`.
    EXPECT_EQ(f.env->ran, (std::vector<std::string>{kWho, kLast}));
  }
}

TEST(BootTime, NoRecordWhenNeitherCommandNamesABoot) {
  struct Case {
    const char* name;
    const char* last;
    common::exception::Error lastErr;
    const char* wantErr;
  };
  // An empty `last` output and one holding only the history trailer yield neither a boot time nor
  // an error. A failing `last` passes its own message on. Output without a date of the searched
  // shape, or with an unreadable one, yields the messages spelled out here.
  const Case cases[] = {
      {"last prints nothing", "", nullptr, ""},
      // The trailer's date is when the history begins; taking it would report a wrong boot.
      {"history holds no reboot", "\nwtmp begins Fri Mar  1 10:00:00 2024", nullptr, ""},
      {"last fails", "", Plain("last: cannot open /var/log/wtmp"), "last: cannot open /var/log/wtmp"},
      {"no date of the searched shape", "reboot   system boot  still running", nullptr,
       "unable to locate date with ANSIC date format : [A-Za-z_]+ [A-Za-z_]+ +\\d+ \\d+:\\d+:\\d+ \\d+ in "
       "result : "
       "reboot   system boot  still running"},
      {"matched date unreadable", "reboot   system boot  Sat Foo  9 14:05:07 2024", nullptr,
       "cannot read \"Sat Foo  9 14:05:07 2024\" as a date and time of the form \"Www Mmm d hh:mm:ss YYYY\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScopedTZ tz(testkit::kUTC);
    Fixture f;
    f.env->Command(kWho, "");
    f.env->Command(kLast, c.last, c.lastErr);
    // No case yields a status, so the boot-time half of the pair is always empty.
    EXPECT_EQ(f.Run(), std::make_pair(std::string(), std::string(c.wantErr)));
  }
}

// The debug log must name each command with its output and error, and between them the boot time
// taken from `who`.
TEST(BootTime, DebugLinesNameTheCommandsAndTheirOutcome) {
  testkit::ScopedTZ tz(testkit::kUTC);
  Fixture f;
  f.env->Command(kWho, "", Plain("who: failed"));
  f.env->Command(kLast, kRebootLine);
  f.Run();
  const std::string& text = f.captured.sink->text;
  for (const std::string& want : {
           // The empty output leaves two spaces between "output" and "and". A null error and a
           // missing boot time both print as <nil>.
           std::string("Execution of command : who -b, output  and err : who: failed\n"),
           std::string("sys boot time extracted from who -b command as <nil>\n"),
           "Execution of command : last reboot -1 -F, output " + std::string(kRebootLine) +
               " and err : <nil>\n",
       }) {
    EXPECT_NE(text.find(want), std::string::npos) << want << "\nnot in\n" << text;
  }
  // The three lines must appear in the order the work happens: `who`, its result, then `last`.
  EXPECT_LT(text.find("who -b, output"), text.find("sys boot time"));
  EXPECT_LT(text.find("sys boot time"), text.find("last reboot -1 -F, output"));
}

}  // namespace
}  // namespace sysstate::bootup
