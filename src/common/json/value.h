#pragma once
// Type-erased handles on what is read and written: a Target to fill from a document, a Value to
// encode. Both borrow the object they are made from and live only for the call they are passed to.
#include <concepts>
#include <string>
#include <type_traits>
#include <utility>

#include "common/exception/error.h"
#include "common/json/codec.h"
#include "common/json/encoder.h"
#include "common/json/node.h"

namespace common::json {

// A reference to a value that a decode fills in place: a record, a generic value (a map of
// arbitrary values when it holds an object), a list, a map... A null pointer makes a null target.
class Target {
 public:
  template <class T>
  requires(!std::is_const_v<T>) Target(T* p) : p_(p), read_(&ReadInto<T>) {}  // NOLINT: implicit on purpose

  bool IsNull() const { return p_ == nullptr; }
  // Reads `n` into the referenced value by the decoding rules of codec.h; `n` must not be null.
  void Read(const Node& n, DecodeState& st) const { read_(p_, n, st); }

 private:
  template <class T>
  static void ReadInto(void* p, const Node& n, DecodeState& st) {
    ReadValue(*static_cast<T*>(p), n, st);
  }
  void* p_;
  void (*read_)(void*, const Node&, DecodeState&);
};

// A value to encode.
class Value {
 public:
  template <class T>
  requires(!std::same_as<T, Value>) Value(const T& v)
      : p_(&v), write_(&WriteFrom<T>) {}  // NOLINT: implicit on purpose

  common::exception::Error Write(Encoder& e) const { return write_(e, p_); }

 private:
  template <class T>
  static common::exception::Error WriteFrom(Encoder& e, const void* p) {
    return WriteValue(e, *static_cast<const T*>(p));
  }
  const void* p_;
  common::exception::Error (*write_)(Encoder&, const void*);
};

// The JSON text of `v` in `layout`, without a final line feed, or the encoding error.
std::pair<std::string, common::exception::Error> Encode(const Value& v, Layout layout, bool escapeHTML);

}  // namespace common::json
