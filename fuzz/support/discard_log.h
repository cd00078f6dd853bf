#pragma once
// The logger of the collector targets: every record is formatted in full, then dropped.
#include <memory>

#include "common/runtime/logger/log.h"
#include "common/runtime/logger/registry.h"

namespace fuzz {

// A DEBUG logger with destination DISCARD, registered once per process.
inline std::shared_ptr<common::runtime::logger::Log> DiscardLog() {
  static const std::shared_ptr<common::runtime::logger::Log> log = [] {
    common::runtime::logger::Config config;
    config.Name = "fuzz";
    config.Destination = common::runtime::logger::DISCARD;
    config.LogLevel = common::runtime::logger::DEBUG;
    return common::runtime::logger::Create(config).first;
  }();
  return log;
}

}  // namespace fuzz
