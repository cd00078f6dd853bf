/*
 * Holds the non-template helpers of the JSON field codec: key matching for record fields, the
 * first-mismatch message kept in a DecodeState, and conversion of a parsed node into a generic
 * value. ReadRecord calls MatchKey for each member, and read failures end in
 * DecodeState::Mismatch, which uses Describe to name the offending node.
 */
#include "common/json/codec.h"

namespace common::json {

using common::exception::Plain;

namespace {

// Folds ASCII letters only; other bytes, including those of UTF-8 sequences, are compared exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string Describe(const Node& n) {
  Encoder e(Layout::kCompact, false);
  switch (n.type()) {
    case Node::value_t::null:
      return "null";
    case Node::value_t::boolean:
      return "bool";
    case Node::value_t::string:
      return "string";
    case Node::value_t::array:
      return "array";
    case Node::value_t::object:
      return "object";
    default:
      e.Json(n);  // a parsed number is always finite
      return "number " + e.Text();
  }
}

}  // namespace

bool DecodeState::Mismatch(const Node& n, std::string_view why) {
  // Later mismatches are dropped so the message names the first bad member; the return value is
  // always false.
  if (!first) {
    std::string message = "cannot read " + Describe(n) + " into \"" + key + "\"";
    if (!why.empty()) message.append(": ").append(why);
    first = Plain(std::move(message));
  }
  return false;
}

// An exact match wins over a case-folded one: with keys {"Name","name"}, "name" gives 1 and "NAME"
// gives 0.
int MatchKey(const std::vector<std::string_view>& keys, std::string_view key) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (EqualFold(keys[i], key)) return static_cast<int>(i);
  }
  return -1;
}

nlohmann::json ToGeneric(const Node& n) {
  switch (n.type()) {
    case Node::value_t::number_integer:
    case Node::value_t::number_unsigned:
    case Node::value_t::number_float:
      // Integers become doubles here, so very large integers may lose precision in a generic
      // value.
      return n.get<double>();
    case Node::value_t::array: {
      nlohmann::json out = nlohmann::json::array();
      for (const auto& item : n) out.push_back(ToGeneric(item));
      return out;
    }
    case Node::value_t::object: {
      nlohmann::json out = nlohmann::json::object();
      // Members are copied recursively, so nested numbers become doubles too.
      for (const auto& [key, item] : n.items()) out[key] = ToGeneric(item);
      return out;
    }
    case Node::value_t::string:
      return n.get_ref<const std::string&>();
    case Node::value_t::boolean:
      return n.get<bool>();
    default:
      return nullptr;
  }
}

}  // namespace common::json
