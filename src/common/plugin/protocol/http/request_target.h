#pragma once
// The path of a request target, as route templates see it.
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"

namespace common::plugin::protocol::http {

// The percent-decoded path of `target` without its query: the path of an origin-form target
// ("/a/b?q" -> "/a/b"), the path after the host of an absolute-form one ("http://h/a" -> "/a",
// "http://h" -> ""), the target itself otherwise ("*"). Fails on a malformed percent escape.
std::pair<std::string, common::exception::Error> DecodedPath(std::string_view target);

}  // namespace common::plugin::protocol::http
