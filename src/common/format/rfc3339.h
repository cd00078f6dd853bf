#pragma once
// Instants and their RFC 3339 text: the one time formatter and parser of the system.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"
#include "common/format/time.h"

namespace common::format {

// "2024-03-09T14:05:07.004211123Z": UTC, fraction of up to nine digits with trailing zeros
// dropped, none when zero; the year is written with at least four digits.
std::string FormatRFC3339(Time t);
std::string FormatRFC3339(std::chrono::system_clock::time_point t);

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm)"; an error on any other text.
std::pair<Time, common::exception::Error> ParseRFC3339(std::string_view text);

// Days since 1970-01-01 for a proleptic Gregorian date, and back (no time zone involved).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d);
void CivilFromDays(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d);

// The number of days of month `m` (1 to 12) in year `y`.
int DaysInMonth(std::int64_t y, int m);

// Appends the UTC date and time of day of `unixSeconds`: year (at least four digits), month and day
// joined by `dateSep`, then `between`, then hour, minute and second (two digits each) joined by ':'.
void AppendDateTime(std::string& out, std::int64_t unixSeconds, char dateSep, char between);

}  // namespace common::format
