#pragma once
// Lexical path helpers over '/'-separated texts; nothing here touches the file system.
#include <string>
#include <string_view>

namespace common::runtime::util {

// The shortest path naming the same file as `path` by lexical processing alone: repeated and
// trailing separators, "." elements and resolvable ".." elements are removed; "" becomes ".".
std::string CleanPath(std::string_view path);

// The last element of `path` after trailing separators are dropped; "." for an empty path and
// "/" for a path made only of separators.
std::string BasePath(std::string_view path);

// Everything but the last element of `path`, cleaned; "." when `path` holds no directory.
std::string DirPath(std::string_view path);

// `dir` and `name` joined by one separator and cleaned; an empty `dir` leaves `name` alone.
std::string JoinPath(std::string_view dir, std::string_view name);

}  // namespace common::runtime::util
