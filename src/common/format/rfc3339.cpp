#include "common/format/rfc3339.h"

#include <charconv>

namespace common::format {

using common::exception::Error;
using common::exception::Plain;

// Howard Hinnant's civil calendar algorithms.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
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

namespace {

void AppendPadded(std::string& out, std::int64_t v, int width) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
  if (v < 0) out += '-';
  for (int pad = width - static_cast<int>(res.ptr - buf); pad > 0; --pad) out += '0';
  out.append(buf, res.ptr);
}

// Reads exactly `width` digits at `pos`.
bool ReadDigits(std::string_view s, std::size_t& pos, std::size_t width, int& value) {
  if (pos + width > s.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += width;
  return true;
}

bool Expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

Time Time::Now() { return FromTimePoint(std::chrono::system_clock::now()); }

Time Time::FromTimePoint(std::chrono::system_clock::time_point t) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  std::int64_t secs = ns / 1'000'000'000;
  std::int64_t frac = ns % 1'000'000'000;
  if (frac < 0) {
    frac += 1'000'000'000;
    --secs;
  }
  return Time{secs, static_cast<std::int32_t>(frac)};
}

std::string FormatRFC3339(std::chrono::system_clock::time_point t) {
  return FormatRFC3339(Time::FromTimePoint(t));
}

std::string FormatRFC3339(Time t) {
  const std::int64_t secs = t.unix;
  const std::int64_t frac = t.nanos;
  std::int64_t days = secs / 86400;
  std::int64_t rem = secs % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  std::string out;
  out.reserve(32);
  AppendPadded(out, y, 4);
  out += '-';
  AppendPadded(out, m, 2);
  out += '-';
  AppendPadded(out, d, 2);
  out += 'T';
  AppendPadded(out, rem / 3600, 2);
  out += ':';
  AppendPadded(out, rem / 60 % 60, 2);
  out += ':';
  AppendPadded(out, rem % 60, 2);
  if (frac != 0) {
    std::string digits;
    AppendPadded(digits, frac, 9);
    while (digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  out += 'Z';
  return out;
}

std::pair<Time, Error> ParseRFC3339(std::string_view s) {
  auto fail = [&] {
    return std::pair<Time, Error>{Time{}, Plain("cannot parse \"" + std::string(s) + "\" as RFC 3339 time")};
  };
  std::size_t pos = 0;
  int year, month, day, hour, minute, second;
  if (!ReadDigits(s, pos, 4, year) || !Expect(s, pos, '-') || !ReadDigits(s, pos, 2, month) ||
      !Expect(s, pos, '-') || !ReadDigits(s, pos, 2, day) || pos >= s.size() ||
      (s[pos] != 'T' && s[pos] != 't') || !ReadDigits(s, ++pos, 2, hour) || !Expect(s, pos, ':') ||
      !ReadDigits(s, pos, 2, minute) || !Expect(s, pos, ':') || !ReadDigits(s, pos, 2, second)) {
    return fail();
  }
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !leap) ||
      hour > 23 || minute > 59 || second > 59) {
    return fail();
  }
  std::int64_t nanos = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (digits < 9) {
        nanos = nanos * 10 + (s[pos] - '0');
        ++digits;
      }
      ++pos;
    }
    if (digits == 0) return fail();
    for (; digits < 9; ++digits) nanos *= 10;
  }
  std::int64_t offset = 0;
  if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    const int sign = s[pos++] == '-' ? -1 : 1;
    int oh, om;
    if (!ReadDigits(s, pos, 2, oh) || !Expect(s, pos, ':') || !ReadDigits(s, pos, 2, om) || oh > 23 ||
        om > 59) {
      return fail();
    }
    offset = sign * (oh * 3600 + om * 60);
  } else {
    return fail();
  }
  if (pos != s.size()) return fail();
  const std::int64_t secs =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
      minute * 60 + second - offset;
  return {Time{secs, static_cast<std::int32_t>(nanos)}, nullptr};
}

}  // namespace common::format
