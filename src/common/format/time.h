#pragma once
// The system's instant type.
#include <chrono>
#include <compare>
#include <cstdint>
#include <ctime>

namespace common::format {

// Every build uses the C library's 64-bit time: with a 32-bit time_t the devices would read,
// convert and stamp wrong dates from 2038-01-19T03:14:08Z on.
static_assert(sizeof(std::time_t) == 8, "build with -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64");

// An instant in UTC with nanoseconds. Unlike a nanosecond std::chrono time point it reaches the
// year 1, the zero instant of stored records (0001-01-01T00:00:00Z).
struct Time {
  std::int64_t unix = kZeroUnix;  // whole seconds since 1970-01-01T00:00:00Z
  std::int32_t nanos = 0;         // 0 .. 999,999,999

  static constexpr std::int64_t kZeroUnix = -62135596800;  // 0001-01-01T00:00:00Z

  static Time Now();
  static Time FromUnix(std::int64_t seconds, std::int32_t nanos = 0) { return Time{seconds, nanos}; }
  static Time FromTimePoint(std::chrono::system_clock::time_point t);
  bool IsZero() const { return unix == kZeroUnix && nanos == 0; }
  friend auto operator<=>(const Time&, const Time&) = default;
};

}  // namespace common::format
