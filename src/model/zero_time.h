#pragma once
// The zero instant of stored records.
#include "common/format/rfc3339.h"

namespace model {

// 0001-01-01T00:00:00Z, the time that records hold until one is set.
inline constexpr common::format::Time ZeroTime{};

}  // namespace model
