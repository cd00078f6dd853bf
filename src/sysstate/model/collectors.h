#pragma once
// The collectors, each filling one part of the system-state record. Every Info may return an
// absent result and an error each with or without the other.
#include <memory>
#include <utility>
#include <vector>

#include "common/exception/error.h"
#include "systemState/system_state.h"

namespace sysstate::model {

using common::exception::Error;

// The last boot instant.
class LastBootDal {
 public:
  virtual ~LastBootDal() = default;
  // The boot time, or null; both may be absent when no boot time was found.
  virtual std::pair<std::shared_ptr<systemState::StartupStatus>, Error> Info() = 0;
};

// The most recent login in the login history.
class LastLoggedOnUserDal {
 public:
  virtual ~LastLoggedOnUserDal() = default;
  virtual std::pair<std::shared_ptr<systemState::LastLoggedOnUser>, Error> Info() = 0;
};

// The login sessions open now.
class LoggedOnUsersDal {
 public:
  virtual ~LoggedOnUsersDal() = default;
  // The sessions in the order of the login records, possibly none.
  virtual std::pair<std::vector<systemState::LoggedOnUser>, Error> Info() = 0;
};

// The time since boot.
class Uptime {
 public:
  virtual ~Uptime() = default;
  // An uptime report whose Uptime is set, or null and an error.
  virtual std::pair<std::shared_ptr<systemState::SystemStateCollection>, Error> Info() = 0;
};

}  // namespace sysstate::model
