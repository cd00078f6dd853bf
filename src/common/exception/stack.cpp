#include <backtrace.h>
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "common/exception/backtrace_state.h"
#include "common/exception/exception.h"

namespace common::exception {

namespace {

struct Capture {
  int skip;
  int max;
  std::vector<std::uintptr_t>* pcs;
};

struct Frame {
  std::string function = "unknown";
  std::string file = "unknown";
  int line = 0;
  int pcinfoFrames = 0;  // more than one: the address lies in inlined code
};

std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                        &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

}  // namespace

backtrace_state* BacktraceState() {
  // Made on first use, so that processes that never render a frame never read debug information.
  static backtrace_state* state = backtrace_create_state(nullptr, /*threaded=*/1, nullptr, nullptr);
  return state;
}

[[gnu::noinline]] std::vector<std::uintptr_t> CaptureCallers(int skip, int max) {
  std::vector<std::uintptr_t> pcs;
  pcs.reserve(static_cast<std::size_t>(max));
  Capture capture{skip, max, &pcs};
  // Skip this function too, so that `skip` counts from its caller.
  backtrace_simple(
      BacktraceState(), skip + 1,
      [](void* data, std::uintptr_t pc) -> int {
        auto* c = static_cast<Capture*>(data);
        c->pcs->push_back(pc);
        return static_cast<int>(c->pcs->size()) >= c->max ? 1 : 0;
      },
      nullptr, &capture);
  return pcs;
}

void formatStack(std::string& out, std::uintptr_t pc) {
  Frame frame;
  // Resolve the call instruction, not the return address after it.
  backtrace_pcinfo(
      BacktraceState(), pc - 1,
      [](void* data, std::uintptr_t, const char* file, int line, const char* function) -> int {
        auto* f = static_cast<Frame*>(data);
        if (function == nullptr && file == nullptr) return 0;
        // The innermost frame holds the call instruction: its file and line are the call's.
        if (f->pcinfoFrames++ == 0) {
          if (function != nullptr) f->function = Demangle(function);
          if (file != nullptr) f->file = file;
          f->line = line;
        }
        return 0;
      },
      [](void*, const char*, int) {}, &frame);
  // Debug information names a function without its scope; the symbol table has the full name,
  // which is the right one unless the address lies in inlined code.
  if (frame.pcinfoFrames <= 1) {
    backtrace_syminfo(
        BacktraceState(), pc - 1,
        [](void* data, std::uintptr_t, const char* symname, std::uintptr_t, std::uintptr_t) {
          if (symname != nullptr) static_cast<Frame*>(data)->function = Demangle(symname);
        },
        [](void*, const char*, int) {}, &frame);
  }
  out += "\t\t";
  out += frame.function;
  out += "\n\t";
  out += frame.file;
  out += ':';
  out += std::to_string(frame.line);
  out += '\n';
}

void Stack::Format(std::string& out, char verb, bool plus) const {
  if (verb != 'v' || pcs_.empty()) return;
  formatStack(out, pcs_[0]);
  if (!plus) return;
  for (std::size_t i = 1; i < pcs_.size(); ++i) formatStack(out, pcs_[i]);
}

}  // namespace common::exception
