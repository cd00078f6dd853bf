/*
 * Provides shared helpers for the logger tests: exact UTC time points built from calendar fields,
 * a clock stuck at one time, and file read and write. TextLogger fills in an unset destination and
 * service name, resolves the name and format, builds the logger on a fixed clock and then points
 * it at an in-memory string writer with SetWriter.
 */
#pragma once
// Shared pieces of the logger tests: fixed times, loggers over a string writer, file contents.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/format/rfc3339.h"
#include "common/io/io.h"
#include "common/runtime/logger/logger_impl.h"
#include "common/runtime/util/process.h"
#include "testkit/temp_dir.h"

namespace common::runtime::logger {

// Whole days from DaysFromCivil become hours and are summed with the rest. duration_cast truncates
// to the system clock's tick.
inline format::TimePoint At(int y, unsigned mo, unsigned d, int h, int mi, int s, std::int64_t ns = 0) {
  using namespace std::chrono;
  const auto days = common::format::DaysFromCivil(y, mo, d);
  return format::TimePoint(duration_cast<system_clock::duration>(hours(24 * days + h) + minutes(mi) +
                                                                 seconds(s) + nanoseconds(ns)));
}

// 2024-03-09T14:05:07.004211123Z
inline const format::TimePoint kTime = At(2024, 3, 9, 14, 5, 7, 4'211'123);

// Every call returns the same t, so stamps in the output never change.
inline format::TimePointClock FixedClock(format::TimePoint t = kTime) {
  return [t] { return t; };
}

inline std::string Host() { return util::Hostname("-"); }

// A logger (not registered) at the fixed time whose text records land in `out`.
struct Captured {
  std::shared_ptr<loggerImpl> log;
  std::shared_ptr<common::io::StringWriter> out = std::make_shared<common::io::StringWriter>();
};

inline Captured TextLogger(Config config = {}, format::TimePoint now = kTime) {
  // An order of 0 means unset. STDERR is chosen because a FILE destination ignores SetWriter.
  if (config.Destination.order == 0) config.Destination = STDERR;
  if (config.ServiceName.empty()) config.ServiceName = "SYSTEMSTATE-PLUGIN";
  // The name and format must be resolved and stored before the config is moved into the logger.
  config.name();
  config.setLogFormat();
  Captured c;
  c.log = std::make_shared<loggerImpl>(std::move(config), FixedClock(now));
  c.log->SetWriter(c.out);
  return c;
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace common::runtime::logger
