#pragma once
// What the change detection remembers between processes, as stored in the checksum file.
#include <string>

#include "common/format/rfc3339.h"
#include "common/json/fields.h"

namespace model {

struct ChecksumConfig {
  std::string Value;                        // checksum of the last reported state
  common::format::Time LastSnapshotSentAt;  // when the last full snapshot was sent; ZeroTime if never
  friend bool operator==(const ChecksumConfig&, const ChecksumConfig&) = default;
};

inline const common::json::Fields<ChecksumConfig>& JsonFields(const ChecksumConfig*) {
  namespace json = common::json;
  static const json::Fields<ChecksumConfig> fields = {
      json::Member("Value", &ChecksumConfig::Value),
      json::Member("LastSnapshotSentAt", &ChecksumConfig::LastSnapshotSentAt),
  };
  return fields;
}

}  // namespace model
