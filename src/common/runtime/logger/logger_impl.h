#pragma once
// The one implementation of Log; the registry makes and keeps these.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/format/clock.h"
#include "common/runtime/logger/config.h"
#include "common/runtime/logger/log.h"
#include "common/runtime/logger/record.h"
#include "common/runtime/logger/structured_encoder.h"

namespace common::runtime::logger {

class loggerImpl final : public Log {
 public:
  // A logger for `config` (LogFormat and Name already resolved), taking record times from
  // `clock`. Resolves the filler, host name and service name, installs the writer for the
  // destination and, for the JSON format, the structured encoder. Not registered.
  loggerImpl(Config config, format::TimePointClock clock);
  // A copy sharing the writer and the encoder, with a copy of the configuration and a lock of
  // its own.
  loggerImpl(const loggerImpl& other);
  loggerImpl& operator=(const loggerImpl&) = delete;

  // Takes `config` whole as the new configuration; host name and filler stay as they are.
  void update(Config config);
  // The configuration with its resolved defaults.
  const Config& config() const { return config_; }

  logger::LogLevel LogLevel() const override;
  std::shared_ptr<common::io::WriteCloser> GetWriter() const override;
  void SetWriter(std::shared_ptr<common::io::Writer> sink) override;
  common::exception::Error Sync() override;
  std::shared_ptr<Log> With(const std::vector<std::shared_ptr<const Option>>& options) const override;

 private:
  // Never inlined: their return address marks the calling code's frame for locating callers.
  [[gnu::noinline]] void record(const Call& call, std::span<const common::format::Arg> args) override;
  [[gnu::noinline]] void logEvent(const contextutil::Context& ctx, const Event& event,
                                  const std::source_location& site) override;

  std::shared_ptr<common::io::WriteCloser> currentWriter() const;
  void setOutput();
  void buildEncoder();
  void buildService();
  // Where the caller is: the call site, how many call levels further out, and the return address
  // into the calling code.
  struct Origin {
    const std::source_location& site;
    int levels;
    std::uintptr_t returnAddress;
  };
  template <class AppendMessage>
  void textFormat(const Origin& origin, std::string_view transaction, std::string_view levelName,
                  AppendMessage appendMessage);
  void jsonFormat(const Origin& origin, const logger::LogLevel& level, LogContent content);

  mutable std::mutex mutex_;  // guards writer_
  std::shared_ptr<common::io::WriteCloser> writer_;
  Config config_;
  std::string hostName_;
  Host host_;
  Service service_;
  std::shared_ptr<Encoder> logger_;  // only for the JSON format; null drops JSON records
  std::optional<eventData> data_;
  std::optional<contextutil::Context> ctx_;
  format::TimePointClock clock_;
};

}  // namespace common::runtime::logger
