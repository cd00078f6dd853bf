#pragma once
// How each kind of field value is read from a parsed document and written by the Encoder. The
// field tables of fields.h are built on these; most code needs only fields.h and value.h.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/exception/error.h"
#include "common/format/rfc3339.h"
#include "common/json/encoder.h"
#include "common/json/node.h"

namespace common::json {

// One decode in progress. A value of the wrong type is skipped and only the first such
// mismatch is kept, so that the rest of the document is still read.
struct DecodeState {
  common::exception::Error first;
  std::string key;  // the member being read, for the mismatch message

  // Records that `n` does not fit the field being read (`why` may add a reason); returns false.
  bool Mismatch(const Node& n, std::string_view why = {});
};

// One member of a record R: its key, when it is left out, and how it is read and written.
// Built with Member or Custom (fields.h), not by hand.
template <class R>
struct Field {
  std::string key;
  std::function<bool(const R&)> omitted;  // empty: always written
  std::function<void(R&, const Node&, DecodeState&)> read;
  std::function<common::exception::Error(Encoder&, const R&)> write;
};

template <class R>
using Fields = std::vector<Field<R>>;

// A record type: one that has a field table, found by argument-dependent lookup as
//   const common::json::Fields<R>& JsonFields(const R*);
template <class T>
concept Record = requires(const T* p) {
  { JsonFields(p) } -> std::convertible_to<const Fields<T>&>;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

// Index of the field whose key is `key`, else of the first one equal to it ignoring letter case;
// -1 when none matches.
int MatchKey(const std::vector<std::string_view>& keys, std::string_view key);

// A generic copy of `n` in which every number is a double-precision value.
nlohmann::json ToGeneric(const Node& n);

// Reads `n` into `v`. Returns false, leaving `v` unchanged, when the JSON type of `n` does not fit;
// parts of a nested value that do not fit are skipped and recorded in `st`. Null leaves scalars
// and records unchanged and makes lists, maps, optional values and references absent.
template <class T>
bool ReadValue(T& v, const Node& n, DecodeState& st);

// Writes `v`; fails for numbers without a JSON form (NaN, infinities).
template <class T>
common::exception::Error WriteValue(Encoder& e, const T& v);

// Whether `v` counts as empty: "", 0, false, an empty list or map, an absent value, or a null or
// empty generic value. Records and times are never empty.
template <class T>
bool IsEmpty(const T& v);

// Whether `v` is an absent optional value or reference, or a null generic value.
template <class T>
bool IsAbsent(const T& v) {
  if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
    return !v;
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return v.is_null();
  } else {
    return false;
  }
}

template <Record R>
bool ReadRecord(R& rec, const Node& n, DecodeState& st) {
  if (!n.is_object()) return st.Mismatch(n);
  const Fields<R>& fields = JsonFields(static_cast<const R*>(nullptr));
  std::vector<std::string_view> keys;
  keys.reserve(fields.size());
  for (const auto& f : fields) keys.push_back(f.key);
  for (const auto& [key, value] : n.items()) {
    const int i = MatchKey(keys, key);
    if (i < 0) continue;
    st.key = key;
    fields[static_cast<std::size_t>(i)].read(rec, value, st);
  }
  return true;
}

template <Record R>
common::exception::Error WriteRecord(Encoder& e, const R& rec) {
  e.BeginObject();
  for (const auto& f : JsonFields(static_cast<const R*>(nullptr))) {
    if (f.omitted && f.omitted(rec)) continue;
    e.Key(f.key);
    if (auto err = f.write(e, rec)) return err;
  }
  e.EndObject();
  return nullptr;
}

template <class T>
bool ReadInteger(T& v, const Node& n, DecodeState& st) {
  if (n.is_number_unsigned()) {
    const auto u = n.get<std::uint64_t>();
    if (!std::in_range<T>(u)) return st.Mismatch(n, "out of range");
    v = static_cast<T>(u);
  } else if (n.is_number_integer()) {
    const auto i = n.get<std::int64_t>();
    if (!std::in_range<T>(i)) return st.Mismatch(n, "out of range");
    v = static_cast<T>(i);
  } else if (n.is_number_float() && n.get<double>() == 0 && std::signbit(n.get<double>())) {
    v = 0;  // the literal -0, which the parser keeps as a floating-point value
  } else {
    return st.Mismatch(n);
  }
  return true;
}

template <class T>
bool ReadValue(T& v, const Node& n, DecodeState& st) {
  if (n.is_null()) {
    if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
      v = {};
    } else if constexpr (IsVector<T>::value || IsStringMap<T>::value) {
      v.clear();
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
      v = nullptr;
    }
    return true;
  }
  if constexpr (std::is_same_v<T, std::string>) {
    if (!n.is_string()) return st.Mismatch(n);
    v = n.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!n.is_boolean()) return st.Mismatch(n);
    v = n.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    return ReadInteger(v, n, st);
  } else if constexpr (std::is_same_v<T, double>) {
    if (!n.is_number()) return st.Mismatch(n);
    v = n.get<double>();
  } else if constexpr (std::is_same_v<T, common::format::Time>) {
    if (!n.is_string()) return st.Mismatch(n);
    auto [t, err] = common::format::ParseRFC3339(n.get_ref<const std::string&>());
    if (err) return st.Mismatch(n, err->Error());
    v = t;
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    // A generic value that holds an object is a map: members are merged into it.
    if (v.is_object()) {
      if (!n.is_object()) return st.Mismatch(n);
      for (const auto& [key, value] : n.items()) v[key] = ToGeneric(value);
    } else {
      v = ToGeneric(n);
    }
  } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
    using U = std::remove_cvref_t<decltype(*v)>;
    U fresh = v ? *v : U{};  // a shared value is never changed in place
    if (!ReadValue(fresh, n, st)) return false;
    if constexpr (IsOptional<T>::value) {
      v = std::move(fresh);
    } else {
      v = std::make_shared<U>(std::move(fresh));
    }
  } else if constexpr (IsVector<T>::value) {
    if (!n.is_array()) return st.Mismatch(n);
    T items(n.size());
    for (std::size_t i = 0; i < n.size(); ++i) ReadValue(items[i], n[i], st);
    v = std::move(items);
  } else if constexpr (IsStringMap<T>::value) {
    if (!n.is_object()) return st.Mismatch(n);
    for (const auto& [key, value] : n.items()) {
      typename T::mapped_type item{};
      if (ReadValue(item, value, st)) v[key] = std::move(item);
    }
  } else if constexpr (Record<T>) {
    return ReadRecord(v, n, st);
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type: give it a field table");
  }
  return true;
}

