/*
 * Splits a system clock instant into whole Unix seconds and a nanosecond remainder that is never
 * negative.
 */
#include "common/format/time.h"

namespace common::format {

Time Time::FromTimePoint(std::chrono::system_clock::time_point t) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  std::int64_t secs = ns / 1'000'000'000;
  std::int64_t frac = ns % 1'000'000'000;
  // Truncating division leaves a negative remainder before the epoch: -1 ns gives secs 0 and frac
  // -1, which becomes -1 s and 999,999,999 ns.
  if (frac < 0) {
    frac += 1'000'000'000;
    --secs;
  }
  return Time{secs, static_cast<std::int32_t>(frac)};
}

}  // namespace common::format
