/*
 * Getters of the logger configuration that fill an unset field with its default on first use and
 * write it back, so later direct reads of the field see the default as well. Size, age and backup
 * limits below 1 fall back to 20, 30 and 5. The level and the call depth are computed without
 * changing their fields.
 */
#include "common/runtime/logger/config.h"

#include "common/runtime/util/path.h"
#include "common/runtime/util/process.h"

namespace common::runtime::logger {
namespace {

int AtLeastOne(int& field, int fallback) {
  if (field < 1) field = fallback;
  return field;
}

}  // namespace

const std::string& Config::name() {
  if (Name.empty()) Name = util::ProcessName();
  return Name;
}

const std::string& Config::fileName() {
  if (!FileName.empty()) return FileName;
  const std::string& executable = util::ProcessName();
  std::string base = executable;
  // A name that differs from the executable is appended with its spaces removed, so executable
  // "agent" with name "my job" gives "agent-myjob.log".
  if (name() != executable) {
    base += '-';
    for (char c : Name) {
      if (c != ' ') base += c;
    }
  }
  FileName = util::JoinPath(util::InvocationPath(), base + ".log");
  return FileName;
}

const std::string& Config::filler() {
  if (Filler.empty()) Filler = "-";
  return Filler;
}

logger::LogLevel Config::logLevel() const { return EffectiveLevel(LogLevel); }

int Config::maxSize() { return AtLeastOne(MaxSize, 20); }
int Config::maxAge() { return AtLeastOne(MaxAge, 30); }
int Config::maxBackups() { return AtLeastOne(MaxBackups, 5); }

const std::string& Config::serviceName() {
  if (ServiceName.empty()) ServiceName = util::ProcessName();
  return ServiceName;
}

logger::Destination Config::destination() {
  Destination = NormalizedDestination(Destination);
  return Destination;
}

const std::string& Config::setLogFormat() {
  if (LogFormat.empty()) LogFormat = "Text";
  return LogFormat;
}

// Depths below 1 mean no extra levels.
int Config::calldepth() const { return RelativeCallDepth >= 1 ? RelativeCallDepth : 0; }

}  // namespace common::runtime::logger
