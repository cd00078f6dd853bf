#pragma once
// Pieces of the text record: "2024/03/09 14:05:07.004211 host service transaction dir/file.cpp:12: INFO
// message".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/format/clock.h"
#include "common/runtime/logger/caller.h"

namespace common::runtime::logger {

// Appends `v` in decimal, filled with leading zeros to at least `width` digits.
void itoa(std::string& out, std::uint64_t v, int width);

// Appends `t` in UTC as "2024/03/09 14:05:07.004211" (microseconds, truncated).
void formatTime(std::string& out, format::TimePoint t);

// Appends the caller column: the path shortened to what follows its second "/" from the end
// (not counting a "/" in first position), ":", the line and ":"; "????:0:" without a caller.
void formatFileName(std::string& out, const std::optional<CallSite>& caller);

// Appends the header: time, host, service, transaction, caller and level name, each followed by
// one space.
void formatHeader(std::string& out, format::TimePoint t, std::string_view host, std::string_view service,
                  std::string_view transaction, const std::optional<CallSite>& caller,
                  std::string_view levelName);

}  // namespace common::runtime::logger
