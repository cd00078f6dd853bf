/*
 * Plain errors hold just their message: the base Format appends Error() for every verb, and
 * MessageOf turns none (null) into the empty text.
 */
#include "common/exception/error.h"

namespace common::exception {

namespace {

class plainError final : public ErrorValue {
 public:
  explicit plainError(std::string message) : message_(std::move(message)) {}
  std::string Error() const override { return message_; }

 private:
  std::string message_;
};

}  // namespace

void ErrorValue::Format(std::string& out, char /*verb*/, bool /*plus*/) const { out += Error(); }

Error Plain(std::string message) { return std::make_shared<plainError>(std::move(message)); }

std::string MessageOf(const Error& err) { return err ? err->Error() : std::string(); }

}  // namespace common::exception
