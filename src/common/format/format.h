#pragma once
// The printf-style formatter of the whole system: verbs %s %v %+v %d %x and %%.
// A "%" in a format is always a verb, also when no argument is given.
#include <charconv>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/exception/error.h"
#include "common/format/rfc3339.h"

namespace common::format {

// The verb letter of a placeholder and whether the '+' flag was given.
struct Verb {
  char letter = 'v';
  bool plus = false;
};

// Types of their own are formatted through an ADL-found function
//   void FormatValue(std::string& out, const T& value, Verb verb);
template <class T>
concept SelfFormatting = requires(std::string& out, const T& v, Verb verb) {
  FormatValue(out, v, verb);
};

// Appends `v` in decimal.
template <std::integral T>
void AppendDecimal(std::string& out, T v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Renderers of the built-in kinds (also usable from FormatValue implementations).
void AppendText(std::string& out, std::string_view s, Verb verb);
void AppendInt(std::string& out, std::int64_t v, Verb verb);
void AppendUint(std::string& out, std::uint64_t v, Verb verb);
void AppendBool(std::string& out, bool v, Verb verb);
void AppendDouble(std::string& out, double v, Verb verb);
void AppendError(std::string& out, const common::exception::Error& err, Verb verb);
void AppendTime(std::string& out, Time t, Verb verb);
void AppendNil(std::string& out);

// One argument: a reference to a value and its renderer. Lives only for the formatting call.
class Arg {
 public:
  template <class T>
  Arg(const T& value) : p_(&value), fn_(&Render<T>) {}  // NOLINT: implicit on purpose
  Arg(const char* s) : p_(s), fn_(&RenderCString) {}    // NOLINT
  void AppendTo(std::string& out, Verb verb) const { fn_(out, p_, verb); }

 private:
  template <class T>
  static void Render(std::string& out, const void* p, Verb verb);
  static void RenderCString(std::string& out, const void* p, Verb verb) {
    if (p == nullptr) return AppendNil(out);
    AppendText(out, static_cast<const char*>(p), verb);
  }
  const void* p_;
  void (*fn_)(std::string&, const void*, Verb);
};

// Appends `format` applied to `args` to `out`.
void Append(std::string& out, std::string_view format, std::span<const Arg> args);

// Returns `format` applied to `args`.
std::string Vsprintf(std::string_view format, std::span<const Arg> args);

template <class... A>
std::string Sprintf(std::string_view format, const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    return Vsprintf(format, {});
  } else {
    const Arg list[] = {Arg(args)...};
    return Vsprintf(format, list);
  }
}

// Appends one value in its default form for `verb`.
template <class T>
void AppendValue(std::string& out, const T& v, Verb verb) {
  Arg(v).AppendTo(out, verb);
}

template <class T>
void Arg::Render(std::string& out, const void* p, Verb verb) {
  const T& v = *static_cast<const T*>(p);
  if constexpr (std::is_same_v<T, bool>) {
    AppendBool(out, v, verb);
  } else if constexpr (std::is_same_v<T, char>) {
    AppendText(out, std::string_view(&v, 1), verb);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    AppendInt(out, v, verb);
  } else if constexpr (std::is_integral_v<T>) {
    AppendUint(out, v, verb);
  } else if constexpr (std::is_enum_v<T>) {
    AppendInt(out, static_cast<std::int64_t>(v), verb);
  } else if constexpr (std::is_floating_point_v<T>) {
    AppendDouble(out, v, verb);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    AppendText(out, std::string_view(v), verb);
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    AppendNil(out);
  } else if constexpr (std::is_convertible_v<const T&, common::exception::Error>) {
    AppendError(out, common::exception::Error(v), verb);
  } else if constexpr (std::is_same_v<T, Time>) {
    AppendTime(out, v, verb);
  } else if constexpr (std::is_convertible_v<T, std::chrono::system_clock::time_point>) {
    AppendTime(out, Time::FromTimePoint(v), verb);
  } else if constexpr (SelfFormatting<T>) {
    FormatValue(out, v, verb);
  } else if constexpr (requires {
                         v.has_value();
                         *v;
                       }) {  // std::optional
    if (!v.has_value()) return AppendNil(out);
    AppendValue(out, *v, verb);
  } else if constexpr (requires {
                         v.get();
                         *v;
                       }) {  // smart pointers
    if (!v) return AppendNil(out);
    out += '&';
    AppendValue(out, *v, verb);
  } else if constexpr (std::is_pointer_v<T>) {
    if (v == nullptr) return AppendNil(out);
    out += '&';
    AppendValue(out, *v, verb);
  } else {
    static_assert(sizeof(T) == 0, "no formatting for this type: define FormatValue");
  }
}

}  // namespace common::format
