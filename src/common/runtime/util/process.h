#pragma once
// Facts about the running process, each looked up once and kept for the life of the process.
// The invoked program path is the process's first command-line argument, read from
// /proc/self/cmdline on first use, so no start-up code has to hand it over.
#include <string>
#include <string_view>

namespace common::runtime::util {

// The last path element of the invoked program path ("plugin" for "/opt/x/plugin").
const std::string& ProcessName();

// The directory part of the invoked program path; "." when it names no directory.
const std::string& InvocationPath();

// The operating system's host name. The first successful answer is kept; while none has
// succeeded yet, a failing lookup returns `fallback`.
std::string Hostname(std::string_view fallback);

}  // namespace common::runtime::util
