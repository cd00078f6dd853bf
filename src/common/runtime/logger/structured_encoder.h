#pragma once
// The structured encoder: one JSON object per record, with the key set of the "JSON" format
// ("Caller", then the record's members; no message, level or time key), a minimum level and
// optional sampling.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/exception/error.h"
#include "common/format/clock.h"
#include "common/io/io.h"
#include "common/runtime/logger/config.h"

namespace common::runtime::logger {

// Encoder levels, least severe first. critical records are written like any other: it never
// stops the process.
enum class EncoderLevel { debug, info, warn, error, critical };

// The encoder level of a logger level: TRACE and DEBUG debug, INFO info, WARN warn, ERROR error,
// FATAL critical, anything else (OFF, unset, an event's own level) info.
EncoderLevel EncoderLevelOf(const LogLevel& level);

// Within each `tick` (started by the first record after the previous one ran out), the first
// `initial` records of one level are written, after that every `thereafter`th.
struct Sampling {
  int initial = 100;
  int thereafter = 100;
  std::chrono::nanoseconds tick = std::chrono::seconds(1);
};

// The encoder set-up of a logger.
struct EncoderConfig {
  EncoderLevel level = EncoderLevel::info;  // minimum level
  std::optional<Sampling> sampling;
  std::vector<std::string> outputPaths;       // "stdout", "stderr" or "memory://"
  std::vector<std::string> errorOutputPaths;  // where the encoder reports its own faults
};

// The set-up for `config`: minimum level from its effective level, sampling on, outputs from its
// destination (STDOUT "stdout", STDERR "stderr", MEMORY "memory://", others none), faults to
// "stderr".
EncoderConfig GetEncoderConfig(const Config& config);

class Encoder {
 public:
  // An encoder writing every record to each of `outputs` and its own faults to `errorOutput`.
  Encoder(EncoderLevel minimum, std::optional<Sampling> sampling,
          std::vector<std::shared_ptr<common::io::Writer>> outputs,
          std::shared_ptr<common::io::Writer> errorOutput);

  // An encoder over the named outputs of `config`; fails for a name other than "stdout" and
  // "stderr" (no in-memory output exists).
  static std::pair<std::shared_ptr<Encoder>, common::exception::Error> Build(const EncoderConfig& config);

  // Whether a record at `level` made at `now` is to be written: it has an output, is at or above
  // the minimum level and is kept by the sampling. Counts the record for the sampling.
  bool Check(EncoderLevel level, format::TimePoint now);

  // Writes `{"Caller":<caller>,<members>}` and a line feed to every output in one write each.
  // Without a caller the key is left out and the fault reported on the error output, as is a
  // failed write ("<time> write error: <error>").
  void Write(format::TimePoint now, const std::optional<std::string>& caller, std::string_view members);

 private:
  struct Counter {
    std::int64_t resetAt = 0;  // nanoseconds since the epoch
    std::int64_t count = 0;
  };
  void ReportFault(format::TimePoint now, std::string_view text);

  EncoderLevel minimum_;
  std::optional<Sampling> sampling_;
  std::vector<std::shared_ptr<common::io::Writer>> outputs_;
  std::shared_ptr<common::io::Writer> errorOutput_;
  std::mutex samplingMutex_;
  std::array<Counter, 5> counters_{};
};

}  // namespace common::runtime::logger
