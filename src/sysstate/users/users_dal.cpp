/*
 * Turns login records into sessions. Each record becomes a session marked active, flagged by the
 * shared administrator check and stamped with its login second. The records come from a reader
 * function handed to NewDal, and GetDal binds that reader to ReadUserProcesses on kUtmpPath.
 */
#include "sysstate/users/users_dal.h"

#include <string>

namespace sysstate::users {
namespace {

class DalImpl : public model::LoggedOnUsersDal {
 public:
  DalImpl(std::shared_ptr<util::UserUtil> admins, getLoggedOnUsersFunc getLoggedOnUsers)
      : admins_(std::move(admins)), getLoggedOnUsers_(std::move(getLoggedOnUsers)) {}

  std::pair<std::vector<systemState::LoggedOnUser>, Error> Info() override {
    auto [records, err] = getLoggedOnUsers_();
    std::vector<systemState::LoggedOnUser> sessions;
    // An error or no records both give an empty list, carrying the reader's error when there is
    // one. Records that arrive together with an error are dropped.
    if (err != nullptr || records.empty()) return {std::move(sessions), err};
    sessions.reserve(records.size());
    for (auto& record : records) {
      systemState::LoggedOnUser session;
      // The admin check runs before the name is moved out of the record; in the other order, it
      // would see a moved-from string.
      session.IsAdmin = admins_->CheckIsAdmin(record.User);
      session.Username = std::move(record.User);
      session.SessionID = std::move(record.Line);
      session.Status = systemState::kStatusActive;
      session.LogonTime = common::format::Time::FromUnix(record.LoginSeconds);
      sessions.push_back(std::move(session));
    }
    return {std::move(sessions), nullptr};
  }

 private:
  std::shared_ptr<util::UserUtil> admins_;
  getLoggedOnUsersFunc getLoggedOnUsers_;
};

}  // namespace

std::shared_ptr<model::LoggedOnUsersDal> NewDal(std::shared_ptr<util::UserUtil> admins,
                                                getLoggedOnUsersFunc getLoggedOnUsers) {
  return std::make_shared<DalImpl>(std::move(admins), std::move(getLoggedOnUsers));
}

std::shared_ptr<model::LoggedOnUsersDal> GetDal(std::shared_ptr<util::UserUtil> admins) {
  return NewDal(std::move(admins), [] { return ReadUserProcesses(kUtmpPath); });
}

}  // namespace sysstate::users
