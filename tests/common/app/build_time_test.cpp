/*
 * Checks that ParseRFC1123Z reads the fixed layout with a numeric zone into the right instant. It
 * also checks that every near miss is refused with one message naming the text and the layout.
 * Accepted instants are compared through their RFC 3339 form in UTC.
 */
#include "common/app/build_time.h"

#include <gtest/gtest.h>

#include "common/format/rfc3339.h"

namespace common::app {
namespace {

TEST(ParseRFC1123Z, ReadsTheInstantWithItsZone) {
  // The offset is subtracted to reach UTC: 15:04 at -0700 becomes 22:04, and 01:30 at +0530 falls
  // back to 20:00 on the previous day.
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"Mon, 02 Jan 2006 15:04:05 -0700", "2006-01-02T22:04:05Z"},
      {"Tue, 15 Dec 2026 08:47:54 +0000", "2026-12-15T08:47:54Z"},
      {"Thu, 01 Jan 1970 00:00:00 +0000", "1970-01-01T00:00:00Z"},
      {"Sat, 29 Feb 2020 01:30:00 +0530", "2020-02-28T20:00:00Z"},
      {"Fri, 31 Dec 2038 23:59:59 -0000", "2038-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) {
    auto [t, err] = ParseRFC1123Z(c.text);
    EXPECT_EQ(err, nullptr) << c.text;
    EXPECT_EQ(common::format::FormatRFC3339(t), c.want) << c.text;
  }
}

TEST(ParseRFC1123Z, RefusesOtherTexts) {
  // The near misses cover a missing or named zone, a zone with a colon, loose day and month forms,
  // impossible days and times, a trailing blank and another layout altogether.
  for (const char* text : {
           "",
           "Mon, 02 Jan 2006 15:04:05",         // no zone
           "Mon, 02 Jan 2006 15:04:05 MST",     // named zone
           "Mon, 02 Jan 2006 15:04:05 -07:00",  // zone with colon
           "Mon, 2 Jan 2006 15:04:05 -0700",    // one-digit day
           "Mon, 02 January 2006 15:04:05 +0000",
           "Mon, 02 jan 2006 15:04:05 +0000",
           "Mon 02 Jan 2006 15:04:05 +0000",
           "Mon, 30 Feb 2024 15:04:05 +0000",
           "Mon, 29 Feb 2023 15:04:05 +0000",
           "Mon, 02 Jan 2006 24:00:00 +0000",
           "Mon, 02 Jan 2006 15:60:05 +0000",
           "Mon, 02 Jan 2006 15:04:05 +0000 ",
           "2006-01-02T15:04:05Z",
       }) {
    // Every refusal, whether for form or for range, gives the same "not in this layout" text.
    auto [t, err] = ParseRFC1123Z(text);
    ASSERT_NE(err, nullptr) << text;
    EXPECT_EQ(err->Error(), std::string("parsing time \"") + text +
                                "\" as \"Mon, 02 Jan 2006 15:04:05 -0700\": not in this layout");
  }
}

}  // namespace
}  // namespace common::app
