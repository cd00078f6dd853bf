/*
 * Declares the records that the JSON tests encode and decode, together with their field tables.
 * JsonFields is overloaded on a pointer to the record type, so the type alone picks the table.
 * Each table is a function-local static, built on first use and kept for the program's life, and
 * its order is the order in which members are written.
 */
#pragma once
// Small records described by field tables, shared by the JSON tests.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/format/rfc3339.h"
#include "common/json/fields.h"

namespace jsontest {

using common::format::Time;
namespace json = common::json;

struct Inner {
  std::string A;
  std::int32_t B = 0;
};

// The pointer argument is not read; it only selects this overload.
inline const json::Fields<Inner>& JsonFields(const Inner*) {
  static const json::Fields<Inner> fields = {
      json::Member("a", &Inner::A),
      json::Member("b", &Inner::B),
  };
  return fields;
}

// One member of every kind, each with the omission rule that the system's records use for it.
struct Sample {
  std::string Name;
  std::int64_t Count = 0;
  std::uint8_t Small = 0;
  bool Flag = false;
  double Ratio = 0;
  Time When;
  std::optional<Time> Maybe;
  Inner Nested;
  std::optional<Inner> Opt;
  std::shared_ptr<Inner> Ref;
  std::vector<Inner> List;
  std::map<std::string, std::string> Labels;
  nlohmann::json Any;
};

inline const json::Fields<Sample>& JsonFields(const Sample*) {
  // Members without an omission rule are written even when zero or null. kEmpty drops zero or
  // empty values and kAbsent drops unset optionals and a null Any, as encode_test checks.
  static const json::Fields<Sample> fields = {
      json::Member("name", &Sample::Name, json::Omit::kEmpty),
      json::Member("count", &Sample::Count),
      json::Member("small", &Sample::Small, json::Omit::kEmpty),
      json::Member("flag", &Sample::Flag),
      json::Member("ratio", &Sample::Ratio, json::Omit::kEmpty),
      json::Member("when", &Sample::When),
      json::Member("maybe", &Sample::Maybe, json::Omit::kAbsent),
      json::Member("nested", &Sample::Nested),
      json::Member("opt", &Sample::Opt, json::Omit::kAbsent),
      json::Member("ref", &Sample::Ref),
      json::Member("list", &Sample::List, json::Omit::kEmpty),
      json::Member("labels", &Sample::Labels, json::Omit::kEmpty),
      json::Member("any", &Sample::Any, json::Omit::kAbsent),
  };
  return fields;
}

}  // namespace jsontest
