#pragma once
// The logger interface every component writes its records through.
//
// A component obtains its logger with Get() (registry.h) and writes
//   log->Error(LogTransaction(), "Unable to fetch Data", "%s %v", name, err);
// Tests that want to read what a component logs Create() a logger under a name of their own with
// destination STDERR, call SetWriter() with a common::io::StringWriter they keep, hand that logger
// to the component and read the writer's text afterwards.
#include <concepts>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string_view>
#include <vector>

#include "common/contextutil/context.h"
#include "common/exception/error.h"
#include "common/format/format.h"
#include "common/io/io.h"
#include "common/runtime/logger/level.h"

namespace common::runtime::logger {

struct Event;      // record.h
struct eventData;  // record.h

// The format text of a record with the call site that wrote it (captured as a defaulted argument,
// so the caller column costs nothing).
struct Fmt {
  template <class S>
  requires std::convertible_to<const S&, std::string_view> Fmt(
      const S& s, std::source_location loc = std::source_location::current())  // NOLINT: implicit
      : text(s), loc(loc) {}
  std::string_view text;
  std::source_location loc;
};

// A change applied by Log::With to the logger copy it makes: its data item (added to the event
// data of JSON records) and its request context (used by JSON records written without one).
class Option {
 public:
  virtual ~Option() = default;
  virtual void apply(std::optional<eventData>& data, std::optional<contextutil::Context>& ctx) const = 0;
};

// A named logger with a level threshold, a destination and a record format.
//
// Record operations (Trace, Debug, Info, Warn, Error, Fatal and their C and WithLevel variants)
// write one record when the logger's level is at least the operation's; below it they return
// before any formatting. `format` always goes through the formatter, so a "%" in it is a verb.
// Error and Fatal put `title` and one space in front of `format`. Fatal never stops the process.
// The C variants take their identifiers from `ctx` and leave the transaction column empty;
// WithLevel variants report the caller `extraDepth` call levels further out. A record that
// cannot be written is lost; no operation fails its caller.
class Log {
 public:
  virtual ~Log() = default;

  template <class... A>
  [[gnu::always_inline]] void Trace(std::string_view transaction, Fmt format, const A&... args) {
    emit({&TRACE, transaction, nullptr, 0, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void Debug(std::string_view transaction, Fmt format, const A&... args) {
    emit({&DEBUG, transaction, nullptr, 0, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void Info(std::string_view transaction, Fmt format, const A&... args) {
    emit({&INFO, transaction, nullptr, 0, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void Warn(std::string_view transaction, Fmt format, const A&... args) {
    emit({&WARN, transaction, nullptr, 0, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void Error(std::string_view transaction, std::string_view title, Fmt format,
                                    const A&... args) {
    emit({&ERROR, transaction, nullptr, 0, title, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void Fatal(std::string_view transaction, std::string_view title, Fmt format,
                                    const A&... args) {
    emit({&FATAL, transaction, nullptr, 0, title, format}, args...);
  }

  template <class... A>
  [[gnu::always_inline]] void TraceC(const contextutil::Context& ctx, Fmt format, const A&... args) {
    emit({&TRACE, {}, &ctx, 0, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void DebugC(const contextutil::Context& ctx, Fmt format, const A&... args) {
    emit({&DEBUG, {}, &ctx, 0, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void InfoC(const contextutil::Context& ctx, Fmt format, const A&... args) {
    emit({&INFO, {}, &ctx, 0, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void WarnC(const contextutil::Context& ctx, Fmt format, const A&... args) {
    emit({&WARN, {}, &ctx, 0, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void ErrorC(const contextutil::Context& ctx, std::string_view title, Fmt format,
                                     const A&... args) {
    emit({&ERROR, {}, &ctx, 0, title, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void FatalC(const contextutil::Context& ctx, std::string_view title, Fmt format,
                                     const A&... args) {
    emit({&FATAL, {}, &ctx, 0, title, format}, args...);
  }

  template <class... A>
  [[gnu::always_inline]] void TraceWithLevel(std::string_view transaction, int extraDepth, Fmt format,
                                             const A&... args) {
    emit({&TRACE, transaction, nullptr, extraDepth, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void DebugWithLevel(std::string_view transaction, int extraDepth, Fmt format,
                                             const A&... args) {
    emit({&DEBUG, transaction, nullptr, extraDepth, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void InfoWithLevel(std::string_view transaction, int extraDepth, Fmt format,
                                            const A&... args) {
    emit({&INFO, transaction, nullptr, extraDepth, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void WarnWithLevel(std::string_view transaction, int extraDepth, Fmt format,
                                            const A&... args) {
    emit({&WARN, transaction, nullptr, extraDepth, std::nullopt, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void ErrorWithLevel(std::string_view transaction, int extraDepth,
                                             std::string_view title, Fmt format, const A&... args) {
    emit({&ERROR, transaction, nullptr, extraDepth, title, format}, args...);
  }
  template <class... A>
  [[gnu::always_inline]] void FatalWithLevel(std::string_view transaction, int extraDepth,
                                             std::string_view title, Fmt format, const A&... args) {
    emit({&FATAL, transaction, nullptr, extraDepth, title, format}, args...);
  }

  // Writes `event` with the identifiers of `ctx`, whatever the logger's level. In JSON the event's
  // Date becomes the current time; in text the line carries the event as JSON and its own level
  // text in the level column.
  [[gnu::always_inline]] void LogEvent(const contextutil::Context& ctx, const Event& event,
                                       std::source_location loc = std::source_location::current()) {
    const std::source_location site = loc;  // a local keeps this call from becoming a jump
    logEvent(ctx, event, site);
  }

  // The effective level: the configured one, INFO when unset.
  virtual logger::LogLevel LogLevel() const = 0;
  // The current record writer.
  virtual std::shared_ptr<common::io::WriteCloser> GetWriter() const = 0;
  // Closes the current writer and sends text records to `sink` (not null) from now on; closing
  // the logger's writer later leaves `sink` open. JSON records keep their output.
  virtual void SetWriter(std::shared_ptr<common::io::Writer> sink) = 0;
  // Records are written unbuffered, one write each, so there is nothing to flush: returns none.
  virtual common::exception::Error Sync() = 0;
  // An unregistered copy of this logger (same writer and encoder, own configuration copy) with
  // `options` applied in order.
  virtual std::shared_ptr<Log> With(const std::vector<std::shared_ptr<const Option>>& options) const = 0;

 protected:
  // One record operation's arguments apart from the values.
  struct Call {
    const logger::LogLevel* level;
    std::string_view transaction;
    const contextutil::Context* ctx;  // the C variants' context, null otherwise
    int extraDepth;
    std::optional<std::string_view> title;  // error levels only
    Fmt format;
  };
  // Both are called from operations inlined into the calling code, so an implementation finds the
  // caller's frame at its own return address. `record` applies the level threshold first.
  virtual void record(const Call& call, std::span<const common::format::Arg> args) = 0;
  virtual void logEvent(const contextutil::Context& ctx, const Event& event,
                        const std::source_location& site) = 0;

 private:
  // Inlined into the caller with the operation: `call` and the argument list then live in the
  // caller's frame and are passed by address, which keeps the compiler from turning the call into
  // a jump, so the caller's frame stays on the stack for locating callers further out.
  template <class... A>
  [[gnu::always_inline]] void emit(const Call& call, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
      record(call, {});
    } else {
      const common::format::Arg list[] = {common::format::Arg(args)...};
      record(call, list);
    }
  }
};

}  // namespace common::runtime::logger
