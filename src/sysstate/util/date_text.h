#pragma once
// The date and time texts that the system's commands print, read into instants.
#include <string_view>
#include <utility>

#include "common/exception/error.h"
#include "common/format/rfc3339.h"

namespace sysstate::util {

using common::exception::Error;
using common::format::Time;

// A calendar date and wall-clock time without a zone.
struct CivilTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "2024-03-09 14:05" (blanks between date and time, hour of one or two digits, no seconds).
std::pair<CivilTime, Error> ReadDateMinutes(std::string_view text);

// "2024-03-09 14:05:07" (one blank, two digits each).
std::pair<CivilTime, Error> ReadDateSeconds(std::string_view text);

// "Sat Mar  9 14:05:07 2024", the C library's asctime form, with one or more blanks between parts.
std::pair<CivilTime, Error> ReadAnsiC(std::string_view text);

// The instant at which the process's local time zone (TZ honoured) shows `t`; an error when the
// platform cannot represent it.
std::pair<Time, Error> FromLocal(const CivilTime& t);

}  // namespace sysstate::util
