#pragma once
// Trimming of ASCII white space. (Command output is trimmed of Unicode white space by
// common/env's TrimSpace.)
#include <string_view>

namespace common::format {

// `s` without leading and trailing ASCII white space (space, \t, \n, \v, \f, \r).
std::string_view TrimBlanks(std::string_view s);

}  // namespace common::format
