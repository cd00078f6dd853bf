#pragma once
// Change detection: a record is to be reported when the MD5 checksum of its lasting parts (boot
// time, last logged-on user, sessions) differs from the one last reported, or when the snapshot
// period has run out since that report. The state lives in the configuration store's checksum file.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "common/exception/error.h"
#include "common/format/clock.h"
#include "common/runtime/logger/log.h"
#include "config/cfg_service.h"
#include "sysstate/checksum/handler.h"
#include "systemState/system_state.h"

namespace sysstate::checksum {

// Encodes the reduced record that is hashed: its bytes, or an error.
using jsonMarshalFunc = std::function<std::pair<std::string, common::exception::Error>(
    const systemState::SystemStateCollection&)>;

using common::format::Clock;

// The detector over `cfg` (stored state and snapshot period), `marshal` and `log`. Concurrent
// detectors, also in other processes, see each other's reports: the stored state is read, compared
// and renewed under the store's checksum lock.
std::shared_ptr<Handler> NewHandler(std::shared_ptr<config::CfgService> cfg, jsonMarshalFunc marshal,
                                    std::shared_ptr<common::runtime::logger::Log> log,
                                    Clock clock = &common::format::Time::Now);

// The detector over the configuration store, the compact JSON of the records and the default logger.
std::shared_ptr<Handler> GetHandler();

}  // namespace sysstate::checksum
