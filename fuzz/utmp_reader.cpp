// The login-accounting file: any bytes read as utmp records, the sessions built from them, and
// the record that carries them written as JSON for the answer and for the checksum. Names come
// from the file as raw bytes; the JSON written must still be valid JSON (and UTF-8).
#include "sysstate/users/utmp_reader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/procParser/parser.h"
#include "fuzz/support/check.h"
#include "fuzz/support/discard_log.h"
#include "fuzz/support/input.h"
#include "fuzz/support/record_json.h"
#include "fuzz/support/scripted_env.h"
#include "sysstate/users/users_dal.h"
#include "sysstate/util/file_util.h"
#include "sysstate/util/user_util.h"

namespace {

using fuzz::Check;
namespace users = sysstate::users;

// The group file lists alice and bob in sudo, so the checks below expect exactly those two names
// to be flagged as administrators.
std::shared_ptr<sysstate::util::UserUtil> Admins() {
  auto env = fuzz::PiecewiseEnv();
  env->File(sysstate::util::kGroupFile, "root:x:0:\nsudo:x:27:alice,bob\n");
  auto files = sysstate::util::NewFileUtil(env, common::procParser::ParserFactoryImpl().GetParser());
  return sysstate::util::NewUserUtil(files, fuzz::DiscardLog());
}

// Only whole records are inspected; bytes after the last full kRecordSize block are ignored.
std::size_t UserProcessRecords(std::string_view bytes) {
  std::size_t count = 0;
  for (std::size_t at = 0; at + users::kRecordSize <= bytes.size(); at += users::kRecordSize) {
    // A record counts when its first two bytes are kUserProcess and then zero.
    count += bytes[at] == users::kUserProcess && bytes[at + 1] == 0;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);
  const std::vector<users::UserProcess> records = users::ParseUserProcesses(bytes);
  Check(records.size() == UserProcessRecords(bytes), "records read differ from the user processes");
  for (const auto& r : records) {
    // Each name must fit its fixed field width with its NUL padding removed.
    Check(r.User.size() <= users::kUserSize && r.User.find('\0') == std::string::npos, "login name field");
    Check(r.Line.size() <= users::kLineSize && r.Line.find('\0') == std::string::npos, "terminal line field");
  }

  // Built once per process, since the group file never changes between inputs.
  static const auto admins = Admins();
  // The reader is replaced by the records already parsed, with no error, so only the building of
  // sessions from them is tested here.
  auto [sessions, err] =
      users::NewDal(admins, [&] { return std::make_pair(records, common::exception::Error()); })->Info();
  Check(err == nullptr && sessions.size() == records.size(), "one session per user process");
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    Check(sessions[i].Username == records[i].User && sessions[i].SessionID == records[i].Line,
          "session fields");
    Check(sessions[i].LogonTime && sessions[i].LogonTime->unix == records[i].LoginSeconds,
          "session login time");
    // The flag must follow group membership exactly, true for alice and bob and false for every
    // other name, including raw non-UTF-8 bytes.
    Check(sessions[i].IsAdmin == (records[i].User == "alice" || records[i].User == "bob"),
          "administrator flag");
  }

  systemState::SystemStateCollection record;
  record.Type = systemState::kTypeCollection;
  record.LoggedOnUsers = std::move(sessions);
  const auto written = fuzz::CheckWritesAsJSON(record);
  const std::size_t count = record.LoggedOnUsers.size();
  // An empty session list must be left out of the written object entirely, and a non-empty one
  // must keep every session.
  Check(count == 0 ? !written.contains("loggedOnUsers") : written["loggedOnUsers"].size() == count,
        "written sessions differ from those collected");
  return 0;
}
