#pragma once
// The system's clocks. They read the C library's clock_gettime with 64-bit time, never
// std::chrono::system_clock::now: the C++ library of the 32-bit device was built with 32-bit time,
// so its clock goes wrong once the device's clock passes 2038.
#include <chrono>
#include <functional>

#include "common/format/time.h"

namespace common::format {

// Nanoseconds since the epoch, as log records are stamped; reaches the year 2262.
using TimePoint = std::chrono::system_clock::time_point;

// The current wall-clock time.
TimePoint SystemNow();

// Time since an arbitrary fixed start that no change of the wall clock moves: for limits on waits.
std::chrono::nanoseconds MonotonicNow();

// Sources of the current time, held by the components that stamp or compare times so that tests
// can fix them.
using Clock = std::function<Time()>;
using TimePointClock = std::function<TimePoint()>;

}  // namespace common::format
