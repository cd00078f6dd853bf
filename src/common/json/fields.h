#pragma once
// Field tables: how a record type is described to the JSON reader and writer.
//
// A record type R is described by one function, found by argument-dependent lookup, that returns
// its members in field order:
//
//   struct Session {
//     std::string Username;
//     bool IsAdmin = false;
//     std::optional<common::format::Time> LogonTime;
//   };
//   inline const common::json::Fields<Session>& JsonFields(const Session*) {
//     static const common::json::Fields<Session> fields = {
//         common::json::Member("username", &Session::Username, common::json::Omit::kEmpty),
//         common::json::Member("isAdmin", &Session::IsAdmin),
//         common::json::Member("logonTime", &Session::LogonTime, common::json::Omit::kAbsent),
//     };
//     return fields;
//   }
//
// The kind of each member follows from its C++ type:
//   std::string; bool; any integer type (out-of-range numbers and fractions do not fit); double;
//   common::format::Time (RFC 3339 text); a record with its own table; std::optional<T> or
//   std::shared_ptr<T> of any kind (absent = null); std::vector<T> (a list); std::map<std::string, T>
//   (written in ascending key order); nlohmann::json (any value, numbers read as double).
// A kind of its own is given by two functions with Custom.
//
// Reading matches a document's keys exactly, else ignoring letter case; unknown keys are skipped.
// Writing puts members in table order, leaving out those whose omission rule applies.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/exception/error.h"
#include "common/json/codec.h"

namespace common::json {

enum class Omit {
  kNever,   // always written
  kEmpty,   // left out when "", 0, false, an empty list or map, or absent (never for records, times)
  kAbsent,  // left out when an optional value or reference is absent, or a generic value null
};

// A member stored under `key` in the field `member`.
template <class R, class T>
Field<R> Member(std::string key, T R::*member, Omit omit = Omit::kNever) {
  Field<R> f;
  f.key = std::move(key);
  if (omit == Omit::kEmpty) {
    f.omitted = [member](const R& r) { return IsEmpty(r.*member); };
  } else if (omit == Omit::kAbsent) {
    f.omitted = [member](const R& r) { return IsAbsent(r.*member); };
  }
  f.read = [member](R& r, const Node& n, DecodeState& st) { ReadValue(r.*member, n, st); };
  f.write = [member](Encoder& e, const R& r) { return WriteValue(e, r.*member); };
  return f;
}

// Reads a field of a kind of its own from the raw JSON text of the member's value ("null"
// included). A failure counts as a value of the wrong type.
template <class T>
using CustomReader = std::function<common::exception::Error(T& field, std::string_view raw)>;

// Gives the JSON text of a field of a kind of its own, or an error when it has none.
template <class T>
using CustomWriter = std::function<std::pair<std::string, common::exception::Error>(const T& field)>;

// Writes JSON text from a CustomWriter through `e`, so that it takes the layout of its
// surroundings; fails when the text is not one JSON value.
common::exception::Error WriteRaw(Encoder& e, std::string_view text);

// A member whose kind is given by `read` and `write`; it is always written.
template <class R, class T>
Field<R> Custom(std::string key, T R::*member, std::type_identity_t<CustomReader<T>> read,
                std::type_identity_t<CustomWriter<T>> write) {
  Field<R> f;
  f.key = std::move(key);
  f.read = [member, read](R& r, const Node& n, DecodeState& st) {
    Encoder raw(Layout::kCompact, false);
    raw.Json(n);
    if (auto err = read(r.*member, raw.Text())) st.Mismatch(n, err->Error());
  };
  f.write = [member, write](Encoder& e, const R& r) -> common::exception::Error {
    auto [text, err] = write(r.*member);
    if (err) return err;
    return WriteRaw(e, text);
  };
  return f;
}

}  // namespace common::json
