#pragma once
// Finding a program the way the shell does.
#include <string>
#include <string_view>
#include <utility>

namespace common::env {

// The path of the executable file `name`: `name` itself when it holds a slash, else the first
// executable regular file `dir/name` for the directories of `searchPath` (PATH syntax, absolute
// directories only: see ChildSearchPath). Returns the path and 0, or "" and ENOENT, or EACCES when
// only files that cannot be executed were found.
std::pair<std::string, int> LookPath(std::string_view name, std::string_view searchPath);

}  // namespace common::env
