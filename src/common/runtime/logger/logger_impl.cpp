/*
 * Implements the Log interface. A logger holds its resolved configuration, a host and service
 * description, a shared writer and, for the JSON format only, an encoder; the constructor and
 * update() build these in order. record() and logEvent() filter and format each record, sending
 * text lines straight to the writer and JSON records through the encoder. The writer is swapped
 * under a mutex and read through currentWriter(), while With() makes copies that share the writer
 * and encoder but carry their own data item and context.
 */
#include "common/runtime/logger/logger_impl.h"

#include <unistd.h>

#include "common/format/trim.h"
#include "common/runtime/logger/caller.h"
#include "common/runtime/logger/record_content.h"
#include "common/runtime/logger/record_json.h"
#include "common/runtime/logger/rotating_writer.h"
#include "common/runtime/logger/text_format.h"
#include "common/runtime/logger/writers.h"
#include "common/runtime/util/process.h"

namespace common::runtime::logger {
namespace {

constexpr std::int64_t kMegabyte = 1024 * 1024;

bool IsJSON(const Config& config) { return config.LogFormat == "JSON"; }

}  // namespace

loggerImpl::loggerImpl(Config config, format::TimePointClock clock)
    : config_(std::move(config)), clock_(std::move(clock)) {
  // The host name is resolved once and reused for every record; update() does not refresh it.
  hostName_ = util::Hostname(config_.filler());
  host_.Name = hostName_;
  // buildEncoder has to follow setOutput, because a FILE encoder writes to the writer that
  // setOutput has just created.
  buildService();
  setOutput();
  buildEncoder();
}

// The copy shares the source's current writer, read under the source's lock, along with its
// encoder, but gets a mutex of its own.
loggerImpl::loggerImpl(const loggerImpl& other)
    : Log(),
      writer_(other.GetWriter()),
      config_(other.config_.Clone()),
      hostName_(other.hostName_),
      host_(other.host_),
      service_(other.service_),
      logger_(other.logger_),
      data_(other.data_),
      ctx_(other.ctx_),
      clock_(other.clock_) {}

// Reopens the output first, closing the old writer, then rebuilds the service and the encoder from
// the new values.
void loggerImpl::update(Config config) {
  config_ = std::move(config);
  setOutput();
  buildService();
  buildEncoder();
}

void loggerImpl::buildService() {
  service_ =
      Service{config_.serviceName(), config_.ServiceVersion, config_.ServiceOwner,      config_.BuildNumber,
              config_.CommitSHA,     config_.BuildVersion,   config_.CurrentEnvironment};
}

void loggerImpl::setOutput() {
  std::shared_ptr<common::io::WriteCloser> next;
  // An out-of-range order has already become FILE here. MEMORY shares order 2 with STDOUT, but
  // equality also compares the text, so MEMORY falls to the discarding branch.
  const Destination destination = config_.destination();
  if (destination == STDOUT) {
    // Standard streams are wrapped so that closing the logger's writer does not close the
    // process's descriptors.
    next = std::make_shared<nopCloser>(common::io::FdWriter(STDOUT_FILENO));
  } else if (destination == STDERR) {
    next = std::make_shared<nopCloser>(common::io::FdWriter(STDERR_FILENO));
  } else if (destination == FILE) {
    next = std::make_shared<RotatingFileWriter>(
        RotationOptions{config_.fileName(), config_.maxSize() * kMegabyte, config_.maxAge(),
                        config_.maxBackups(), true, clock_});
  } else {
    next = std::make_shared<nopCloser>(std::make_shared<discardWriter>());
  }
  // The new writer is built outside the lock; only closing the old one and the swap are guarded.
  std::lock_guard lock(mutex_);
  if (writer_) writer_->Close();
  writer_ = std::move(next);
}

// Text records never reach the encoder, so only the JSON format pays for one.
void loggerImpl::buildEncoder() {
  logger_ = nullptr;
  if (!IsJSON(config_)) return;
  const EncoderConfig setup = GetEncoderConfig(config_);
  if (config_.destination() == FILE) {
    // The encoder keeps the writer that is current at this moment, so a later SetWriter does not
    // redirect JSON records.
    logger_ = std::make_shared<Encoder>(setup.level, std::nullopt,
                                        std::vector<std::shared_ptr<common::io::Writer>>{currentWriter()},
                                        common::io::FdWriter(STDERR_FILENO));
    return;
  }
  // An encoder that cannot be built (MEMORY names an output that does not exist) leaves none, and
  // JSON records are dropped.
  logger_ = Encoder::Build(setup).first;
}

std::shared_ptr<common::io::WriteCloser> loggerImpl::currentWriter() const {
  std::lock_guard lock(mutex_);
  return writer_;
}

logger::LogLevel loggerImpl::LogLevel() const { return config_.logLevel(); }

std::shared_ptr<common::io::WriteCloser> loggerImpl::GetWriter() const { return currentWriter(); }

void loggerImpl::SetWriter(std::shared_ptr<common::io::Writer> sink) {
  auto next = std::make_shared<nopCloser>(std::move(sink));
  std::lock_guard lock(mutex_);
  if (writer_) writer_->Close();
  writer_ = std::move(next);
}

common::exception::Error loggerImpl::Sync() { return nullptr; }

std::shared_ptr<Log> loggerImpl::With(const std::vector<std::shared_ptr<const Option>>& options) const {
  auto copy = std::make_shared<loggerImpl>(*this);
  for (const auto& option : options) option->apply(copy->data_, copy->ctx_);
  return copy;
}

void loggerImpl::record(const Call& call, std::span<const common::format::Arg> args) {
  // A higher order is more verbose: a logger at INFO (40) drops a DEBUG (50) record here, before
  // any formatting.
  if (config_.logLevel().order < call.level->order) return;
  // The return address lies in the caller's code, where the record operation was inlined; the
  // configured depth and the per-call extra depth add up.
  const Origin origin{call.format.loc, config_.calldepth() + call.extraDepth,
                      reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))};
  auto appendMessage = [&](std::string& out) {
    if (!call.title) return common::format::Append(out, call.format.text, args);
    // The title is part of the format: a "%" in it is a verb too.
    std::string format;
    format.reserve(call.title->size() + 1 + call.format.text.size());
    format += *call.title;
    format += ' ';
    format += call.format.text;
    common::format::Append(out, format, args);
  };
  // For text, the message is formatted directly into the output line after the header.
  if (!IsJSON(config_)) {
    return textFormat(origin, call.transaction, call.level->name, appendMessage);
  }
  std::string message;
  appendMessage(message);
  const contextutil::Context* ctx = call.ctx;
  // A context passed to a C variant takes precedence over one stored by With().
  if (ctx == nullptr && ctx_) ctx = &*ctx_;
  jsonFormat(origin, *call.level, structureLogData(std::move(message), data_, ctx, call.transaction));
}

