#pragma once
// Locating the code that called a logging operation.
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>

namespace common::runtime::logger {

// A source file path and line.
struct CallSite {
  std::string file;
  int line = 0;
};

// The call site `levels` calls further out than `site`, the place where the logger was called.
// `site` itself when `levels` is 0 or less; otherwise the stack is walked from the frame that
// `returnAddress` (where the logger's entry point returns to) lies in, inlined calls counting as
// levels. Calls the compiler turned into jumps leave no frame to count. None when the stack holds
// no such frame or it has no source position.
std::optional<CallSite> LocateCaller(const std::source_location& site, int levels,
                                     std::uintptr_t returnAddress);

}  // namespace common::runtime::logger
