#pragma once
// Log levels: the rank used for filtering, the six-character column text and the JSON text.
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"

namespace common::runtime::logger {

// A level. `order` ranks verbosity (higher is more verbose), `name` is the text record's level
// column and `value` the JSON text, quotes included. The seven constants below refer to static
// texts; a level that was never set has order 0 and empty texts. Equal only when all three are.
struct LogLevel {
  int order = 0;
  std::string_view name;
  std::string_view value;
  friend bool operator==(const LogLevel&, const LogLevel&) = default;
};

inline constexpr LogLevel OFF{0, "OFF   ", "\"OFF\""};
inline constexpr LogLevel FATAL{10, "FATAL ", "\"FATAL\""};
inline constexpr LogLevel ERROR{20, "ERROR ", "\"ERROR\""};
inline constexpr LogLevel WARN{30, "WARN  ", "\"WARN\""};
inline constexpr LogLevel INFO{40, "INFO  ", "\"INFO\""};
inline constexpr LogLevel DEBUG{50, "DEBUG ", "\"DEBUG\""};
inline constexpr LogLevel TRACE{60, "TRACE ", "\"TRACE\""};

// `level`, or INFO when it was never set (empty name).
LogLevel EffectiveLevel(const LogLevel& level);

// The level whose JSON text matches `raw` (the raw JSON text of a value) once surrounding white
// space is removed and letters are upper-cased; INFO for anything else. Never fails.
LogLevel LogLevelFromJSON(std::string_view raw);

// The JSON text of `level`; an error when it was never set (no JSON text).
std::pair<std::string, common::exception::Error> LogLevelToJSON(const LogLevel& level);

}  // namespace common::runtime::logger
