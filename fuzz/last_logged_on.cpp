// The last-logged-on-user collector over what "last -w -25" prints and the group file that decides
// the administrator flag (input layout in support/input.h: the output, then "/etc/group").
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/procParser/parser.h"
#include "fuzz/support/check.h"
#include "fuzz/support/discard_log.h"
#include "fuzz/support/input.h"
#include "fuzz/support/record_json.h"
#include "fuzz/support/scripted_env.h"
#include "model/zero_time.h"
#include "sysstate/lastLoggedOn/last_logged_on_dal.h"
#include "sysstate/util/file_util.h"
#include "sysstate/util/user_util.h"

using fuzz::Check;

namespace {

// Whether `name` is the first field of a line of `output`.
bool FirstFieldOfALine(std::string_view output, std::string_view name) {
  // Runs while start equals the size too, so the empty piece after a final line feed is looked at;
  // it cannot match, since this is only called with a non-empty name. A line with no space is its
  // own first field: "alice" in "alice\n" matches.
  for (std::size_t start = 0; start <= output.size();) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    const std::string_view line = output.substr(start, end - start);
    if (line.substr(0, line.find(' ')) == name) return true;
    start = end + 1;
  }
  return false;
}

// Takes a copy so it can lower-case it in place; the cast to unsigned char keeps std::tolower
// defined for bytes above 127. "REBOOT" and "Reboot" both count.
bool IsReboot(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name == "reboot";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::ScriptedFrom(fuzz::AsText(data, size), 2);
  auto env = fuzz::PiecewiseEnv();
  fuzz::Script(*env, "last -w -25", input.texts[0], input.Fails(0));
  // The group file is scripted into the same environment that the user utility below reads, so the
  // administrator check sees the fuzzed groups.
  env->File(sysstate::util::kGroupFile, std::string(input.texts[1]));
  auto admins = sysstate::util::NewUserUtil(
      sysstate::util::NewFileUtil(env, common::procParser::ParserFactoryImpl().GetParser()),
      fuzz::DiscardLog());

  auto [user, err] = sysstate::lastLoggedOn::NewDal(env, fuzz::DiscardLog(), admins)->Info();
  // The collector reports a failed or garbled command as an empty record, not as an error.
  Check(user != nullptr && err == nullptr, "a record, and never an error");
  Check(user->LogonTime == model::ZeroTime && user->Status.empty(), "logon time or status was set");
  if (!user->Username.empty()) {
    Check(user->IsAdmin == admins->CheckIsAdmin(user->Username), "administrator flag of another name");
    // A failed command may only yield an empty name.
    Check(!input.Fails(0), "a user name from a failed command");
    Check(!IsReboot(user->Username), "a reboot entry taken for a login");
    // Runs the scripted command again to get the same text the collector parsed.
    Check(FirstFieldOfALine(env->ExecuteBash("last -w -25").first, user->Username),
          "a user name that is no line's first field");
  }
  systemState::SystemStateCollection record;
  record.LastLoggedOnUser = user;
  const auto written = fuzz::CheckWritesAsJSON(record);
  // An unset logon time must be written as year 1 at midnight UTC.
  Check(written["lastLoggedOnUser"]["logonTime"] == "0001-01-01T00:00:00Z", "the zero logon time as written");
  return 0;
}
