#pragma once
// The process's one libbacktrace state: it reads the binary's debug information once, for the
// frames of coded errors and for the logger's caller lookup alike.
#include <backtrace.h>

namespace common::exception {

backtrace_state* BacktraceState();

}  // namespace common::exception
