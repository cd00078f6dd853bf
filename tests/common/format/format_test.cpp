/*
 * Checks Sprintf's verb rules and its error markers, and formatting and parsing of RFC 3339 times.
 * Point shows how a user type joins in: Sprintf uses the FormatValue overload declared beside it,
 * and that overload reads the verb's plus flag. Parsing is checked against known instants and by
 * reading back what FormatRFC3339 writes.
 */
#include "common/format/format.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/format/rfc3339.h"

namespace common::format {
namespace {

struct Point {
  int x, y;
};
// The "+" flag selects the form with field names. A shared_ptr to Point renders as this form
// prefixed with "&", and an empty pointer renders as <nil>.
void FormatValue(std::string& out, const Point& p, Verb verb) {
  out += verb.plus ? Sprintf("{X:%d Y:%d}", p.x, p.y) : Sprintf("{%d %d}", p.x, p.y);
}

TEST(FormatTest, Verbs) {
  const std::string name = "who -b";
  const std::optional<int> none;
  const std::shared_ptr<Point> nil;
  const auto point = std::make_shared<Point>(Point{1, 2});
  const common::exception::Error noErr;
  struct Case {
    std::string got, want;
  } cases[] = {
      {Sprintf("%s %v", name, "x"), "who -b x"},
      {Sprintf("%d %v %x %x", 42, -7, 255, std::string("hi")), "42 -7 ff 6869"},
      {Sprintf("%v %v", true, false), "true false"},
      {Sprintf("%v %v %v %v", 1.5, 20.0, 1e21, 1e-5), "1.5 20 1e+21 1e-05"},
      {Sprintf("%v %+v %v", none, nil, noErr), "<nil> <nil> <nil>"},
      {Sprintf("%v %+v", Point{1, 2}, point), "{1 2} &{X:1 Y:2}"},
      {Sprintf("100%%"), "100%"},
      {Sprintf("%v", common::exception::Plain("plain")), "plain"},
      {Sprintf("a %s"), "a %!s(MISSING)"},
      {Sprintf("a", 1), "a%!(EXTRA 1)"},
      {Sprintf("%d", std::string("x")), "%!d(x)"},
      {Sprintf("%"), "%!(NOVERB)"},
      {Sprintf("%v", Time::FromUnix(1710000000, 500000000)), "2024-03-09 16:00:00.5 +0000 UTC"},
  };
  // The cases include hex of a string's bytes ("hi" gives 6869), the shortest form of each double
  // (20.0 gives 20, 1e21 gives exponent form), and the MISSING, EXTRA, wrong-type and NOVERB
  // markers.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Rfc3339Test, FormatsUtcWithTrimmedFraction) {
  // The zero Time is year 1, not the Unix epoch; FromUnix(-1) shows that instants before 1970
  // format as well.
  EXPECT_EQ(FormatRFC3339(Time{}), "0001-01-01T00:00:00Z");
  EXPECT_EQ(FormatRFC3339(Time::FromUnix(0)), "1970-01-01T00:00:00Z");
  EXPECT_EQ(FormatRFC3339(Time::FromUnix(1709993107, 4211123)), "2024-03-09T14:05:07.004211123Z");
  EXPECT_EQ(FormatRFC3339(Time::FromUnix(1709993107, 500000000)), "2024-03-09T14:05:07.5Z");
  EXPECT_EQ(FormatRFC3339(Time::FromUnix(-1)), "1969-12-31T23:59:59Z");
}

// "+05:30" is subtracted, so 19:35:07+05:30 is the same instant as 14:05:07Z.
TEST(Rfc3339Test, ParsesZonesAndFractions) {
  struct Case {
    const char* text;
    Time want;
  } cases[] = {
      {"2024-03-09T14:05:07Z", Time::FromUnix(1709993107)},
      {"2024-03-09T14:05:07.004211123Z", Time::FromUnix(1709993107, 4211123)},
      {"2024-03-09T19:35:07+05:30", Time::FromUnix(1709993107)},
      {"0001-01-01T00:00:00Z", Time{}},
  };
  for (const auto& c : cases) {
    auto [t, err] = ParseRFC3339(c.text);
    EXPECT_EQ(err, nullptr) << c.text;
    EXPECT_EQ(t, c.want) << c.text;
    // Formatting the parsed time and parsing it again must give the same instant.
    EXPECT_EQ(ParseRFC3339(FormatRFC3339(t)).first, t) << c.text;
  }
  // Rejected inputs: an empty string, a date without a time, month 13, February 29 in 2023, a
  // missing zone, an empty fraction, and bytes after the zone.
  for (const char* bad : {"", "2024-03-09", "2024-13-01T00:00:00Z", "2023-02-29T00:00:00Z",
                          "2024-03-09T14:05:07", "2024-03-09T14:05:07.Z", "2024-03-09T14:05:07Zx"}) {
    EXPECT_NE(ParseRFC3339(bad).second, nullptr) << bad;
  }
}

}  // namespace
}  // namespace common::format