void loggerImpl::logEvent(const contextutil::Context& ctx, const Event& event,
                          const std::source_location& site) {
  const Origin origin{site, config_.calldepth(),
                      reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))};
  LogContent content{event, getResourceFromContext(&ctx, "")};
  // A level built from the event's own level text, with no JSON text; the configured threshold is
  // not checked for events.
  const logger::LogLevel level{0, event.LogLevel, {}};
  if (IsJSON(config_)) return jsonFormat(origin, level, std::move(content));
  // When the content has no standard JSON form, the line falls back to the formatter's v verb with
  // its flag set.
  const std::optional<std::string> standard = StandardJSON(content);
  textFormat(origin, "", event.LogLevel, [&](std::string& out) {
    if (standard) {
      out += *standard;
    } else {
      common::format::AppendValue(out, content, common::format::Verb{'v', true});
    }
  });
}

template <class AppendMessage>
void loggerImpl::textFormat(const Origin& origin, std::string_view transaction, std::string_view levelName,
                            AppendMessage appendMessage) {
  std::string line;
  line.reserve(256);
  formatHeader(line, clock_(), hostName_, config_.serviceName(), transaction,
               LocateCaller(origin.site, origin.levels, origin.returnAddress), levelName);
  // The header length shows whether the message added anything at all.
  const std::size_t header = line.size();
  appendMessage(line);
  // Example: "done\n" is left as it is, "done" gets one newline, and an empty message still gets a
  // newline after the header.
  if (line.size() == header || line.back() != '\n') line += '\n';
  // Each record is passed to the writer as a single Write of the whole line.
  currentWriter()->Write(line);
}

void loggerImpl::jsonFormat(const Origin& origin, const logger::LogLevel& level, LogContent content) {
  const format::TimePoint now = clock_();
  // The time is read once and used both for the encoder's check and for the event date, so the two
  // agree.
  if (logger_ == nullptr || !logger_->Check(EncoderLevelOf(level), now)) return;
  content.Event.Date = now;
  // The six-character column text loses its padding, so "WARN  " becomes "WARN".
  content.Event.LogLevel = std::string(common::format::TrimBlanks(level.name));
  std::optional<std::string> caller;
  // caller stays empty when no call site is found.
  if (const auto found = LocateCaller(origin.site, origin.levels, origin.returnAddress)) {
    caller = ShortCaller(*found);
  }
  logger_->Write(now, caller, RecordMembers(content.Event, host_, service_, content.Resource));
}

}  // namespace common::runtime::logger
