/*
 * Reads the wall and monotonic clocks through clock_gettime and turns each timespec into the
 * chrono or Time form the header declares; the timespec starts zeroed before the read.
 */
#include "common/format/clock.h"

#include <time.h>

namespace common::format {
namespace {

timespec ClockTime(clockid_t clock) {
  timespec ts{};
  ::clock_gettime(clock, &ts);
  return ts;
}

timespec WallClock() { return ClockTime(CLOCK_REALTIME); }

}  // namespace

TimePoint SystemNow() {
  const timespec ts = WallClock();
  // Seconds and nanoseconds are summed, then cast to the time point's duration.
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(ts.tv_sec) +
                                                                   std::chrono::nanoseconds(ts.tv_nsec)));
}

std::chrono::nanoseconds MonotonicNow() {
  const timespec ts = ClockTime(CLOCK_MONOTONIC);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

Time Time::Now() {
  const timespec ts = WallClock();
  return Time{ts.tv_sec, static_cast<std::int32_t>(ts.tv_nsec)};
}

}  // namespace common::format
