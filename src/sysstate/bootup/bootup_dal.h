#pragma once
// When the system last booted, from "who -b", else from the latest reboot that `last` records.
#include <memory>

#include "common/env/env.h"
#include "common/runtime/logger/log.h"
#include "sysstate/model/collectors.h"

namespace sysstate::bootup {

// The boot-time collector over `env` and `log`. Its Info gives no record and no error when
// neither command names a boot time.
std::shared_ptr<model::LastBootDal> GetDal(std::shared_ptr<common::env::Env> env,
                                           std::shared_ptr<common::runtime::logger::Log> log);

}  // namespace sysstate::bootup
