#pragma once
// The configuration record of one logger and its resolving accessors.
#include <string>

#include "common/runtime/logger/destination.h"
#include "common/runtime/logger/level.h"

namespace common::runtime::logger {

// The record format: "JSON" selects structured records, anything else the text line.
using LogFormat = std::string;

// Configuration of one logger. Empty or non-positive fields take defaults through the accessors
// below, which store the resolved value back into the record.
struct Config {
  std::string Name{};         // registry key; default the executable name
  std::string FileName{};     // log file of the FILE destination; default derived by fileName()
  int MaxSize = 0;            // megabytes before rotation; default 20
  int MaxAge = 0;             // days a backup is kept; default 30
  int MaxBackups = 0;         // backups kept; default 5
  std::string ServiceName{};  // service column; default the executable name
  std::string ServiceVersion{};
  std::string ServiceOwner{};
  std::string CommitSHA{};
  std::string BuildNumber{};
  std::string BuildVersion{};
  std::string CurrentEnvironment{};
  std::string Filler{};  // host name used when the real one cannot be obtained; default "-"
  logger::LogLevel LogLevel{};
  logger::Destination Destination{};
  logger::LogFormat LogFormat{};
  int RelativeCallDepth = 0;  // further call levels to skip when locating the caller

  // A field-by-field copy.
  Config Clone() const { return *this; }

  const std::string& name();
  // FileName, or the executable directory joined with "<executable>.log" when Name is the
  // executable name and "<executable>-<Name without spaces>.log" otherwise.
  const std::string& fileName();
  const std::string& filler();
  // LogLevel, or INFO when unset (not stored back).
  logger::LogLevel logLevel() const;
  int maxSize();
  int maxAge();
  int maxBackups();
  const std::string& serviceName();
  // Destination, replaced by FILE when its order is outside 1 to 4.
  logger::Destination destination();
  // LogFormat, "Text" when empty.
  const std::string& setLogFormat();
  // The call levels to skip beyond the caller: RelativeCallDepth when 1 or more, else 0.
  int calldepth() const;
};

}  // namespace common::runtime::logger
