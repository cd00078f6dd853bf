#pragma once
// The build time's text form: RFC 1123 with a numeric zone.
#include <string_view>
#include <utility>

#include "common/exception/error.h"
#include "common/format/rfc3339.h"

namespace common::app {

// The layout of the build time, as a sample instant.
inline constexpr std::string_view kRFC1123Z = "Mon, 02 Jan 2006 15:04:05 -0700";

// Reads `text` in the kRFC1123Z layout (English day and month abbreviations, two-digit day,
// four-digit year, signed four-digit zone offset) into the instant it names. Any other text, or
// a date or time out of range, gives an error naming the text.
std::pair<common::format::Time, common::exception::Error> ParseRFC1123Z(std::string_view text);

}  // namespace common::app
