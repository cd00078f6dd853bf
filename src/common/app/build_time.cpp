/*
 * Reads the build time in the RFC 1123 layout with a numeric zone. A Cursor consumes the
 * fixed-width fields in order and stops at the first mismatch; the fields are then range-checked,
 * and the local civil time less the zone offset becomes a Unix instant.
 */
#include "common/app/build_time.h"

#include <array>
#include <cstdint>

#include "common/format/cursor.h"
#include "common/format/format.h"

namespace common::app {
namespace {

using common::format::Time;

constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::pair<Time, common::exception::Error> ParseRFC1123Z(std::string_view text) {
  common::format::Cursor c(text);
  int weekday = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, zoneHours = 0,
      zoneMinutes = 0;
  // The weekday is not checked against the date.
  bool read = c.Name(kDays, weekday, false) && c.Char(',') && c.Char(' ') && c.Number(2, 2, day) &&
              c.Char(' ') && c.Name(kMonths, month, false) && c.Char(' ') && c.Number(4, 4, year) &&
              c.Char(' ') && c.Number(2, 2, hour) && c.Char(':') && c.Number(2, 2, minute) && c.Char(':') &&
              c.Number(2, 2, second) && c.Char(' ');
  // The sign is tried only when every field before it was read; without a '+', a '-' is required
  // next.
  const bool east = read && c.Char('+');
  read =
      read && (east || c.Char('-')) && c.Number(2, 2, zoneHours) && c.Number(2, 2, zoneMinutes) && c.AtEnd();
  // Name gives a zero-based index, so "Jan" becomes 1; a second of 60 and a zone hour above 23 are
  // not rejected by hour checks, only second > 59 is.
  ++month;
  if (!read || day < 1 || day > common::format::DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59 || zoneMinutes > 59) {
    return {Time{}, common::exception::Plain(common::format::Sprintf(
                        "parsing time \"%s\" as \"%s\": not in this layout", text, kRFC1123Z))};
  }
  // Example: "-0700" gives -25200, and local minus offset adds seven hours, so "15:04:05 -0700"
  // becomes 22:04:05 UTC.
  const std::int64_t offset = (east ? 1 : -1) * (zoneHours * 60 + zoneMinutes) * 60;
  const std::int64_t local =
      common::format::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second;
  return {Time::FromUnix(local - offset), nullptr};
}

}  // namespace common::app
