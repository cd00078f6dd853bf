#pragma once
// The JSON writer: values appended one by one into a text in one of the two layouts.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/exception/error.h"
#include "common/format/rfc3339.h"
#include "common/json/node.h"

namespace common::json {

enum class Layout {
  kIndented,  // one member or element per line, three spaces per level, ": " after keys
  kCompact,   // no white space at all
};

// Appends JSON values to a text. Inside an object call Key before each member's value; the
// separators and the indentation are written for the caller. Texts escape "<", ">" and "&" only
// with `escapeHTML`.
class Encoder {
 public:
  Encoder(Layout layout, bool escapeHTML) : layout_(layout), escapeHTML_(escapeHTML) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view key);

  void Null();
  void Bool(bool v);
  void Int(std::int64_t v);
  void Uint(std::uint64_t v);
  // Fails for NaN and infinities, writing nothing.
  common::exception::Error Double(double v);
  void String(std::string_view s);
  void Time(common::format::Time t);
  // A parsed or generic value, nested containers included. Fails on NaN, infinities and binary
  // values; the text is then incomplete.
  common::exception::Error Json(const nlohmann::json& v);
  common::exception::Error Json(const Node& v);

  const std::string& Text() const { return out_; }
  std::string TakeText() { return std::move(out_); }

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine(std::size_t depth);
  template <class J>
  common::exception::Error Generic(const J& v);

  Layout layout_;
  bool escapeHTML_;
  std::string out_;
  std::vector<bool> hasItems_;  // per open container: whether a member or element was written
  bool afterKey_ = false;
};

}  // namespace common::json
