/*
 * Coded errors: New records the caller's stack and builds the concrete kind through newException,
 * and Format renders code, attributes, frames and inner error in that order, recursing through
 * nested errors. AsException recovers the coded interface from a generic Error.
 */
#include "common/exception/exception.h"

#include "common/exception/exception_internal.h"

namespace common::exception {

namespace {

class exceptionImpl final : public Exception {
 public:
  exceptionImpl(std::string code, common::exception::Error inner, std::shared_ptr<const Stack> callers,
                std::shared_ptr<const Attributes> data)
      : errorCode_(std::move(code)),
        inner_(std::move(inner)),
        callers_(std::move(callers)),
        data_(std::move(data)) {}

  std::string Error() const override { return errorCode_; }
  const Attributes& GetData() const override {
    // New passes no attributes, so a shared empty map lets GetData return a reference either way.
    static const Attributes empty;
    return data_ ? *data_ : empty;
  }
  std::string GetErrorCode() const override { return errorCode_; }
  common::exception::Error GetInnerError() const override { return inner_; }

  // 's' writes the code and a newline only; 'v' adds the attribute line, the stack and the inner
  // error; every other verb appends nothing.
  void Format(std::string& out, char verb, bool plus) const override {
    if (verb == 's') {
      out += errorCode_;
      out += '\n';
      return;
    }
    if (verb != 'v') return;
    out += errorCode_;
    out += '\n';
    if (data_ && !data_->empty()) {
      // std::map yields keys in sorted order: attributes {a:1, b:2} render as "\tdata-map[a:1
      // b:2]" followed by a newline.
      out += "\tdata-map[";
      bool first = true;
      for (const auto& [key, value] : *data_) {
        if (!first) out += ' ';
        first = false;
        out += key;
        out += ':';
        out += value;
      }
      out += "]\n";
    }
    if (callers_) callers_->Format(out, 'v', plus);
    if (inner_) {
      // A plain inner error appends its message, while a coded one recurses with the same verb and
      // flag.
      inner_->Format(out, 'v', plus);
      out += '\n';
    }
  }

 private:
  std::string errorCode_;
  common::exception::Error inner_;
  std::shared_ptr<const Stack> callers_;
  std::shared_ptr<const Attributes> data_;
};

}  // namespace

ExceptionPtr newException(std::string code, Error inner, std::shared_ptr<const Stack> callers,
                          std::shared_ptr<const Attributes> data) {
  return std::make_shared<exceptionImpl>(std::move(code), std::move(inner), std::move(callers),
                                         std::move(data));
}

// Not inlined, so that the frames skipped below are always these.
[[gnu::noinline]] ExceptionPtr New(std::string code, Error inner) {
  // Skip New itself: entry 0 is its caller.
  auto callers = std::make_shared<const Stack>(CaptureCallers(1));
  return newException(std::move(code), std::move(inner), std::move(callers), nullptr);
}

ExceptionPtr AsException(const Error& err) { return std::dynamic_pointer_cast<const Exception>(err); }

}  // namespace common::exception
