#pragma once
// Small text helpers of the logging package.
#include <string>
#include <string_view>

namespace common::runtime::logger {

// `s` without leading and trailing ASCII white space, and with ASCII letters upper-cased.
std::string TrimUpper(std::string_view s);

}  // namespace common::runtime::logger
