#pragma once
// The user of the most recent login in the login history that is not a reboot.
#include <memory>

#include "common/env/env.h"
#include "common/runtime/logger/log.h"
#include "sysstate/model/collectors.h"
#include "sysstate/util/user_util.h"

namespace sysstate::lastLoggedOn {

// The collector over `env`, `log` and `admins`. Its Info always gives a record, whose logon time
// is the zero instant, and never an error.
std::shared_ptr<model::LastLoggedOnUserDal> NewDal(std::shared_ptr<common::env::Env> env,
                                                   std::shared_ptr<common::runtime::logger::Log> log,
                                                   std::shared_ptr<util::UserUtil> admins);

// The collector over the operating system, the default logger and the administrator check `admins`.
std::shared_ptr<model::LastLoggedOnUserDal> GetDal(std::shared_ptr<util::UserUtil> admins);

}  // namespace sysstate::lastLoggedOn
