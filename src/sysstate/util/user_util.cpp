/*
 * Answers whether a user is an administrator. It reads the group file once, through FileUtil split
 * at colons, and keeps the member list of the administrators' group as one comma-separated text.
 * Later calls reuse the stored list or the stored error, so changes made to the file after the
 * first call are not seen.
 */
#include "sysstate/util/user_util.h"

#include <string_view>
#include <utility>

#include "common/runtime/logger/registry.h"
#include "model/log_transaction.h"

namespace sysstate::util {
namespace {

constexpr const char* kAdminGroup = "sudo";
// Name, password, group number and member list, each non-empty.
constexpr std::size_t kGroupFields = 4;

bool IsMember(std::string_view members, std::string_view userName) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = members.find(',', start);
    // Each comma-separated name is compared whole: with the members "a,bc", the name "b" matches
    // neither "a" nor "bc". At the last name comma is npos, and substr takes the rest of the text.
    if (members.substr(start, comma - start) == userName) return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

class userUtilImpl : public UserUtil {
 public:
  userUtilImpl(std::shared_ptr<FileUtil> files, std::shared_ptr<common::runtime::logger::Log> log)
      : files_(std::move(files)), log_(std::move(log)) {}

  bool CheckIsAdmin(const std::string& userName) override {
    if (!loaded_) load();
    if (err_ != nullptr) {
      log_->Error(::model::LogTransaction(), "Unable to fetch Data",
                  "Unable to find admin rights for user : %s. Reason : %+v", userName, err_);
      return false;
    }
    // The emptiness test is needed because an empty list would otherwise match an empty user name.
    return !members_.empty() && IsMember(members_, userName);
  }

 private:
  // Keeps the member list of the administrators' group, empty when it has none or is malformed.
  void load() {
    // Set before reading, so a failed read is never retried; err_ keeps that failure for every
    // later call.
    loaded_ = true;
    auto [data, err] = files_->GetData(kGroupFile, ":");
    err_ = err;
    if (err != nullptr || !data) return;
    const auto group = data->Map.find(kAdminGroup);
    if (group == data->Map.end() || group->second.Values.size() != kGroupFields) return;
    members_ = group->second.Values[kGroupFields - 1];
  }

  bool loaded_ = false;
  Error err_;
  std::string members_;
  std::shared_ptr<FileUtil> files_;
  std::shared_ptr<common::runtime::logger::Log> log_;
};

}  // namespace

std::shared_ptr<UserUtil> NewUserUtil(std::shared_ptr<FileUtil> files,
                                      std::shared_ptr<common::runtime::logger::Log> log) {
  return std::make_shared<userUtilImpl>(std::move(files), std::move(log));
}

std::shared_ptr<UserUtil> GetUserUtil() {
  auto files = NewFileUtil(common::env::FactoryEnvImpl().GetEnv(),
                           common::procParser::ParserFactoryImpl().GetParser());
  return NewUserUtil(std::move(files), common::runtime::logger::Get());
}

}  // namespace sysstate::util
