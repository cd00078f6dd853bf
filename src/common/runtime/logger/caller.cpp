#include "common/runtime/logger/caller.h"

#include <unwind.h>

#include <string_view>

#include "common/exception/frame_table.h"

namespace common::runtime::logger {
namespace {

namespace frames = common::exception::frames;

struct Walk {
  std::string_view siteFile;
  std::uintptr_t returnAddress;
  int levels;
  bool anchored = false;  // the calling frame was met
  int passed = -1;        // levels walked beyond the site; -1 until the site is known
  std::optional<CallSite> found{};
};

// One call level: a source position; the file is none where the table has no entry.
struct Level {
  std::uint32_t file;
  std::uint32_t line;
};

std::string PathOf(std::uint32_t file) {
  std::string path;
  frames::Table::Own()->AppendPath(path, file);
  return path;
}

// Counts one call level; true when it is the one looked for.
bool Count(Walk& walk, const Level& level, bool atAnchor) {
  if (walk.passed < 0) {
    if (atAnchor) {
      if (level.file != 0 && PathOf(level.file) == walk.siteFile) walk.passed = 0;
      return false;
    }
    walk.passed = 0;
  }
  if (++walk.passed < walk.levels) return false;
  if (level.file != 0) walk.found = CallSite{PathOf(level.file), static_cast<int>(level.line)};
  return true;
}

// The levels of one physical frame, innermost first: the position of the call instruction, then
// each inlined call it lies in, outward. Where the table has no entry, one level without a file.
bool VisitFrame(Walk& walk, std::uintptr_t pc, bool atAnchor) {
  const std::optional<frames::Table>& table = frames::Table::Own();
  frames::Location location;
  if (!table || !table->Lookup(pc - 1, location)) return Count(walk, Level{0, 0}, atAnchor);
  if (Count(walk, Level{location.file, location.line}, atAnchor)) return true;
  for (std::uint32_t call = location.inlined; call != 0;) {
    frames::Location site;
    if (!table->InlinedCall(call, site)) break;
    if (Count(walk, Level{site.file, site.line}, atAnchor)) return true;
    call = site.inlined;
  }
  return false;
}

// The unwinder reports return addresses; on Thumb code the one the logger saw carries a mode bit.
_Unwind_Reason_Code OnFrame(_Unwind_Context* context, void* data) {
  auto* walk = static_cast<Walk*>(data);
  const std::uintptr_t pc = _Unwind_GetIP(context);
  if (pc == 0) return _URC_END_OF_STACK;
  bool atAnchor = false;
  if (!walk->anchored) {
    if ((pc ^ walk->returnAddress) > 1) return _URC_NO_REASON;
    walk->anchored = true;
    atAnchor = true;
  }
  return VisitFrame(*walk, pc, atAnchor) ? _URC_END_OF_STACK : _URC_NO_REASON;
}

}  // namespace

std::optional<CallSite> LocateCaller(const std::source_location& site, int levels,
                                     std::uintptr_t returnAddress) {
  if (levels <= 0) return CallSite{site.file_name(), static_cast<int>(site.line())};
  Walk walk{site.file_name(), returnAddress, levels};
  _Unwind_Backtrace(&OnFrame, &walk);
  return walk.found;
}

}  // namespace common::runtime::logger
