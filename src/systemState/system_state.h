#pragma once
// The system-state record that the plugin reports, its sub-records and the request context.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/format/format.h"
#include "common/format/rfc3339.h"

namespace systemState {

using common::format::Time;

// Fixed values of the records this system fills.
inline constexpr const char* kCreatedBy = "/agent/plugin/systemstate";
inline constexpr const char* kName = "systemstate";
inline constexpr const char* kTypeCollection = "systemstateCollection";
inline constexpr const char* kTypeUptime = "systemstateUptime";
inline constexpr const char* kStatusActive = "Active";
inline constexpr const char* kStatusInactive = "Inactive";

struct StartupStatus {
  std::optional<Time> LastBootUpTimeUTC;
};

struct Uptime {
  std::int32_t SystemUptime = 0;  // whole seconds since boot
};

struct LastLoggedOnUser {
  std::string Username;
  std::optional<Time> LogonTime;
  std::string Status;  // "Active" or "Inactive"
  bool IsAdmin = false;
};

// One login session open now.
struct LoggedOnUser {
  std::string Username;
  std::string SessionID;
  std::string SessionName;
  std::string Status;
  std::string Client;
  bool IsAdmin = false;
  std::optional<Time> LogonTime;
};

// The collected record, and the uptime report. Sub-records are shared with the collectors that
// made them, null when absent.
struct SystemStateCollection {
  std::optional<Time> CreateTimeUTC;
  std::string CreatedBy;
  std::string Name;
  std::string Type;
  std::string EndpointID;
  std::string PartnerID;
  std::string ClientID;
  std::string SiteID;
  std::shared_ptr<systemState::StartupStatus> StartupStatus;
  std::shared_ptr<systemState::LastLoggedOnUser> LastLoggedOnUser;
  std::vector<systemState::LoggedOnUser> LoggedOnUsers;
  std::shared_ptr<systemState::Uptime> Uptime;
};

struct Transaction {
  std::string TransactionID;
};

// The context of one collection request.
struct SystemstateContext {
  systemState::Transaction Transaction;
};

// "%v" and "%+v" print a record as its compact JSON text, for log lines.
void FormatValue(std::string& out, const StartupStatus& v, common::format::Verb verb);
void FormatValue(std::string& out, const Uptime& v, common::format::Verb verb);
void FormatValue(std::string& out, const LastLoggedOnUser& v, common::format::Verb verb);
void FormatValue(std::string& out, const LoggedOnUser& v, common::format::Verb verb);
void FormatValue(std::string& out, const SystemStateCollection& v, common::format::Verb verb);

}  // namespace systemState
