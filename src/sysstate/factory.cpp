/*
 * Builds the production pipeline. One environment and one logger serve the boot and uptime
 * collectors, one administrator check serves the session and last-login collectors, and the change
 * detector works over the configuration store.
 */
#include "common/env/env.h"
#include "common/runtime/logger/registry.h"
#include "sysstate/bootup/bootup_dal.h"
#include "sysstate/checksum/checksum.h"
#include "sysstate/lastLoggedOn/last_logged_on_dal.h"
#include "sysstate/sysstate.h"
#include "sysstate/uptime/uptime_dal.h"
#include "sysstate/users/users_dal.h"

namespace sysstate {

std::shared_ptr<model::Provider> Factory() {
  std::shared_ptr<common::env::Env> env = common::env::FactoryEnvImpl().GetEnv();
  std::shared_ptr<common::runtime::logger::Log> log = common::runtime::logger::Get();
  // One check for both collectors, so that the group file is read once per request.
  std::shared_ptr<util::UserUtil> admins = util::GetUserUtil();
  // Designated initializers must follow the member order of Dependencies, and this list does.
  return NewProvider({
      .LastBootup = bootup::GetDal(env, log),
      .Uptime = uptime::GetDal(env, log),
      .Users = users::GetDal(admins),
      .Log = log,
      .LastLoggedOn = lastLoggedOn::GetDal(admins),
      .ChecksumHandler = checksum::GetHandler(),
  });
}

}  // namespace sysstate
