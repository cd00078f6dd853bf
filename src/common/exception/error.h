#pragma once
// Error values: a failure is returned, never thrown across a component boundary.
#include <memory>
#include <string>

namespace common::exception {

// An immutable error object. Plain errors carry a message; coded errors (Exception) more.
class ErrorValue {
 public:
  virtual ~ErrorValue() = default;
  // The message text.
  virtual std::string Error() const = 0;
  // Appends the rendering for the formatting verb `verb` ('s', 'v', ...) with or without the
  // '+' flag. Plain errors append their message for every verb.
  virtual void Format(std::string& out, char verb, bool plus) const;
};

// An error or none (null).
using Error = std::shared_ptr<const ErrorValue>;

// A plain error whose message is `message`.
Error Plain(std::string message);

// The message of `err`, or the empty text for none.
std::string MessageOf(const Error& err);

}  // namespace common::exception
