#pragma once
// Text helpers of the HTTP reader.
#include <string>
#include <string_view>

namespace common::plugin::protocol::http {

// The canonical form of a header name: the first letter and every letter after a hyphen in upper
// case, all other letters in lower case ("x-request-id" -> "X-Request-Id").
std::string CanonicalHeaderKey(std::string_view name);

// `s` in double quotes for error texts; quote, backslash and bytes outside printable ASCII escaped.
std::string Quote(std::string_view s);

}  // namespace common::plugin::protocol::http
