#pragma once
// Reading the login history that the `last` command prints.
#include <string_view>

namespace sysstate::util {

// Whether `line` is the trailer "wtmp begins <date>" that follows the history's entries; it is
// neither a login nor a reboot.
bool IsHistoryTrailer(std::string_view line);

}  // namespace sysstate::util
