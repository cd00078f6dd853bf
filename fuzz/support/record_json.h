#pragma once
// The checks every collected record must pass on its way to the answer and the checksum.
#include <nlohmann/json.hpp>

#include "fuzz/support/check.h"
#include "systemState/system_state.h"
#include "systemState/system_state_json.h"

namespace fuzz {

// Writes `record` in both of its JSON forms; each must succeed and be valid JSON (and so valid
// UTF-8). Returns the answer body parsed back.
inline nlohmann::json CheckWritesAsJSON(const systemState::SystemStateCollection& record) {
  auto [indented, indentErr] = systemState::MarshalIndented(record);
  Check(indentErr == nullptr, "the answer body could not be written");
  auto [compact, compactErr] = systemState::MarshalCompact(record);
  Check(compactErr == nullptr, "the checksummed form could not be written");
  auto parsed = nlohmann::json::parse(indented, nullptr, false);
  Check(!parsed.is_discarded(), "the answer body is not valid JSON");
  Check(nlohmann::json::accept(compact), "the checksummed form is not valid JSON");
  return parsed;
}

}  // namespace fuzz
