#pragma once
// Coded errors: a fixed code as message, an inner error, the call stack at creation, attributes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/exception/error.h"

namespace common::exception {

// Return addresses of a call chain, innermost first, at most 32.
class Stack {
 public:
  explicit Stack(std::vector<std::uintptr_t> pcs) : pcs_(std::move(pcs)) {}
  const std::vector<std::uintptr_t>& Frames() const { return pcs_; }
  // Verb 'v': entry 0, and with `plus` every further entry; other verbs write nothing.
  void Format(std::string& out, char verb, bool plus) const;

 private:
  std::vector<std::uintptr_t> pcs_;
};

// Appends the frames of a return address: "\t\t" function "\n\t" file ":" line "\n" for the
// function that made the call, then, with `wholeChain`, for each function it was inlined into,
// outward; "unknown", "unknown", 0 when the address cannot be resolved.
void formatStack(std::string& out, std::uintptr_t pc, bool wholeChain = true);

// Captures up to `max` return addresses, skipping `skip` frames above the caller of this function.
std::vector<std::uintptr_t> CaptureCallers(int skip, int max = 32);

// Attribute map of a coded error; values are kept in their rendered text form.
using Attributes = std::map<std::string, std::string>;

class Exception : public ErrorValue {
 public:
  // The code alone (the inner error's message is not appended).
  std::string Error() const override = 0;
  virtual const Attributes& GetData() const = 0;
  virtual std::string GetErrorCode() const = 0;
  virtual common::exception::Error GetInnerError() const = 0;
};

using ExceptionPtr = std::shared_ptr<const Exception>;

// A coded error with `code` and `inner` (may be none); captures the caller's stack, entry 0
// being the function that called New.
ExceptionPtr New(std::string code, common::exception::Error inner);

// The coded error inside `err`, or null when `err` is none or a plain error.
ExceptionPtr AsException(const common::exception::Error& err);

}  // namespace common::exception
