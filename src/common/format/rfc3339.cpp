/*
 * Converts between Time and RFC 3339 text. Civil dates map to and from day counts since
 * 1970-01-01. AppendDateTime splits Unix seconds into a day count and a second of the day and
 * writes both padded, and FormatRFC3339 adds the fraction and "Z". ParseRFC3339 reads the fields
 * with a Cursor, checks their ranges and the month's length, then turns date, time and zone offset
 * back into Unix seconds.
 */
#include "common/format/rfc3339.h"

#include <charconv>

#include "common/format/cursor.h"

namespace common::format {

using common::exception::Error;
using common::exception::Plain;

// Howard Hinnant's civil calendar algorithms.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March here, so January and February count with the previous year and a leap day
  // ends its year.
  y -= m <= 2;
  // Division rounding down, also for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // So 1970-01-01 yields 0 and 2000-03-01 yields 11017.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

int DaysInMonth(std::int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 1900 is not a leap year, 2000 is.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

namespace {

void AppendPadded(std::string& out, std::int64_t v, int width) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
  if (v < 0) out += '-';
  // Width counts digits, not the sign: -5 at width 4 gives "-0005".
  for (int pad = width - static_cast<int>(res.ptr - buf); pad > 0; --pad) out += '0';
  out.append(buf, res.ptr);
}

}  // namespace

std::string FormatRFC3339(std::chrono::system_clock::time_point t) {
  return FormatRFC3339(Time::FromTimePoint(t));
}

void AppendDateTime(std::string& out, std::int64_t unixSeconds, char dateSep, char between) {
  std::int64_t days = unixSeconds / 86400;
  std::int64_t rem = unixSeconds % 86400;
  // Seconds before 1970 round down: -1 becomes day -1, second 86399, that is 1969-12-31 23:59:59.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  AppendPadded(out, y, 4);
  out += dateSep;
  AppendPadded(out, m, 2);
  out += dateSep;
  AppendPadded(out, d, 2);
  out += between;
  AppendPadded(out, rem / 3600, 2);
  out += ':';
  AppendPadded(out, rem / 60 % 60, 2);
  out += ':';
  AppendPadded(out, rem % 60, 2);
}

std::string FormatRFC3339(Time t) {
  const std::int64_t frac = t.nanos;
  std::string out;
  out.reserve(32);
  AppendDateTime(out, t.unix, '-', 'T');
  if (frac != 0) {
    std::string digits;
    // Nine digits are written, then trailing zeros dropped: 500000000 nanoseconds become "5"; a
    // nonzero fraction always keeps a nonzero last digit.
    AppendPadded(digits, frac, 9);
    while (digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  out += 'Z';
  return out;
}

std::pair<Time, Error> ParseRFC3339(std::string_view s) {
  // The error quotes the whole input.
  auto fail = [&] {
    return std::pair<Time, Error>{Time{}, Plain("cannot parse \"" + std::string(s) + "\" as RFC 3339 time")};
  };
  Cursor c(s);
  int year, month, day, hour, minute, second;
  if (!c.Number(4, 4, year) || !c.Char('-') || !c.Number(2, 2, month) || !c.Char('-') ||
      !c.Number(2, 2, day) || !(c.Char('T') || c.Char('t')) || !c.Number(2, 2, hour) || !c.Char(':') ||
      !c.Number(2, 2, minute) || !c.Char(':') || !c.Number(2, 2, second)) {
    return fail();
  }
  // A leap second 60 is rejected; February 29 passes only in leap years.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return fail();
  }
  std::int64_t nanos = 0;
  if (c.Char('.')) {
    int digits = 0, digit = 0;
    while (c.Number(1, 1, digit)) {
      // Digits past the ninth are read and dropped, not rounded.
      if (digits < 9) {
        nanos = nanos * 10 + digit;
        ++digits;
      }
    }
    if (digits == 0) return fail();
    // Scales to nanoseconds: ".5" gives 500000000.
    for (; digits < 9; ++digits) nanos *= 10;
  }
  std::int64_t offset = 0;
  const bool east = c.Char('+');
  if (east || c.Char('-')) {
    int oh, om;
    if (!c.Number(2, 2, oh) || !c.Char(':') || !c.Number(2, 2, om) || oh > 23 || om > 59) return fail();
    // The offset is subtracted below: 12:00:00+02:00 is 10:00:00 UTC.
    offset = (east ? 1 : -1) * (oh * 3600 + om * 60);
  } else if (!c.Char('Z') && !c.Char('z')) {
    return fail();
  }
  // Any text after the zone fails.
  if (!c.AtEnd()) return fail();
  const std::int64_t secs =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
      minute * 60 + second - offset;
  return {Time{secs, static_cast<std::int32_t>(nanos)}, nullptr};
}

}  // namespace common::format
