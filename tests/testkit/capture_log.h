#pragma once
// A logger whose text records a test can read back.
#include <memory>
#include <string>

#include "common/io/io.h"
#include "common/runtime/logger/log.h"
#include "common/runtime/logger/registry.h"

namespace testkit {

struct CapturedLog {
  std::shared_ptr<common::runtime::logger::Log> log;
  std::shared_ptr<common::io::StringWriter> sink;
};

// A new DEBUG logger, registered under a name no other call uses, writing into `sink`.
inline CapturedLog CaptureLog() {
  static int serial = 0;
  common::runtime::logger::Config config;
  config.Name = "capture-" + std::to_string(++serial);
  config.Destination = common::runtime::logger::STDERR;
  config.LogLevel = common::runtime::logger::DEBUG;
  auto [log, err] = common::runtime::logger::Create(config);
  auto sink = std::make_shared<common::io::StringWriter>();
  log->SetWriter(sink);
  return {log, sink};
}

}  // namespace testkit
