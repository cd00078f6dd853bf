#pragma once
// A record whose checksum was computed independently of this code.
#include <memory>

#include "common/format/rfc3339.h"
#include "systemState/system_state.h"

namespace sysstate {

// printf '%s' '<compact JSON>' | md5sum, for the compact JSON
// {"startupStatus":{"lastBootUpTimeUTC":"2024-03-09T14:05:00Z"},"lastLoggedOnUser":{"username":
// "alice","logonTime":"2024-03-09T15:00:00Z","status":"Active","isAdmin":true},"loggedOnUsers":
// [{"username":"alice","sessionID":"1234","sessionName":"pts/0","status":"Active","client":
// "10.0.0.1 \u003cvpn\u003e\u0026","isAdmin":true,"logonTime":"2024-03-09T15:00:00.5Z"}]}
inline constexpr const char* kKnownStateDigest = "75d7260edeaf98cc5a4fec563c238e7a";

// The record of that JSON; its creation time and uptime do not enter the checksum.
inline std::shared_ptr<systemState::SystemStateCollection> KnownState() {
  auto at = [](const char* text) { return common::format::ParseRFC3339(text).first; };
  auto record = std::make_shared<systemState::SystemStateCollection>();
  record->CreateTimeUTC = at("2024-03-09T16:00:00.25Z");
  record->Type = systemState::kTypeCollection;
  record->Uptime = std::make_shared<systemState::Uptime>(systemState::Uptime{6900});
  record->StartupStatus = std::make_shared<systemState::StartupStatus>();
  record->StartupStatus->LastBootUpTimeUTC = at("2024-03-09T14:05:00Z");
  record->LastLoggedOnUser = std::make_shared<systemState::LastLoggedOnUser>(
      systemState::LastLoggedOnUser{"alice", at("2024-03-09T15:00:00Z"), "Active", true});
  record->LoggedOnUsers = {
      {"alice", "1234", "pts/0", "Active", "10.0.0.1 <vpn>&", true, at("2024-03-09T15:00:00.5Z")}};
  return record;
}

}  // namespace sysstate
