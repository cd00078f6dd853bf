/*
 * Builds a new provider on each Process call from the fixture's current collectors, detector, log
 * and clock, so a test can change any result, raise hook or the clock between calls. The four
 * collectors and the detector append to one shared journal, which records the order in which
 * Process calls them. The constructor sets the default results, and tests override fields after
 * construction and before Process.
 */
#pragma once
// A collection pipeline over scripted collectors, a scripted change detector, a captured log and a
// fixed clock. By default every collector finds something and the detector reports a change.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/format/rfc3339.h"
#include "common/runtime/logger/log.h"
#include "fake_collectors.h"
#include "sysstate/sysstate.h"
#include "systemState/system_state_json.h"
#include "testkit/capture_log.h"

namespace sysstate {

// Keeps only the time from the parse result and ignores its error part.
inline common::format::Time At(const char* rfc3339) { return common::format::ParseRFC3339(rfc3339).first; }

// The session ID is always "pts/0"; the session name and client are left at their defaults.
inline systemState::LoggedOnUser Session(std::string user, const char* logon, bool admin = false) {
  systemState::LoggedOnUser s;
  s.Username = std::move(user);
  s.SessionID = "pts/0";
  s.Status = systemState::kStatusActive;
  s.IsAdmin = admin;
  s.LogonTime = At(logon);
  return s;
}

// The end of a text record: level column and message.
inline std::string Record(const common::runtime::logger::LogLevel& level, const std::string& message) {
  return std::string(level.name) + " " + message + "\n";
}

// The compact JSON of `record`, "" for none.
inline std::string JSON(const std::shared_ptr<systemState::SystemStateCollection>& record) {
  // A null record gives "", so searching its text for a key finds nothing.
  return record ? systemState::MarshalCompact(*record).first : "";
}

struct Pipeline {
  Pipeline() {
    boot->result.first = std::make_shared<systemState::StartupStatus>();
    boot->result.first->LastBootUpTimeUTC = At("2024-03-09T14:05:00Z");
    // The process test expects the assembled last-logged-on user to match the one session below,
    // not this root entry.
    last->result.first = std::make_shared<systemState::LastLoggedOnUser>(
        systemState::LastLoggedOnUser{"root", At("2024-03-01T08:00:00Z"), "", true});
    users->result.first = {Session("alice", "2024-03-09T15:00:00Z")};
    // The uptime collector answers a whole report; the assembled record in the process test
    // carries its Uptime value of 6900.
    uptime->result.first = std::make_shared<systemState::SystemStateCollection>();
    uptime->result.first->Type = systemState::kTypeUptime;
    uptime->result.first->Uptime = std::make_shared<systemState::Uptime>(systemState::Uptime{6900});
  }
  // The collectors hold a reference to this object's journal, so a copy would keep writing to the
  // original's journal.
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  std::pair<std::shared_ptr<systemState::SystemStateCollection>, common::exception::Error> Process() {
    Dependencies deps{boot, uptime, users, captured.log, last, checksumHandler};
    // The clock lambda captures this, so a change to now made between calls is seen by the next
    // Process.
    return NewProvider(deps, [this] { return now; })->Process(systemState::SystemstateContext{{"req-1"}});
  }
  const std::string& Log() const { return captured.sink->text; }

  // Declared before the collectors and the detector, so it is constructed before they bind their
  // references to it.
  std::vector<std::string> journal;
  std::shared_ptr<FakeCollector<model::LastBootDal>> boot =
      std::make_shared<FakeCollector<model::LastBootDal>>("LastBootup", journal);
  std::shared_ptr<FakeCollector<model::LastLoggedOnUserDal>> last =
      std::make_shared<FakeCollector<model::LastLoggedOnUserDal>>("LastLoggedOn", journal);
  std::shared_ptr<FakeCollector<model::LoggedOnUsersDal>> users =
      std::make_shared<FakeCollector<model::LoggedOnUsersDal>>("Users", journal);
  std::shared_ptr<FakeCollector<model::Uptime>> uptime =
      std::make_shared<FakeCollector<model::Uptime>>("Uptime", journal);
  std::shared_ptr<FakeDetector> detector = std::make_shared<FakeDetector>(journal);
  // Aliases the detector at first; a test may replace it with a real handler, after which the
  // scripted detector is never asked.
  std::shared_ptr<checksum::Handler> checksumHandler = detector;  // the one Process asks
  testkit::CapturedLog captured = testkit::CaptureLog();
  common::format::Time now = At("2024-03-09T16:00:00.25Z");
};

}  // namespace sysstate
