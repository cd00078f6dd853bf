/*
 * Measures uptime in whole seconds. It reads the kernel counter in /proc/uptime first. When that
 * fails or gives a negative count, it subtracts the boot instant printed by `uptime -s` from the
 * injected clock. Both paths clamp into a signed 32-bit count, and Info wraps the count in an
 * uptime-typed record stamped with the same clock.
 */
#include "sysstate/uptime/uptime_dal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/format/format.h"
#include "common/format/trim.h"
#include "model/log_transaction.h"
#include "sysstate/util/date_text.h"

namespace sysstate::uptime {
namespace {

using common::exception::Error;
using common::exception::Plain;
using common::format::Sprintf;
using common::format::Time;

constexpr const char* kCounterCommand = "cat /proc/uptime";
constexpr const char* kBootTimeCommand = "uptime -s";

// Truncates toward zero; counts beyond the 32-bit range take the nearest end of it.
std::int32_t WholeSeconds(double seconds) {
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  // 3e9 seconds gives 2147483647, 12345.67 gives 12345, and -0.5 gives 0 because the cast
  // truncates toward zero.
  if (seconds >= kMax) return std::numeric_limits<std::int32_t>::max();
  if (seconds <= kMin) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(seconds);
}

// Splits at every single space with no trimming: "a b" gives two fields, "a  b" gives three (the
// middle one empty), and "" gives one empty field.
std::vector<std::string_view> SplitAtBlanks(std::string_view s) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t blank = s.find(' ', start);
    fields.push_back(s.substr(start, blank - start));
    if (blank == std::string_view::npos) return fields;
    start = blank + 1;
  }
}

std::pair<double, Error> ReadNumber(std::string_view text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be one number. "12.5x" stops early and fails, from_chars accepts no
  // leading "+" or blank, and "inf" or "nan" parse but fail the finiteness check.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
    return {0, Plain(Sprintf("cannot read \"%s\" as a number", text))};
  }
  return {v, nullptr};
}

using common::format::TrimBlanks;

class DalImpl : public model::Uptime {
 public:
  DalImpl(std::shared_ptr<common::env::Env> env, std::shared_ptr<common::runtime::logger::Log> log,
          Clock clock)
      : env_(std::move(env)), log_(std::move(log)), clock_(std::move(clock)) {}

  std::pair<std::shared_ptr<systemState::SystemStateCollection>, Error> Info() override {
    auto [seconds, err] = fromCounter();
    // A negative count is treated like a failure. The counter's error is only logged, and if the
    // fallback also fails, only the fallback's error reaches the caller.
    if (err != nullptr || seconds < 0) {
      log_->Error(::model::LogTransaction(), "Command Execution failed",
                  "failed to collect uptime using proc filesystem, error : %+v. Collecting uptime using %v",
                  err, kBootTimeCommand);
      std::tie(seconds, err) = fromBootTime();
      if (err != nullptr || seconds < 0) {
        return {nullptr, Plain(Sprintf("failed to collect uptime, error : %+v", err))};
      }
    }
    auto report = std::make_shared<systemState::SystemStateCollection>();
    report->CreateTimeUTC = clock_();
    report->CreatedBy = systemState::kCreatedBy;
    report->Type = systemState::kTypeUptime;
    report->Name = systemState::kName;
    // The report carries only Uptime, and the pipeline copies only this pointer into its own
    // record.
    report->Uptime = std::make_shared<systemState::Uptime>(systemState::Uptime{seconds});
    return {report, nullptr};
  }

 private:
  // The kernel's counter: "<seconds since boot> <idle seconds>".
  std::pair<std::int32_t, Error> fromCounter() {
    auto [output, err] = env_->ExecuteBash(kCounterCommand);
    if (err != nullptr) return {-1, err};
    const auto fields = SplitAtBlanks(output);
    // The counter must yield exactly two space-separated fields, so any other count, including one
    // caused by doubled blanks, fails this path.
    if (fields.size() != 2) return {-1, Plain(Sprintf("invalid uptime data: %+v", output))};
    auto [seconds, numberErr] = ReadNumber(fields[0]);
    if (numberErr != nullptr) return {-1, numberErr};
    return {WholeSeconds(seconds), nullptr};
  }

  // The time since the boot instant that "uptime -s" prints. It prints it in the local zone, as
  // every other command does: read as UTC, a boot east of Greenwich would lie in the future.
  std::pair<std::int32_t, Error> fromBootTime() {
    auto [output, err] = env_->ExecuteBash(kBootTimeCommand);
    if (err != nullptr) return {-1, err};
    auto [civil, readErr] = util::ReadDateSeconds(TrimBlanks(output));
    Time boot;
    // FromLocal runs only after a successful read, so either failure ends in the single error
    // below.
    if (readErr == nullptr) std::tie(boot, readErr) = util::FromLocal(civil);
    if (readErr != nullptr) {
      return {-1, Plain(Sprintf("could not parse %s to time, error : %+v", output, readErr))};
    }
    const Time now = clock_();
    // Seconds and nanoseconds are differenced apart. With now at 1000 s plus 750000000 ns and boot
    // at 400 s plus 250000000 ns, the result is 600 + 0.5 = 600.5, truncated to 600.
    const double elapsed = static_cast<double>(now.unix - boot.unix) + (now.nanos - boot.nanos) / 1e9;
    return {WholeSeconds(elapsed), nullptr};
  }

  std::shared_ptr<common::env::Env> env_;
  std::shared_ptr<common::runtime::logger::Log> log_;
  Clock clock_;
};

}  // namespace

std::shared_ptr<model::Uptime> GetDal(std::shared_ptr<common::env::Env> env,
                                      std::shared_ptr<common::runtime::logger::Log> log, Clock clock) {
  return std::make_shared<DalImpl>(std::move(env), std::move(log), std::move(clock));
}

}  // namespace sysstate::uptime
