#include "systemState/system_state_json.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/format/format.h"

namespace systemState {
namespace {

using common::format::Time;

// 2024-03-09T14:05:07Z
constexpr std::int64_t kT = 1709993107;

// One record sets every part. The username holds &, < and >, which shows the escaping difference.
// The LoggedOnUser's empty third and fifth strings test omission.
SystemStateCollection FullRecord() {
  SystemStateCollection r;
  // 500000000 ns is written as ".5", with trailing zeros of the fraction dropped.
  r.CreateTimeUTC = Time::FromUnix(kT, 500000000);
  r.CreatedBy = kCreatedBy;
  r.Name = kName;
  r.Type = kTypeCollection;
  // kT − 60 is the boot time one minute earlier, 14:04:07Z.
  r.StartupStatus = std::make_shared<StartupStatus>(StartupStatus{Time::FromUnix(kT - 60)});
  r.LastLoggedOnUser = std::make_shared<LastLoggedOnUser>(
      LastLoggedOnUser{"R&D<x>", Time::FromUnix(kT), kStatusActive, false});
  r.LoggedOnUsers.push_back(LoggedOnUser{"R&D<x>", "pts/0", "", kStatusActive, "", true, Time::FromUnix(kT)});
  // An uptime of 0 is still written, because the Uptime record itself is present.
  r.Uptime = std::make_shared<Uptime>(Uptime{0});
  return r;
}

TEST(SystemStateJson, IndentedAnswerFormKeepsOrderAndWritesHtmlCharactersPlain) {
  // Keys inside a logged-on user come in a different order than in lastLoggedOnUser: isAdmin comes
  // before logonTime.
  auto [text, err] = MarshalIndented(FullRecord());
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(text,
            "{\n"
            "   \"createTimeUTC\": \"2024-03-09T14:05:07.5Z\",\n"
            "   \"createdBy\": \"/agent/plugin/systemstate\",\n"
            "   \"name\": \"systemstate\",\n"
            "   \"type\": \"systemstateCollection\",\n"
            "   \"startupStatus\": {\n"
            "      \"lastBootUpTimeUTC\": \"2024-03-09T14:04:07Z\"\n"
            "   },\n"
            "   \"lastLoggedOnUser\": {\n"
            "      \"username\": \"R&D<x>\",\n"
            "      \"logonTime\": \"2024-03-09T14:05:07Z\",\n"
            "      \"status\": \"Active\",\n"
            "      \"isAdmin\": false\n"
            "   },\n"
            "   \"loggedOnUsers\": [\n"
            "      {\n"
            "         \"username\": \"R&D<x>\",\n"
            "         \"sessionID\": \"pts/0\",\n"
            "         \"status\": \"Active\",\n"
            "         \"isAdmin\": true,\n"
            "         \"logonTime\": \"2024-03-09T14:05:07Z\"\n"
            "      }\n"
            "   ],\n"
            "   \"uptime\": {\n"
            "      \"systemUptime\": 0\n"
            "   }\n"
            "}\n");
}

TEST(SystemStateJson, CompactHashFormEscapesHtmlCharacters) {
  auto [text, err] = MarshalCompact(FullRecord());
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(text,
            "{\"createTimeUTC\":\"2024-03-09T14:05:07.5Z\",\"createdBy\":\"/agent/plugin/systemstate\","
            "\"name\":\"systemstate\",\"type\":\"systemstateCollection\","
            "\"startupStatus\":{\"lastBootUpTimeUTC\":\"2024-03-09T14:04:07Z\"},"
            "\"lastLoggedOnUser\":{\"username\":\"R\\u0026D\\u003cx\\u003e\","
            "\"logonTime\":\"2024-03-09T14:05:07Z\",\"status\":\"Active\",\"isAdmin\":false},"
            "\"loggedOnUsers\":[{\"username\":\"R\\u0026D\\u003cx\\u003e\",\"sessionID\":\"pts/0\","
            "\"status\":\"Active\",\"isAdmin\":true,\"logonTime\":\"2024-03-09T14:05:07Z\"}],"
            "\"uptime\":{\"systemUptime\":0}}");
}

// A default record gives "{}", so a default CreateTimeUTC and empty strings are left out.
// Sub-records that are present but empty stay as objects, and only isAdmin is always written. An
// explicitly zero logon time is still written as "0001-01-01T00:00:00Z".
TEST(SystemStateJson, OmissionRules) {
  struct Case {
    const char* name;
    SystemStateCollection record;
    const char* want;
  };
  SystemStateCollection typeOnly;
  typeOnly.Type = kTypeUptime;
  typeOnly.CreateTimeUTC = Time::FromUnix(kT);

  SystemStateCollection emptySubRecords;
  emptySubRecords.StartupStatus = std::make_shared<StartupStatus>();
  emptySubRecords.LastLoggedOnUser = std::make_shared<LastLoggedOnUser>();
  emptySubRecords.LoggedOnUsers.push_back(LoggedOnUser{});

  SystemStateCollection zeroLogon;
  zeroLogon.LastLoggedOnUser =
      std::make_shared<LastLoggedOnUser>(LastLoggedOnUser{"", Time{}, kStatusInactive, false});

  const Case cases[] = {
      {"nothing set", SystemStateCollection{}, "{}"},
      {"type and creation time only", typeOnly,
       "{\"createTimeUTC\":\"2024-03-09T14:05:07Z\",\"type\":\"systemstateUptime\"}"},
      {"present but empty sub-records", emptySubRecords,
       "{\"startupStatus\":{},\"lastLoggedOnUser\":{\"isAdmin\":false},\"loggedOnUsers\":[{\"isAdmin\":false}"
       "]}"},
      {"zero logon time", zeroLogon,
       "{\"lastLoggedOnUser\":{\"logonTime\":\"0001-01-01T00:00:00Z\",\"status\":\"Inactive\",\"isAdmin\":"
       "false}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [text, err] = MarshalCompact(c.record);
    ASSERT_EQ(err, nullptr);
    EXPECT_EQ(text, c.want);
  }
}

TEST(SystemStateJson, LogLinesPrintRecordsAsReadableJson) {
  auto record = std::make_shared<SystemStateCollection>();
  record->Name = "a&b";
  record->Uptime = std::make_shared<Uptime>(Uptime{42});
  std::shared_ptr<SystemStateCollection> none;
  // A set pointer prints as "&" followed by compact JSON with "&" left unescaped, and a null
  // pointer prints as "<nil>".
  EXPECT_EQ(common::format::Sprintf("data : %+v, dropped : %+v", record, none),
            "data : &{\"name\":\"a&b\",\"uptime\":{\"systemUptime\":42}}, dropped : <nil>");
}

}  // namespace
}  // namespace systemState
