#pragma once
// Instants and their RFC 3339 text: the one time formatter and parser of the system.
#include <chrono>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"

namespace common::format {

// An instant in UTC with nanoseconds. Unlike a nanosecond std::chrono time point it reaches the
// year 1, the zero instant of stored records (0001-01-01T00:00:00Z).
struct Time {
  std::int64_t unix = kZeroUnix;  // whole seconds since 1970-01-01T00:00:00Z
  std::int32_t nanos = 0;         // 0 .. 999,999,999

  static constexpr std::int64_t kZeroUnix = -62135596800;  // 0001-01-01T00:00:00Z

  static Time Now();
  static Time FromUnix(std::int64_t seconds, std::int32_t nanos = 0) { return Time{seconds, nanos}; }
  static Time FromTimePoint(std::chrono::system_clock::time_point t);
  bool IsZero() const { return unix == kZeroUnix && nanos == 0; }
  friend auto operator<=>(const Time&, const Time&) = default;
};

// "2024-03-09T14:05:07.004211123Z": UTC, fraction of up to nine digits with trailing zeros
// dropped, none when zero; the year is written with at least four digits.
std::string FormatRFC3339(Time t);
std::string FormatRFC3339(std::chrono::system_clock::time_point t);

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm)"; an error on any other text.
std::pair<Time, common::exception::Error> ParseRFC3339(std::string_view text);

// Days since 1970-01-01 for a proleptic Gregorian date, and back (no time zone involved).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d);
void CivilFromDays(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d);

}  // namespace common::format
