#include <unwind.h>

#include "common/exception/exception.h"
#include "common/exception/frame_table.h"

namespace common::exception {

namespace {

struct Capture {
  int skip;
  int max;
  std::vector<std::uintptr_t>* pcs;
};

_Unwind_Reason_Code OnFrame(_Unwind_Context* context, void* data) {
  auto* c = static_cast<Capture*>(data);
  if (c->skip > 0) {
    --c->skip;
    return _URC_NO_REASON;
  }
  const std::uintptr_t pc = _Unwind_GetIP(context);
  if (pc == 0) return _URC_END_OF_STACK;
  c->pcs->push_back(pc);
  return static_cast<int>(c->pcs->size()) >= c->max ? _URC_END_OF_STACK : _URC_NO_REASON;
}

}  // namespace

[[gnu::noinline]] std::vector<std::uintptr_t> CaptureCallers(int skip, int max) {
  std::vector<std::uintptr_t> pcs;
  pcs.reserve(static_cast<std::size_t>(max));
  // The unwinder starts at this function: skip it too, so that `skip` counts from its caller.
  Capture capture{skip + 1, max, &pcs};
  _Unwind_Backtrace(&OnFrame, &capture);
  return pcs;
}

void formatStack(std::string& out, std::uintptr_t pc, bool wholeChain) {
  // Resolve the call instruction, not the return address after it.
  frames::AppendFrames(frames::Table::Own(), out, pc == 0 ? 0 : pc - 1, wholeChain);
}

void Stack::Format(std::string& out, char verb, bool plus) const {
  if (verb != 'v' || pcs_.empty()) return;
  // Without "+" only the caller of New: the innermost frame of entry 0.
  formatStack(out, pcs_[0], plus);
  if (!plus) return;
  for (std::size_t i = 1; i < pcs_.size(); ++i) formatStack(out, pcs_[i], true);
}

}  // namespace common::exception