template <class T>
common::exception::Error WriteValue(Encoder& e, const T& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    e.String(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    e.Bool(v);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    e.Int(v);
  } else if constexpr (std::is_integral_v<T>) {
    e.Uint(v);
  } else if constexpr (std::is_same_v<T, double>) {
    return e.Double(v);
  } else if constexpr (std::is_same_v<T, common::format::Time>) {
    e.Time(v);
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return e.Json(v);
  } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
    if (!v) {
      e.Null();
      return nullptr;
    }
    return WriteValue(e, *v);
  } else if constexpr (IsVector<T>::value) {
    e.BeginArray();
    for (const auto& item : v) {
      if (auto err = WriteValue(e, item)) return err;
    }
    e.EndArray();
  } else if constexpr (IsStringMap<T>::value) {
    e.BeginObject();  // std::map keeps its keys in ascending byte order
    for (const auto& [key, item] : v) {
      e.Key(key);
      if (auto err = WriteValue(e, item)) return err;
    }
    e.EndObject();
  } else if constexpr (Record<T>) {
    return WriteRecord(e, v);
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type: give it a field table");
  }
  return nullptr;
}

template <class T>
bool IsEmpty(const T& v) {
  if constexpr (std::is_same_v<T, std::string> || IsVector<T>::value || IsStringMap<T>::value) {
    return v.empty();
  } else if constexpr (std::is_arithmetic_v<T>) {
    return v == T{};
  } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
    return !v;
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return v.is_null() || ((v.is_object() || v.is_array()) && v.empty());
  } else {
    return false;
  }
}

}  // namespace common::json
