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
  return NewProvider({
      .LastBootup = bootup::GetDal(env, log),
      .Uptime = uptime::GetDal(env, log),
      .Users = users::GetDal(),
      .Log = log,
      .LastLoggedOn = lastLoggedOn::GetDal(),
      .ChecksumHandler = checksum::GetHandler(),
  });
}

}  // namespace sysstate
