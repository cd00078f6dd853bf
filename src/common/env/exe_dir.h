#pragma once
// The directory of the running program, from the path it was started by.
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"

namespace common::env {

// The directory part of `argv0` ("." when it has no slash), made absolute against the working
// directory and cleaned; the coded error "EnvUnableToGetExeDirectory" over the operating-system
// error when the working directory cannot be determined.
std::pair<std::string, common::exception::Error> ExeDirOf(std::string_view argv0);

// The absolute `path` with "." and ".." resolved lexically and without repeated or trailing
// slashes ("/" stays "/"). REQUIRES: `path` starts with "/".
std::string CleanPath(std::string_view path);

}  // namespace common::env
