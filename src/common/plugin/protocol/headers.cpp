/*
 * Reads and replaces a header's value list in the underlying sorted map. Reads go through find, so
 * looking up a missing key never inserts it.
 */
#include "common/plugin/protocol/headers.h"

#include <utility>

namespace common::plugin::protocol {

std::string Headers::GetKeyValue(const HeaderKey& key) const {
  const auto it = find(key);
  if (it == end() || it->second.empty()) return "";
  return it->second.front();
}

std::optional<std::vector<std::string>> Headers::GetKeyValues(const HeaderKey& key) const {
  const auto it = find(key);
  if (it == end()) return std::nullopt;
  return it->second;
}

// operator[] inserts a missing key, so after this the key always holds one value.
void Headers::SetKeyValue(const HeaderKey& key, std::string value) {
  (*this)[key] = std::vector<std::string>{std::move(value)};
}

void Headers::SetKeyValues(const HeaderKey& key, std::vector<std::string> values) {
  (*this)[key] = std::move(values);
}

}  // namespace common::plugin::protocol
