/*
 * Describes each system-state record to the JSON codec as an ordered list of named members, each
 * with its omission rule, and builds the answer, hashing and log texts from those lists. Each
 * JsonFields overload is chosen by the type of its pointer parameter; the pointer itself is never
 * read. Each list is a function-local static, built on first use. Nested records are written
 * through their own lists, so changing one record's members changes every text that contains it.
 * MarshalIndented and MarshalCompact differ in layout, in HTML escaping and in the final line
 * feed.
 */
#include "systemState/system_state_json.h"

#include "common/json/fields.h"
#include "common/json/value.h"

namespace systemState {

using common::json::Fields;
using common::json::Member;
using common::json::Omit;

const Fields<StartupStatus>& JsonFields(const StartupStatus*) {
  static const Fields<StartupStatus> fields = {
      Member("lastBootUpTimeUTC", &StartupStatus::LastBootUpTimeUTC, Omit::kAbsent),
  };
  return fields;
}

const Fields<Uptime>& JsonFields(const Uptime*) {
  static const Fields<Uptime> fields = {
      Member("systemUptime", &Uptime::SystemUptime),
  };
  return fields;
}

const Fields<LastLoggedOnUser>& JsonFields(const LastLoggedOnUser*) {
  static const Fields<LastLoggedOnUser> fields = {
      Member("username", &LastLoggedOnUser::Username, Omit::kEmpty),
      Member("logonTime", &LastLoggedOnUser::LogonTime, Omit::kAbsent),
      Member("status", &LastLoggedOnUser::Status, Omit::kEmpty),
      Member("isAdmin", &LastLoggedOnUser::IsAdmin),
  };
  return fields;
}

const Fields<LoggedOnUser>& JsonFields(const LoggedOnUser*) {
  static const Fields<LoggedOnUser> fields = {
      Member("username", &LoggedOnUser::Username, Omit::kEmpty),
      Member("sessionID", &LoggedOnUser::SessionID, Omit::kEmpty),
      Member("sessionName", &LoggedOnUser::SessionName, Omit::kEmpty),
      Member("status", &LoggedOnUser::Status, Omit::kEmpty),
      Member("client", &LoggedOnUser::Client, Omit::kEmpty),
      Member("isAdmin", &LoggedOnUser::IsAdmin),
      Member("logonTime", &LoggedOnUser::LogonTime, Omit::kAbsent),
  };
  return fields;
}

const Fields<SystemStateCollection>& JsonFields(const SystemStateCollection*) {
  using R = SystemStateCollection;
  // The order of members here is the order of keys in the output, and the compact form is hashed,
  // so reordering members changes the hash.
  static const Fields<R> fields = {
      Member("createTimeUTC", &R::CreateTimeUTC, Omit::kAbsent),
      Member("createdBy", &R::CreatedBy, Omit::kEmpty),
      Member("name", &R::Name, Omit::kEmpty),
      Member("type", &R::Type, Omit::kEmpty),
      Member("endpointID", &R::EndpointID, Omit::kEmpty),
      Member("partnerID", &R::PartnerID, Omit::kEmpty),
      Member("clientID", &R::ClientID, Omit::kEmpty),
      Member("siteID", &R::SiteID, Omit::kEmpty),
      Member("startupStatus", &R::StartupStatus, Omit::kAbsent),
      Member("lastLoggedOnUser", &R::LastLoggedOnUser, Omit::kAbsent),
      Member("loggedOnUsers", &R::LoggedOnUsers, Omit::kEmpty),
      Member("uptime", &R::Uptime, Omit::kAbsent),
  };
  return fields;
}

std::pair<std::string, common::exception::Error> MarshalIndented(const SystemStateCollection& record) {
  auto result = common::json::Encode(record, common::json::Layout::kIndented, false);
  // The line feed is added only on success; a failed encoding returns the encoder's text
  // unchanged, together with its error.
  if (result.second == nullptr) result.first += '\n';
  return result;
}

std::pair<std::string, common::exception::Error> MarshalCompact(const SystemStateCollection& record) {
  // A third argument of true asks for the HTML escapes that the indented form and the log form
  // leave out.
  return common::json::Encode(record, common::json::Layout::kCompact, true);
}

namespace {

// Log lines are for people: the compact text without the escapes meant for HTML.
template <class R>
void AppendCompact(std::string& out, const R& v) {
  auto [text, err] = common::json::Encode(v, common::json::Layout::kCompact, false);
  // When encoding fails, the error's text goes into the log line in place of the JSON, so the line
  // still gets some text.
  if (err != nullptr) {
    common::format::AppendError(out, err, common::format::Verb{});
    return;
  }
  out += text;
}

}  // namespace

// The verb is ignored, so "%v" and "%+v" give the same compact text.
void FormatValue(std::string& out, const StartupStatus& v, common::format::Verb) { AppendCompact(out, v); }
void FormatValue(std::string& out, const Uptime& v, common::format::Verb) { AppendCompact(out, v); }
void FormatValue(std::string& out, const LastLoggedOnUser& v, common::format::Verb) { AppendCompact(out, v); }
void FormatValue(std::string& out, const LoggedOnUser& v, common::format::Verb) { AppendCompact(out, v); }
void FormatValue(std::string& out, const SystemStateCollection& v, common::format::Verb) {
  AppendCompact(out, v);
}

}  // namespace systemState
