#pragma once
// How long the system has been running, in whole seconds: the kernel's counter, else the boot
// time that `uptime -s` prints.
#include <memory>

#include "common/env/env.h"
#include "common/format/clock.h"
#include "common/runtime/logger/log.h"
#include "sysstate/model/collectors.h"

namespace sysstate::uptime {

using common::format::Clock;

// The uptime collector over `env` and `log`. Its Info gives an uptime report stamped with `clock`,
// or no report and an error. Uptimes beyond the range of a signed 32-bit count of seconds (about
// 68 years) are reported as the largest count that fits.
std::shared_ptr<model::Uptime> GetDal(std::shared_ptr<common::env::Env> env,
                                      std::shared_ptr<common::runtime::logger::Log> log,
                                      Clock clock = &common::format::Time::Now);

}  // namespace sysstate::uptime
