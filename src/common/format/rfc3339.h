#pragma once
// RFC 3339 time text: the one formatter and parser of the system.
#include <chrono>
#include <string>
#include <string_view>

#include "common/exception/error.h"

namespace common::format {

using TimePoint = std::chrono::system_clock::time_point;

// "2024-03-09T14:05:07.004211123Z": UTC, fraction of up to nine digits with trailing zeros
// dropped, none when zero; the year is written with at least four digits.
std::string FormatRFC3339(TimePoint t);

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm)" into an instant; an error on any other text.
std::pair<TimePoint, common::exception::Error> ParseRFC3339(std::string_view text);

// Days since 1970-01-01 for a proleptic Gregorian date, and back (no time zone involved).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d);
void CivilFromDays(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d);

}  // namespace common::format
