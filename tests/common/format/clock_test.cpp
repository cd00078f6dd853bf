#include "common/format/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace common::format {
namespace {

// The build's time_t, and the C library clock that the system's clock reads, are 64-bit on the
// 32-bit device as on the host; the clock agrees with the C library's own.
TEST(Clock, ReadsTheCLibraryClockWith64BitTime) {
  EXPECT_EQ(sizeof(std::time_t), 8u);
  EXPECT_EQ(sizeof(timespec::tv_sec), 8u);
  const std::time_t before = std::time(nullptr);
  const Time now = Time::Now();
  const Time point = Time::FromTimePoint(SystemNow());
  const std::time_t after = std::time(nullptr);
  EXPECT_GE(now.unix, before);
  EXPECT_LE(point.unix, after);
  EXPECT_LE(now, point);
}

}  // namespace
}  // namespace common::format
