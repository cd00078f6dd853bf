#pragma once
// The collection pipeline: the four collectors one after the other, the last logged-on user
// reconciled with the sessions open now, and the change detection deciding what is reported.
#include <memory>

#include "common/format/clock.h"
#include "common/runtime/logger/log.h"
#include "sysstate/checksum/handler.h"
#include "sysstate/model/collectors.h"
#include "sysstate/model/provider.h"

namespace sysstate {

using common::format::Clock;

// What a pipeline works with; none may be null.
struct Dependencies {
  std::shared_ptr<model::LastBootDal> LastBootup;
  std::shared_ptr<model::Uptime> Uptime;
  std::shared_ptr<model::LoggedOnUsersDal> Users;
  std::shared_ptr<common::runtime::logger::Log> Log;
  std::shared_ptr<model::LastLoggedOnUserDal> LastLoggedOn;
  std::shared_ptr<checksum::Handler> ChecksumHandler;
};

// The pipeline over `deps`, stamping records with `clock`. Its Process logs the collectors' errors
// and returns only the uptime collector's; an exception escaping a collaborator becomes the error
// "Error : <what>, StackTrace : <frames>".
std::shared_ptr<model::Provider> NewProvider(Dependencies deps, Clock clock = &common::format::Time::Now);

// The pipeline over the system's collectors, the change detector over the configuration store and
// the default logger.
std::shared_ptr<model::Provider> Factory();

}  // namespace sysstate
