#pragma once
// A parsed JSON document: one value with object members in document order.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "common/exception/error.h"

namespace common::json {

// Objects keep their members in document order, repeated keys included, so that a decode sees
// them as they were written.
using Node = nlohmann::ordered_json;

// Documents nested deeper than this are refused, which keeps every walk over a Node shallow.
inline constexpr std::size_t kMaxDepth = 1000;

// Parses the first complete JSON value of `text`; whatever follows it is not examined. Numbers
// keep the integer or floating-point form of their literal, except the integer -0, which is kept
// as the floating-point -0.0 so that its sign survives. A syntax error, a truncated value or
// nesting deeper than kMaxDepth gives an error and no value.
std::pair<Node, common::exception::Error> ParseFirstValue(std::string_view text);

// As ParseFirstValue, but anything other than white space after the value is an error too.
std::pair<Node, common::exception::Error> ParseOnlyValue(std::string_view text);

}  // namespace common::json
