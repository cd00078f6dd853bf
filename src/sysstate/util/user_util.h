#pragma once
// The administrator check: a user is an administrator when listed as a member of the group "sudo".
#include <memory>
#include <string>

#include "common/runtime/logger/log.h"
#include "sysstate/util/file_util.h"

namespace sysstate::util {

inline constexpr const char* kGroupFile = "/etc/group";

class UserUtil {
 public:
  virtual ~UserUtil() = default;
  // Whether `userName` is one of the members of "sudo" in the group file, compared exactly. The
  // file is read at the first call only (a collection checks every session against it); a file
  // that cannot be read is logged at each call and answers false.
  virtual bool CheckIsAdmin(const std::string& userName) = 0;
};

// A check that reads the group file through `files` and logs to `log`.
std::shared_ptr<UserUtil> NewUserUtil(std::shared_ptr<FileUtil> files,
                                      std::shared_ptr<common::runtime::logger::Log> log);

// The check over the operating system's files and the default logger.
std::shared_ptr<UserUtil> GetUserUtil();

}  // namespace sysstate::util
