#pragma once
// The JSON form of the system-state records: keys in field order, empty texts and lists and
// absent records and times left out, "isAdmin" and "systemUptime" always written.
#include <string>
#include <utility>

#include "common/exception/error.h"
#include "common/json/codec.h"
#include "systemState/system_state.h"

namespace systemState {

const common::json::Fields<StartupStatus>& JsonFields(const StartupStatus*);
const common::json::Fields<Uptime>& JsonFields(const Uptime*);
const common::json::Fields<LastLoggedOnUser>& JsonFields(const LastLoggedOnUser*);
const common::json::Fields<LoggedOnUser>& JsonFields(const LoggedOnUser*);
const common::json::Fields<SystemStateCollection>& JsonFields(const SystemStateCollection*);

// The answer body: three-space indentation, "<", ">" and "&" as themselves, a final line feed.
std::pair<std::string, common::exception::Error> MarshalIndented(const SystemStateCollection& record);

// The hashed form: no white space, "<", ">" and "&" escaped, no final line feed.
std::pair<std::string, common::exception::Error> MarshalCompact(const SystemStateCollection& record);

}  // namespace systemState
