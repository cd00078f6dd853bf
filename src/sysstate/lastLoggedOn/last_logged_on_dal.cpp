/*
 * Finds the last user to log in from the newest-first history that `last` prints. The first line
 * that is neither a reboot entry nor a line util::IsHistoryTrailer accepts supplies the name, and
 * the shared administrator check is applied to that name. A failed command is only logged.
 */
#include "sysstate/lastLoggedOn/last_logged_on_dal.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include "common/runtime/logger/registry.h"
#include "model/log_transaction.h"
#include "model/zero_time.h"
#include "sysstate/util/login_history.h"

namespace sysstate::lastLoggedOn {
namespace {

using common::exception::Error;

// -w prints full user names, and -25 caps the history at 25 entries.
constexpr const char* kLastCommand = "last -w -25";

bool IsReboot(std::string_view field) {
  // Matches the whole field without regard to case: "REBOOT" matches, while "rebooted" fails on
  // length. Only `a` is lowered because the literal is already lower case.
  return field.size() == 6 && std::equal(field.begin(), field.end(), "reboot", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

class DalImpl : public model::LastLoggedOnUserDal {
 public:
  DalImpl(std::shared_ptr<common::env::Env> env, std::shared_ptr<common::runtime::logger::Log> log,
          std::shared_ptr<util::UserUtil> admins)
      : env_(std::move(env)), log_(std::move(log)), admins_(std::move(admins)) {}

  std::pair<std::shared_ptr<systemState::LastLoggedOnUser>, Error> Info() override {
    auto record = std::make_shared<systemState::LastLoggedOnUser>();
    record->LogonTime = ::model::ZeroTime;
    auto [output, err] = env_->ExecuteBash(kLastCommand);
    // The error is only logged. Whatever output came back is still scanned, and Info still returns
    // no error.
    if (err != nullptr) {
      log_->Error(::model::LogTransaction(), "Command Execution failed",
                  "command last -10 execution failed due to : %+v", err);
    }
    // Newest entries come first, so the first login line names the last user.
    const std::string_view text = output;
    // Using <= also visits the piece after a final newline, and one empty piece when the output is
    // empty.
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view line = text.substr(start, end - start);
      start = end + 1;
      const std::string_view field = line.substr(0, line.find(' '));
      if (IsReboot(field) || util::IsHistoryTrailer(line)) continue;
      record->Username = std::string(field);
      record->IsAdmin = admins_->CheckIsAdmin(record->Username);
      // An empty first field (a blank line, or one starting with a space) sets an empty name but
      // keeps looking, so a later login line can replace it. With no such line, the name stays
      // empty.
      if (!field.empty()) break;
    }
    return {record, nullptr};
  }

 private:
  std::shared_ptr<common::env::Env> env_;
  std::shared_ptr<common::runtime::logger::Log> log_;
  std::shared_ptr<util::UserUtil> admins_;
};

}  // namespace

std::shared_ptr<model::LastLoggedOnUserDal> NewDal(std::shared_ptr<common::env::Env> env,
                                                   std::shared_ptr<common::runtime::logger::Log> log,
                                                   std::shared_ptr<util::UserUtil> admins) {
  return std::make_shared<DalImpl>(std::move(env), std::move(log), std::move(admins));
}

std::shared_ptr<model::LastLoggedOnUserDal> GetDal(std::shared_ptr<util::UserUtil> admins) {
  return NewDal(common::env::FactoryEnvImpl().GetEnv(), common::runtime::logger::Get(), std::move(admins));
}

}  // namespace sysstate::lastLoggedOn
