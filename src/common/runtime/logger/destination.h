#pragma once
// Where a logger's records go.
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"

namespace common::runtime::logger {

// A destination: `order` and its JSON text `value` (quotes included). MEMORY shares order 2
// with STDOUT; the two differ by their text, and equality compares both fields.
struct Destination {
  int order = 0;
  std::string_view value;
  friend bool operator==(const Destination&, const Destination&) = default;
};

inline constexpr Destination FILE{1, "\"FILE\""};
inline constexpr Destination STDOUT{2, "\"STDOUT\""};
inline constexpr Destination STDERR{3, "\"STDERR\""};
inline constexpr Destination DISCARD{4, "\"DISCARD\""};
inline constexpr Destination MEMORY{2, "\"MEMORY\""};

// `destination`, or FILE when its order is outside 1 to 4 (the unset value among them).
Destination NormalizedDestination(const Destination& destination);

// FILE, STDOUT, STDERR or DISCARD when `raw` (the raw JSON text of a value), trimmed and
// upper-cased, is its JSON text; FILE for anything else, MEMORY included. Never fails.
Destination DestinationFromJSON(std::string_view raw);

// The JSON text of `destination`; an error when it was never set (no JSON text).
std::pair<std::string, common::exception::Error> DestinationToJSON(const Destination& destination);

}  // namespace common::runtime::logger
