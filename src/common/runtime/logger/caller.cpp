#include "common/runtime/logger/caller.h"

#include <string_view>

#include "common/exception/backtrace_state.h"

namespace common::runtime::logger {
namespace {

struct Walk {
  std::string_view siteFile;
  std::uintptr_t returnAddress;
  int levels;
  std::uintptr_t anchor = 0;  // the pc of the calling frame, once met
  int passed = -1;            // levels walked beyond the site; -1 until the site is known
  std::optional<CallSite> found{};
};

// The unwinder reports the address of the call instruction: one byte, or two on Thumb code whose
// return addresses carry a mode bit, before the return address.
bool IsCallOf(std::uintptr_t pc, std::uintptr_t returnAddress) {
  return pc < returnAddress && returnAddress - pc <= 2;
}

// Frames come innermost first, each inlined call as a frame of its own with the pc of the physical
// frame holding it. The frames at the calling pc are the logger's inlined entry point, then the
// site (known by its file), then functions the site is inlined into. Where the debug information
// lacks the inlined frames, the last frame at that pc stands for the site.
int OnFrame(void* data, std::uintptr_t pc, const char* file, int line, const char*) {
  auto* walk = static_cast<Walk*>(data);
  if (walk->anchor == 0) {
    if (!IsCallOf(pc, walk->returnAddress)) return 0;
    walk->anchor = pc;
  }
  if (walk->passed < 0) {
    if (pc == walk->anchor) {
      if (file != nullptr && walk->siteFile == file) walk->passed = 0;
      return 0;
    }
    walk->passed = 0;
  }
  if (++walk->passed < walk->levels) return 0;
  if (file != nullptr) walk->found = CallSite{file, line};
  return 1;
}

void OnError(void*, const char*, int) {}

}  // namespace

std::optional<CallSite> LocateCaller(const std::source_location& site, int levels,
                                     std::uintptr_t returnAddress) {
  if (levels <= 0) return CallSite{site.file_name(), static_cast<int>(site.line())};
  backtrace_state* state = common::exception::BacktraceState();
  if (state == nullptr) return std::nullopt;
  Walk walk{site.file_name(), returnAddress, levels};
  backtrace_full(state, 0, &OnFrame, &OnError, &walk);
  return walk.found;
}

}  // namespace common::runtime::logger
