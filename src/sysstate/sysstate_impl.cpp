#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/exception/exception.h"
#include "common/format/format.h"
#include "model/log_transaction.h"
#include "sysstate/sysstate.h"

namespace sysstate {

namespace {

using common::exception::Error;
using systemState::LastLoggedOnUser;
using systemState::LoggedOnUser;
using systemState::SystemStateCollection;
using RecordResult = std::pair<std::shared_ptr<SystemStateCollection>, Error>;

// The session with a user name that logged on last, counted in whole seconds; of sessions in the
// same second the one later in the list. Null when every user name is empty.
const LoggedOnUser* lastLoggedonUser(const std::vector<LoggedOnUser>& sessions) {
  const LoggedOnUser* pick = nullptr;
  std::int64_t best = std::numeric_limits<std::int64_t>::min();
  for (const LoggedOnUser& session : sessions) {
    if (session.Username.empty()) continue;
    const std::int64_t second = session.LogonTime.value_or(common::format::Time{}).unix;
    if (second >= best) {
      pick = &session;
      best = second;
    }
  }
  return pick;
}

// A session open now is more recent than the login history, so it replaces the history's user.
std::string isLastLoggedOnUserActive(const std::vector<LoggedOnUser>& sessions, LastLoggedOnUser& last) {
  const LoggedOnUser* session = lastLoggedonUser(sessions);
  if (session == nullptr) return systemState::kStatusInactive;
  last.Username = session->Username;
  last.LogonTime = session->LogonTime;
  last.IsAdmin = session->IsAdmin;
  return session->Status;
}

std::string currentExceptionType() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "unknown exception";  // a foreign exception has no C++ type
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return "exception of type " + std::string(status == 0 && name ? name.get() : type->name());
}

// "Error : <description>, StackTrace : <frames>", the frames from the innermost of `callers`.
Error recovered(const std::string& description, const std::vector<std::uintptr_t>& callers) {
  std::string stack;
  for (std::uintptr_t pc : callers) common::exception::formatStack(stack, pc);
  return common::exception::Plain(common::format::Sprintf("Error : %v, StackTrace : %s", description, stack));
}

class sysstateImpl final : public model::Provider {
 public:
  sysstateImpl(Dependencies deps, Clock clock) : deps_(std::move(deps)), clock_(std::move(clock)) {}

  RecordResult Process(const systemState::SystemstateContext&) override {
    std::shared_ptr<SystemStateCollection> record;
    try {
      Error err = collect(record);
      return {record, err};
    } catch (const std::exception& e) {
      // Captured here, the stack is the calling thread's from this function outwards.
      return {record, recovered(e.what(), common::exception::CaptureCallers(0))};
    } catch (...) {
      return {record, recovered(currentExceptionType(), common::exception::CaptureCallers(0))};
    }
  }

 private:
  // Assembles `record` (left null when nothing is to be reported) and returns the uptime
  // collector's error: the other parts of the record may be missing, the uptime may not.
  Error collect(std::shared_ptr<SystemStateCollection>& record) {
    auto [startup, bootErr] = deps_.LastBootup->Info();
    errCheck(bootErr, "LastBootup.Info()");
    auto [lastUser, lastErr] = deps_.LastLoggedOn->Info();
    errCheck(lastErr, "LastLoggedOn.Info()");
    auto [sessions, usersErr] = deps_.Users->Info();
    errCheck(usersErr, "Users.Info()");
    auto [uptimeReport, uptimeErr] = deps_.Uptime->Info();
    errCheck(uptimeErr, "Uptime.Info()");

    if (lastUser) lastUser->Status = isLastLoggedOnUserActive(sessions, *lastUser);

    record = std::make_shared<SystemStateCollection>();
    record->CreateTimeUTC = clock_();
    record->CreatedBy = systemState::kCreatedBy;
    record->Type = systemState::kTypeCollection;
    record->Name = systemState::kName;
    record->LoggedOnUsers = std::move(sessions);
    record->LastLoggedOnUser = lastUser;
    record->StartupStatus = startup;
    if (uptimeReport) record->Uptime = uptimeReport->Uptime;

    decide(record);
    return uptimeErr;
  }

  // Keeps `record` when the change detector's flags say it is to be reported, else drops it.
  void decide(std::shared_ptr<SystemStateCollection>& record) {
    const checksum::ChangeState state = deps_.ChecksumHandler->ValidateDataChanged(record);
    const std::string& tx = ::model::LogTransaction();
    if (state.Err) {
      deps_.Log->Error(tx, "Unable to fetch Data", "Error occured while validating checksum. Reason : %+v",
                       common::exception::MessageOf(state.Err));
    }
    if (state.SnapshotExpired) {
      deps_.Log->Info(tx, "snapshot expired for data %+v", record);
    } else if (state.Changed) {
      deps_.Log->Debug(tx, "Change detected !!  Snapshot Expired : %v Data :  data : %+v cfgErr : %+v",
                       state.SnapshotExpired, record, state.Err);
    } else {
      record = nullptr;
      deps_.Log->Debug(tx, "No change detected !! Snapshot Expired : %v Data :  data : %+v",
                       state.SnapshotExpired, record);
    }
  }

  void errCheck(const Error& err, const char* name) {
    if (err) deps_.Log->Error(::model::LogTransaction(), "Unable to fetch Data", "%s %v", name, err);
  }

  Dependencies deps_;
  Clock clock_;
};

}  // namespace

std::shared_ptr<model::Provider> NewProvider(Dependencies deps, Clock clock) {
  return std::make_shared<sysstateImpl>(std::move(deps), std::move(clock));
}

}  // namespace sysstate
