#pragma once
// The source of record times; tests hand in a fixed one.
#include <chrono>
#include <functional>

namespace common::runtime::logger {

using TimePoint = std::chrono::system_clock::time_point;
using Clock = std::function<TimePoint()>;

// The system clock.
inline TimePoint SystemNow() { return std::chrono::system_clock::now(); }

}  // namespace common::runtime::logger
