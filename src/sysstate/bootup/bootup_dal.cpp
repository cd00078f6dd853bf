/*
 * Finds the time of the last boot by running shell commands through the environment. It first
 * reads the date printed by who -b and falls back to the first date in the output of last reboot
 * when that fails or prints nothing. Either text is parsed as local civil time and converted to an
 * instant, and every command is logged at debug level with its output and error.
 */
#include "sysstate/bootup/bootup_dal.h"

#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/format/format.h"
#include "common/format/trim.h"
#include "model/log_transaction.h"
#include "sysstate/util/date_text.h"
#include "sysstate/util/login_history.h"

namespace sysstate::bootup {
namespace {

using common::exception::Error;
using common::format::Time;

constexpr const char* kWhoCommand = "who -b";
// Option -1 keeps a single reboot entry and -F prints full times, the shape the ANSI C pattern
// below expects.
constexpr const char* kLastCommand = "last reboot -1 -F";
// Weekday and month words, a day after one or more spaces so a one-digit day's double space still
// matches, then hours:minutes:seconds and a year.
constexpr const char* kAnsiCExpression = R"([A-Za-z_]+ [A-Za-z_]+ +\d+ \d+:\d+:\d+ \d+)";
constexpr std::string_view kSystemBoot = "system boot";

using common::format::TrimBlanks;

// The history entries without the trailer that `last` appends: the trailer's date is when the
// history begins, not a boot.
std::string_view WithoutTrailer(std::string_view output) {
  // Walks the output line by line; a last line without a newline is still checked, and start then
  // passes the end to stop. The cut falls at the start of the trailer line, and the blank lines
  // before it are trimmed by the caller.
  for (std::size_t start = 0; start < output.size();) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    if (util::IsHistoryTrailer(output.substr(start, end - start))) return output.substr(0, start);
    start = end + 1;
  }
  return output;
}

std::pair<std::optional<Time>, Error> InLocalTime(std::pair<util::CivilTime, Error> read) {
  // A failed parse and a failed local-time conversion both give no instant, with that step's
  // error.
  if (read.second != nullptr) return {std::nullopt, read.second};
  auto [instant, err] = util::FromLocal(read.first);
  if (err != nullptr) return {std::nullopt, err};
  return {instant, nullptr};
}

class DalImpl : public model::LastBootDal {
 public:
  DalImpl(std::shared_ptr<common::env::Env> env, std::shared_ptr<common::runtime::logger::Log> log)
      : env_(std::move(env)), log_(std::move(log)) {}

  std::pair<std::shared_ptr<systemState::StartupStatus>, Error> Info() override {
    auto [instant, whoErr] = bootTimeFromWho();
    log_->Debug(::model::LogTransaction(), "sys boot time extracted from %s command as %+v", kWhoCommand,
                instant);
    // A who error and an empty who output both fall back to last, and a who error is dropped when
    // last succeeds. A last error is returned, but an empty history returns no record and no
    // error.
    if (whoErr != nullptr || !instant) {
      auto [fromLast, lastErr] = bootTimeFromLast();
      if (lastErr != nullptr || !fromLast) return {nullptr, lastErr};
      instant = fromLast;
    }
    return {std::make_shared<systemState::StartupStatus>(systemState::StartupStatus{instant}), nullptr};
  }

 private:
  // Logs each command with its output and error, then returns them unchanged.
  std::pair<std::string, Error> run(const char* command) {
    auto [output, err] = env_->ExecuteBash(command);
    log_->Debug(::model::LogTransaction(), "Execution of command : %s, output %s and err : %+v", command,
                output, err);
    return {std::move(output), err};
  }

  // The date and time that "who -b" prints, empty when it prints nothing.
  std::pair<std::string, Error> retrieveWhoBootTime() {
    auto [output, err] = run(kWhoCommand);
    if (err != nullptr) return {"", err};
    std::string_view text = TrimBlanks(output);
    // Removes the leading label so only the date and time text remain; output without the label is
    // returned trimmed as it is.
    if (text.starts_with(kSystemBoot)) text.remove_prefix(kSystemBoot.size());
    return {std::string(TrimBlanks(text)), nullptr};
  }

  // The first date of the ANSI C shape in the reboot history, empty when the history holds no entry.
  std::pair<std::string, Error> retrieveLastBootTime() {
    auto [output, err] = run(kLastCommand);
    if (err != nullptr) return {"", err};
    const std::string_view entries = TrimBlanks(WithoutTrailer(output));
    // An empty history after the trailer is cut is not an error: the empty text becomes no instant
    // in bootTimeFromLast.
    if (entries.empty()) return {"", nullptr};
    // Compiled on each call; asking for one submatch captures the whole match, the first date in
    // the entries.
    const RE2 expression(kAnsiCExpression);
    re2::StringPiece date;
    if (!expression.Match(re2::StringPiece(entries.data(), entries.size()), 0, entries.size(),
                          RE2::UNANCHORED, &date, 1)) {
      // The error carries the pattern and the full command output, trailer included.
      return {"", common::exception::Plain(common::format::Sprintf(
                      "unable to locate date with ANSIC date format : %s in result : %s", kAnsiCExpression,
                      output))};
    }
    return {std::string(date.data(), date.size()), nullptr};
  }

  std::pair<std::optional<Time>, Error> bootTimeFromWho() {
    auto [text, err] = retrieveWhoBootTime();
    // An error and empty text both give no instant, and only the error is passed on.
    if (err != nullptr || text.empty()) return {std::nullopt, err};
    return InLocalTime(util::ReadDateMinutes(text));
  }

  std::pair<std::optional<Time>, Error> bootTimeFromLast() {
    auto [text, err] = retrieveLastBootTime();
    if (err != nullptr || text.empty()) return {std::nullopt, err};
    return InLocalTime(util::ReadAnsiC(text));
  }

  std::shared_ptr<common::env::Env> env_;
  std::shared_ptr<common::runtime::logger::Log> log_;
};

}  // namespace

std::shared_ptr<model::LastBootDal> GetDal(std::shared_ptr<common::env::Env> env,
                                           std::shared_ptr<common::runtime::logger::Log> log) {
  return std::make_shared<DalImpl>(std::move(env), std::move(log));
}

}  // namespace sysstate::bootup
