/*
 * Builds JSON text in one string as the caller emits values. Each value method first calls
 * BeforeValue, which places commas and line breaks using the stack of per-container flags and the
 * after-key flag. Open and Close push and pop that stack. Generic walks a parsed value recursively
 * through the same methods.
 */
#include "common/json/encoder.h"

#include "common/format/format.h"
#include "common/json/text.h"

namespace common::json {

using common::exception::Error;
using common::exception::Plain;

// Depth counts the open containers, so in the indented layout a value two levels deep starts on a
// new line after 6 spaces.
void Encoder::NewLine(std::size_t depth) {
  if (layout_ == Layout::kCompact) return;
  out_ += '\n';
  out_.append(depth * 3, ' ');
}

// A value right after its key stays on the key's line, and a top-level value gets nothing before
// it. Inside a container, the second and later items get a comma, and every item starts a new
// line.
void Encoder::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (hasItems_.empty()) return;
  if (hasItems_.back()) out_ += ',';
  hasItems_.back() = true;
  NewLine(hasItems_.size());
}

void Encoder::Key(std::string_view key) {
  BeforeValue();
  AppendString(out_, key, escapeHTML_);
  out_ += layout_ == Layout::kCompact ? ":" : ": ";
  afterKey_ = true;
}

void Encoder::Open(char bracket) {
  BeforeValue();
  out_ += bracket;
  hasItems_.push_back(false);
}

void Encoder::Close(char bracket) {
  // The flag is popped before NewLine, so the closing bracket is indented at the parent's level.
  // An empty container gets no line break and stays as {} or [].
  const bool hadItems = hasItems_.back();
  hasItems_.pop_back();
  if (hadItems) NewLine(hasItems_.size());
  out_ += bracket;
}

void Encoder::Null() {
  BeforeValue();
  out_ += "null";
}

void Encoder::Bool(bool v) {
  BeforeValue();
  out_ += v ? "true" : "false";
}

void Encoder::Int(std::int64_t v) {
  BeforeValue();
  common::format::AppendDecimal(out_, v);
}

void Encoder::Uint(std::uint64_t v) {
  BeforeValue();
  common::format::AppendDecimal(out_, v);
}

Error Encoder::Double(double v) {
  std::string text;
  // The number is formatted into a local text first, so a NaN or an infinity leaves both out_ and
  // the comma state untouched.
  if (!AppendNumber(text, v)) return Plain("unsupported value: " + std::to_string(v));
  BeforeValue();
  out_ += text;
  return nullptr;
}

void Encoder::String(std::string_view s) {
  BeforeValue();
  AppendString(out_, s, escapeHTML_);
}

void Encoder::Time(common::format::Time t) { String(common::format::FormatRFC3339(t)); }

Error Encoder::Json(const nlohmann::json& v) { return Generic(v); }
Error Encoder::Json(const Node& v) { return Generic(v); }

template <class J>
Error Encoder::Generic(const J& v) {
  switch (v.type()) {
    case J::value_t::null:
      Null();
      return nullptr;
    case J::value_t::boolean:
      Bool(v.template get<bool>());
      return nullptr;
    case J::value_t::number_integer:
      Int(v.template get<std::int64_t>());
      return nullptr;
    case J::value_t::number_unsigned:
      Uint(v.template get<std::uint64_t>());
      return nullptr;
    case J::value_t::number_float:
      return Double(v.template get<double>());
    case J::value_t::string:
      String(v.template get_ref<const std::string&>());
      return nullptr;
    case J::value_t::array:
      BeginArray();
      for (const auto& item : v) {
        if (Error err = Generic(item)) return err;
      }
      EndArray();
      return nullptr;
    case J::value_t::object:
      BeginObject();
      for (const auto& [key, item] : v.items()) {
        Key(key);
        if (Error err = Generic(item)) return err;
      }
      EndObject();
      return nullptr;
    default:
      return Plain("unsupported value: binary data");
  }
}

}  // namespace common::json
