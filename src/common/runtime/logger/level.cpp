/*
 * Resolves unset levels to INFO and converts levels to and from their quoted JSON text.
 */
#include "common/runtime/logger/level.h"

#include "common/runtime/logger/text_util.h"

namespace common::runtime::logger {

// An unset level is detected by its empty name rather than its order, because OFF also has order
// 0.
LogLevel EffectiveLevel(const LogLevel& level) { return level.name.empty() ? INFO : level; }

LogLevel LogLevelFromJSON(std::string_view raw) {
  const std::string text = TrimUpper(raw);
  // Example: a raw ` "debug" ` trims and upper-cases to "\"DEBUG\"" and matches DEBUG.
  for (const LogLevel& level : {OFF, FATAL, ERROR, WARN, INFO, DEBUG, TRACE}) {
    if (text == level.value) return level;
  }
  return INFO;
}

std::pair<std::string, common::exception::Error> LogLevelToJSON(const LogLevel& level) {
  if (level.value.empty()) return {"", common::exception::Plain("LogLevel has no JSON value")};
  return {std::string(level.value), nullptr};
}

}  // namespace common::runtime::logger
