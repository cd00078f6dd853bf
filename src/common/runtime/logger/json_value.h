#pragma once
// Compact JSON text of arbitrary values, written with the system's own JSON primitives.
#include <nlohmann/json.hpp>
#include <string>

namespace common::runtime::logger {

// Appends `value` as compact JSON (object keys in sorted order). Returns false, with `out` in an
// unspecified state, when the value has no JSON form (a NaN or infinite number, binary data).
bool AppendJSON(std::string& out, const nlohmann::json& value, bool escapeHTML);

}  // namespace common::runtime::logger
