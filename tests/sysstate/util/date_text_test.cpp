/*
 * Tests three readers that turn date-and-time text into a CivilTime, and FromLocal, which turns a
 * CivilTime into an instant in the process's time zone. Each reader expects one exact shape: date
 * and minutes, date and seconds, or the ANSI C form with weekday and month names. Zones are set
 * through ScopedTZ, so TZ is restored after each case. Instants are compared as RFC 3339 text in
 * UTC, and errors are compared by their full message.
 */
#include "sysstate/util/date_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "common/format/rfc3339.h"
#include "testkit/scoped_tz.h"

namespace sysstate::util {
namespace {

using common::exception::MessageOf;
using common::format::FormatRFC3339;

TEST(DateText, ReadsEachFormIntoUTCInstants) {
  // Under UTC, FromLocal returns the civil fields unchanged. Each want string therefore shows what
  // the reader parsed, with no zone shift.
  testkit::ScopedTZ tz(testkit::kUTC);
  struct Case {
    const char* text;
    // A function pointer lets one table mix the three readers, since all of them share this
    // signature.
    std::pair<CivilTime, Error> (*read)(std::string_view);
    const char* want;  // the instant read as UTC
  };
  // These cases pin what the readers accept. Runs of blanks between fields pass, and so does an
  // hour without a leading zero ("4:05"). The 29th of February passes in a leap year.
  const Case cases[] = {
      {"2024-03-09 14:05", ReadDateMinutes, "2024-03-09T14:05:00Z"},
      {"2024-03-09    4:05", ReadDateMinutes, "2024-03-09T04:05:00Z"},
      {"2024-02-29 23:59", ReadDateMinutes, "2024-02-29T23:59:00Z"},
      {"2024-03-09 14:05:07", ReadDateSeconds, "2024-03-09T14:05:07Z"},
      {"Sat Mar  9 14:05:07 2024", ReadAnsiC, "2024-03-09T14:05:07Z"},
      {"Sat Mar 9 14:05:07 2024", ReadAnsiC, "2024-03-09T14:05:07Z"},
      {"Tue Dec 31 23:59:59 2024", ReadAnsiC, "2024-12-31T23:59:59Z"},
      {"Sat  Mar   9  4:05:07   2024", ReadAnsiC, "2024-03-09T04:05:07Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto [civil, err] = c.read(c.text);
    ASSERT_EQ(err, nullptr) << MessageOf(err);
    auto [local, localErr] = FromLocal(civil);
    ASSERT_EQ(localErr, nullptr);
    EXPECT_EQ(FormatRFC3339(local), c.want);
  }
}

// There are two kinds of failure. Text of the wrong shape names the expected pattern. Text of the
// right shape names the first field that is out of range, such as the 29th of February in 2023,
// hour 24, minute 60 or second 60. In the date-and-seconds form, two blanks before the time are a
// shape error, although the minutes form accepts them. A five-digit year is also a shape error.
TEST(DateText, RefusesOtherShapesAndOutOfRangeValues) {
  struct Case {
    const char* text;
    std::pair<CivilTime, Error> (*read)(std::string_view);
    const char* want;
  };
  const Case cases[] = {
      {"2024-03-09 14:05:07", ReadDateMinutes,
       "cannot read \"2024-03-09 14:05:07\" as a date and time of the form \"YYYY-MM-DD hh:mm\""},
      {"09-03-2024 14:05", ReadDateMinutes,
       "cannot read \"09-03-2024 14:05\" as a date and time of the form \"YYYY-MM-DD hh:mm\""},
      {"2024-3-09 14:05", ReadDateMinutes,
       "cannot read \"2024-3-09 14:05\" as a date and time of the form \"YYYY-MM-DD hh:mm\""},
      {"2024-03-0914:05", ReadDateMinutes,
       "cannot read \"2024-03-0914:05\" as a date and time of the form \"YYYY-MM-DD hh:mm\""},
      {"2024-13-09 14:05", ReadDateMinutes,
       "cannot read \"2024-13-09 14:05\" as a date and time: month out of range"},
      {"2023-02-29 14:05", ReadDateMinutes,
       "cannot read \"2023-02-29 14:05\" as a date and time: day out of range"},
      {"2024-03-09 24:00", ReadDateMinutes,
       "cannot read \"2024-03-09 24:00\" as a date and time: hour out of range"},
      {"2024-03-09 14:60", ReadDateMinutes,
       "cannot read \"2024-03-09 14:60\" as a date and time: minute out of range"},
      {"2024-03-09  14:05:07", ReadDateSeconds,
       "cannot read \"2024-03-09  14:05:07\" as a date and time of the form \"YYYY-MM-DD hh:mm:ss\""},
      {"2024-03-09 14:05:60", ReadDateSeconds,
       "cannot read \"2024-03-09 14:05:60\" as a date and time: second out of range"},
      {"Xyz Mar  9 14:05:07 2024", ReadAnsiC,
       "cannot read \"Xyz Mar  9 14:05:07 2024\" as a date and time of the form \"Www Mmm d hh:mm:ss YYYY\""},
      {"Sat Mar  9 14:05:07 20245", ReadAnsiC,
       "cannot read \"Sat Mar  9 14:05:07 20245\" as a date and time of the form \"Www Mmm d hh:mm:ss "
       "YYYY\""},
      {"Sat Mar 32 14:05:07 2024", ReadAnsiC,
       "cannot read \"Sat Mar 32 14:05:07 2024\" as a date and time: day out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Only the error half of the pair is checked, and MessageOf turns it into the whole message
    // text.
    EXPECT_EQ(MessageOf(c.read(c.text).second), c.want);
  }
}

// Worked offsets: in Kolkata (+5:30), 14:05 local gives 08:35Z. In New York, 09:30 in January (−5)
// gives 14:30Z, and 09:30 in July (−4, daylight saving) gives 13:30Z.
TEST(DateText, LocalTimeFollowsTheZoneOfTheProcess) {
  struct Case {
    const char* tz;
    CivilTime local;
    const char* want;
  };
  const Case cases[] = {
      {testkit::kKolkata, {2024, 3, 9, 14, 5, 0}, "2024-03-09T08:35:00Z"},
      {testkit::kNewYork, {2024, 1, 15, 9, 30, 0}, "2024-01-15T14:30:00Z"},  // standard time
      {testkit::kNewYork, {2024, 7, 15, 9, 30, 0}, "2024-07-15T13:30:00Z"},  // daylight saving time
      {testkit::kNewYork, {2024, 1, 1, 0, 0, 0}, "2024-01-01T05:00:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    // Declared inside the loop, so each case runs under its own zone and the previous TZ is back
    // before the next case.
    testkit::ScopedTZ tz(c.tz);
    auto [t, err] = FromLocal(c.local);
    ASSERT_EQ(err, nullptr);
    EXPECT_EQ(FormatRFC3339(t), c.want);
  }
}

// mktime answers -1 both for a failure and for the second before the epoch; the zone it loads on
// its first call after TZ changed (a file "UTC0" that does not exist) leaves errno set.
TEST(DateText, TheSecondBeforeTheEpochIsAnInstant) {
  // Starts from a zone other than either case, and brings back the caller's TZ at the end, because
  // the loop below changes TZ without ScopedTZ.
  testkit::ScopedTZ restore(testkit::kNewYork);
  const struct {
    const char* tz;
    CivilTime local;
  } cases[] = {
      {"UTC0", {1969, 12, 31, 23, 59, 59}},
      {testkit::kKolkata, {1970, 1, 1, 5, 29, 59}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    setenv("TZ", c.tz, 1);  // loaded by the conversion itself, as in the plugin
    // Cleared so that any errno seen afterwards was set during the conversion. FromLocal must then
    // tell the real instant −1 apart from a failure without relying on errno.
    errno = 0;
    auto [t, err] = FromLocal(c.local);
    ASSERT_EQ(err, nullptr) << MessageOf(err);
    // Both cases are one second before the epoch: 05:29:59 in Kolkata minus 5:30 is 23:59:59 on
    // the previous day.
    EXPECT_EQ(FormatRFC3339(t), "1969-12-31T23:59:59Z");
  }
}

}  // namespace
}  // namespace sysstate::util
