/*
 * Writes a nlohmann::json value as compact JSON by recursing over its type, using the common::json
 * writers for strings and doubles so escaping matches the rest of the output. Any value without a
 * JSON form makes the whole call return false.
 */
#include "common/runtime/logger/json_value.h"

#include <charconv>

#include "common/json/text.h"

namespace common::runtime::logger {
namespace {

template <class Int>
void AppendInteger(std::string& out, Int v) {
  // 24 bytes are enough for any 64-bit integer in decimal: at most 20 digits plus a sign.
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}

}  // namespace

bool AppendJSON(std::string& out, const nlohmann::json& value, bool escapeHTML) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      out += "null";
      return true;
    case Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      return true;
    case Type::string:
      common::json::AppendString(out, value.get_ref<const std::string&>(), escapeHTML);
      return true;
    case Type::number_integer:
      AppendInteger(out, value.get<std::int64_t>());
      return true;
    case Type::number_unsigned:
      AppendInteger(out, value.get<std::uint64_t>());
      return true;
    case Type::number_float:
      // A NaN or infinite double fails here, and the failure passes up through every enclosing
      // array or object.
      return common::json::AppendNumber(out, value.get<double>());
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        // A failing element stops the output at once, leaving partial text in out.
        if (!AppendJSON(out, item, escapeHTML)) return false;
      }
      out += ']';
      return true;
    }
    case Type::object: {
      out += '{';
      bool first = true;
      // items() follows the object's key order, which is sorted for the default nlohmann::json
      // map.
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        // Keys go through the same escaping as string values, HTML option included.
        common::json::AppendString(out, key, escapeHTML);
        out += ':';
        if (!AppendJSON(out, item, escapeHTML)) return false;
      }
      out += '}';
      return true;
    }
    default:
      return false;  // binary and discarded values have no JSON text
  }
}

}  // namespace common::runtime::logger
