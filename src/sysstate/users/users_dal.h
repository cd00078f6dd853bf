#pragma once
// The login sessions open now, each with its user's administrator flag.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/exception/error.h"
#include "sysstate/model/collectors.h"
#include "sysstate/users/utmp_reader.h"
#include "sysstate/util/user_util.h"

namespace sysstate::users {

// The source of the login records: the user-process records in file order, and an error or none.
using getLoggedOnUsersFunc = std::function<std::pair<std::vector<UserProcess>, Error>()>;

// The session collector over `admins` and the records that `getLoggedOnUsers` gives.
std::shared_ptr<model::LoggedOnUsersDal> NewDal(std::shared_ptr<util::UserUtil> admins,
                                                getLoggedOnUsersFunc getLoggedOnUsers);

// The session collector over the system's accounting file and the administrator check `admins`.
std::shared_ptr<model::LoggedOnUsersDal> GetDal(std::shared_ptr<util::UserUtil> admins);

}  // namespace sysstate::users
