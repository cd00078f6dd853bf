/*
 * Converts destinations to and from their quoted JSON text, falling back to FILE whenever the
 * order is unset or out of range or the text is not recognised.
 */
#include "common/runtime/logger/destination.h"

#include "common/runtime/logger/text_util.h"

namespace common::runtime::logger {

Destination NormalizedDestination(const Destination& destination) {
  // MEMORY has order 2 and passes through unchanged; only an unset (0) or out-of-range order
  // becomes FILE.
  return destination.order < 1 || destination.order > 4 ? FILE : destination;
}

Destination DestinationFromJSON(std::string_view raw) {
  const std::string text = TrimUpper(raw);
  // MEMORY is absent from this list, so a raw "memory" upper-cases to "\"MEMORY\"", matches
  // nothing and yields FILE.
  for (const Destination& destination : {FILE, STDOUT, STDERR, DISCARD}) {
    if (text == destination.value) return destination;
  }
  return FILE;
}

std::pair<std::string, common::exception::Error> DestinationToJSON(const Destination& destination) {
  if (destination.value.empty()) return {"", common::exception::Plain("Destination has no JSON value")};
  return {std::string(destination.value), nullptr};
}

}  // namespace common::runtime::logger
