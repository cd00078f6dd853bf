/*
 * Turns a logger Config into an EncoderConfig, then Build opens that config's named outputs as
 * file-descriptor writers and wraps them in an Encoder. For each record, Check applies the minimum
 * level and the per-level sampling counters, which are shared across threads under samplingMutex_.
 * Write then frames the caller and the pre-encoded members as one JSON line and sends it to each
 * output. Write does not consult Check itself, so a record is filtered only when Check is called
 * first. Faults go to the single error output, or are dropped when there is none.
 */
#include "common/runtime/logger/structured_encoder.h"

#include <unistd.h>

#include "common/format/format.h"
#include "common/json/text.h"

namespace common::runtime::logger {

EncoderLevel EncoderLevelOf(const LogLevel& level) {
  if (level == TRACE || level == DEBUG) return EncoderLevel::debug;
  if (level == WARN) return EncoderLevel::warn;
  if (level == ERROR) return EncoderLevel::error;
  if (level == FATAL) return EncoderLevel::critical;
  return EncoderLevel::info;
}

// Sampling is always switched on with its default numbers. A destination other than the three
// listed leaves outputPaths empty, which gives an encoder with no outputs whose Check returns
// false for every record.
EncoderConfig GetEncoderConfig(const Config& config) {
  EncoderConfig setup;
  setup.level = EncoderLevelOf(config.LogLevel);
  setup.sampling = Sampling{};
  const Destination destination = NormalizedDestination(config.Destination);
  if (destination == STDOUT) setup.outputPaths = {"stdout"};
  if (destination == STDERR) setup.outputPaths = {"stderr"};
  if (destination == MEMORY) setup.outputPaths = {"memory://"};
  setup.errorOutputPaths = {"stderr"};
  return setup;
}

Encoder::Encoder(EncoderLevel minimum, std::optional<Sampling> sampling,
                 std::vector<std::shared_ptr<common::io::Writer>> outputs,
                 std::shared_ptr<common::io::Writer> errorOutput)
    : minimum_(minimum),
      sampling_(sampling),
      outputs_(std::move(outputs)),
      errorOutput_(std::move(errorOutput)) {}

std::pair<std::shared_ptr<Encoder>, common::exception::Error> Encoder::Build(const EncoderConfig& config) {
  auto open = [](const std::string& path, std::vector<std::shared_ptr<common::io::Writer>>& into) {
    if (path == "stdout") {
      into.push_back(common::io::FdWriter(STDOUT_FILENO));
    } else if (path == "stderr") {
      into.push_back(common::io::FdWriter(STDERR_FILENO));
    } else {
      return common::exception::Plain(common::format::Sprintf("no output registered for %s", path));
    }
    return common::exception::Error();
  };
  std::vector<std::shared_ptr<common::io::Writer>> outputs, errorOutputs;
  for (const std::string& path : config.outputPaths) {
    // The first unknown name aborts the whole build, and nothing partial is returned.
    if (auto err = open(path, outputs)) return {nullptr, err};
  }
  for (const std::string& path : config.errorOutputPaths) {
    if (auto err = open(path, errorOutputs)) return {nullptr, err};
  }
  // Every error path is opened and checked, but only the first writer is kept for fault reports.
  std::shared_ptr<common::io::Writer> errorOutput = errorOutputs.empty() ? nullptr : errorOutputs.front();
  return {
      std::make_shared<Encoder>(config.level, config.sampling, std::move(outputs), std::move(errorOutput)),
      nullptr};
}

// With initial 100 and thereafter 100, records 1–100 of a tick pass, record 150 fails because
// (150-100)%100 is 50, and record 200 passes. A thereafter of 0 keeps only the first initial
// records.
bool Encoder::Check(EncoderLevel level, format::TimePoint now) {
  if (outputs_.empty() || level < minimum_) return false;
  if (!sampling_) return true;
  const std::int64_t t = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  std::lock_guard lock(samplingMutex_);
  // Indexed by the enum value; the five counters match the five EncoderLevel values.
  Counter& c = counters_[static_cast<std::size_t>(level)];
  // A window starts at the first record after the previous window expired, so windows are not
  // aligned to clock ticks.
  if (t >= c.resetAt) {
    c.resetAt = t + sampling_->tick.count();
    c.count = 0;
  }
  const std::int64_t n = ++c.count;
  if (n <= sampling_->initial) return true;
  return sampling_->thereafter > 0 && (n - sampling_->initial) % sampling_->thereafter == 0;
}

void Encoder::Write(format::TimePoint now, const std::optional<std::string>& caller,
                    std::string_view members) {
  std::string line = "{";
  if (caller) {
    line += "\"Caller\":";
    common::json::AppendString(line, *caller, false);
    // `members` must already be comma-separated JSON members without a leading comma. Without a
    // caller the line is just "{" + members + "}".
    if (!members.empty()) line += ',';
  } else {
    ReportFault(now, "failed to get caller");
  }
  line += members;
  line += "}\n";
  // A failing output is reported and the remaining outputs are still written.
  for (const auto& output : outputs_) {
    if (auto err = output->Write(line)) ReportFault(now, common::format::Sprintf("write error: %v", err));
  }
}

void Encoder::ReportFault(format::TimePoint now, std::string_view text) {
  // Without an error output, faults are silently dropped.
  if (errorOutput_ == nullptr) return;
  errorOutput_->Write(common::format::Sprintf("%v %s\n", now, text));
}

}  // namespace common::runtime::logger
