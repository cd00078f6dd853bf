/*
 * Drives the provider's Process through the Pipeline fixture. It checks the call order of the
 * collectors and the detector, the assembled JSON, and how collector failures and escaping
 * exceptions become log lines and errors. It also checks how the detector's flags alone decide
 * whether the record is returned. One test swaps the scripted detector for the real checksum
 * handler over a fake configuration service, to show that a record differing only in uptime and
 * creation time is not reported again, while a new session is.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/exception/exception.h"
#include "pipeline_fixture.h"
#include "sysstate/checksum/checksum.h"
#include "testkit/fake_cfg_service.h"

namespace sysstate {
namespace {

using common::exception::MessageOf;
using common::exception::Plain;
using common::runtime::logger::DEBUG;
using common::runtime::logger::ERROR;
using common::runtime::logger::INFO;

// Every collector is called once in a fixed order, then the detector once, with the same record
// pointer that Process returns.
TEST(Process, AssemblesTheRecordFromTheCollectorsInOrder) {
  Pipeline p;
  auto [record, err] = p.Process();
  EXPECT_EQ(err, nullptr);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(p.detector->seen, record);
  EXPECT_EQ(p.journal, (std::vector<std::string>{"LastBootup", "LastLoggedOn", "Users", "Uptime",
                                                 "ValidateDataChanged"}));
  // The key order is fixed, and the last-logged-on part is the one session with its logon time and
  // Active status, not the collector's scripted root entry.
  EXPECT_EQ(
      JSON(record),
      R"({"createTimeUTC":"2024-03-09T16:00:00.25Z","createdBy":"/agent/plugin/systemstate",)"
      R"("name":"systemstate","type":"systemstateCollection",)"
      R"("startupStatus":{"lastBootUpTimeUTC":"2024-03-09T14:05:00Z"},)"
      R"("lastLoggedOnUser":{"username":"alice","logonTime":"2024-03-09T15:00:00Z","status":"Active","isAdmin":false},)"
      R"("loggedOnUsers":[{"username":"alice","sessionID":"pts/0","status":"Active","isAdmin":false,)"
      R"("logonTime":"2024-03-09T15:00:00Z"}],"uptime":{"systemUptime":6900}})");
}

// Past 2038, when a 32-bit time_t has run out.
TEST(Process, StampsTheRecordPast2038) {
  // The first instant one second beyond the signed 32-bit limit, and a far later one with half a
  // second; each must appear verbatim as the record's stamp.
  for (const char* now : {"2038-01-19T03:14:08Z", "2100-02-28T23:59:59.5Z"}) {
    SCOPED_TRACE(now);
    Pipeline p;
    p.now = At(now);
    auto [record, err] = p.Process();
    ASSERT_NE(record, nullptr);
    // createTimeUTC is the first key, so a prefix match is enough to check it.
    EXPECT_TRUE(JSON(record).starts_with(std::string(R"({"createTimeUTC":")") + now + R"(",)"))
        << JSON(record);
  }
}

// A failed collector leaves its part out and is logged; only the uptime's failure fails the
// collection, and even then the record goes through the change detection.
TEST(Process, CollectorErrors) {
  // fail breaks one collector, line is the error message that must be logged, wantErr is the error
  // Process must return ("" for none), and missingKey must be absent from the record the detector
  // saw.
  struct Case {
    const char* name;
    void (*fail)(Pipeline&);
    const char* line;
    const char* wantErr;
    const char* missingKey;
  };
  const Case cases[] = {
      {"boot time",
       [](Pipeline& p) {
         p.boot->result = {nullptr, Plain("who: not found")};
       },
       "Unable to fetch Data LastBootup.Info() who: not found", "", "\"startupStatus\""},
      {"last logged-on user",
       [](Pipeline& p) {
         p.last->result = {nullptr, Plain("last: failed")};
       },
       "Unable to fetch Data LastLoggedOn.Info() last: failed", "", "\"lastLoggedOnUser\""},
      {"sessions",
       [](Pipeline& p) {
         // The session collector fails with an empty list rather than a null pointer.
         p.users->result = {{}, Plain("open /var/run/utmp: permission denied")};
       },
       "Unable to fetch Data Users.Info() open /var/run/utmp: permission denied", "", "\"loggedOnUsers\""},
      {"uptime",
       [](Pipeline& p) {
         // The only case whose wantErr is not empty: an uptime failure fails the whole collection.
         p.uptime->result = {nullptr, Plain("uptime: failed")};
       },
       "Unable to fetch Data Uptime.Info() uptime: failed", "uptime: failed", "\"uptime\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipeline p;
    c.fail(p);
    auto [record, err] = p.Process();
    EXPECT_EQ(MessageOf(err), c.wantErr);
    EXPECT_NE(p.Log().find(Record(ERROR, c.line)), std::string::npos) << p.Log();
    // The detector is consulted even when a collector fails, uptime included.
    ASSERT_NE(p.detector->seen, nullptr);
    EXPECT_EQ(JSON(p.detector->seen).find(c.missingKey), std::string::npos) << JSON(p.detector->seen);
  }
}

// An uptime report that has no Uptime part is not a failure: there is no error and the key is
// simply left out.
TEST(Process, UptimeReportWithoutUptimeLeavesItOut) {
  Pipeline p;
  p.uptime->result.first->Uptime = nullptr;
  auto [record, err] = p.Process();
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(JSON(record).find("\"uptime\""), std::string::npos) << JSON(record);
}

// The detector's flags alone decide; its error is logged beside.
TEST(Process, ReportsByTheDetectorsFlags) {
  // A coded error whose message is its code alone; the last case checks that only this text
  // reaches the log.
  const common::exception::Error coded = common::exception::New("JSONFileNotFound", nullptr);
  struct Case {
    const char* name;
    checksum::ChangeState state;
    bool reported;
    std::vector<std::string> lines;   // with "%s" for the record's text
    std::vector<std::string> absent;  // messages not logged
  };
  // For example, "changed" returns the record and logs a DEBUG line with the record's JSON in
  // place of %s, while "expired" logs an INFO line instead and no change line at all.
  const std::vector<Case> cases = {
      {"unchanged",
       {false, false, nullptr},
       false,
       {Record(DEBUG, "No change detected !! Snapshot Expired : false Data :  data : <nil>")},
       {"Change detected", "snapshot expired", "Unable to fetch Data"}},
      {"changed",
       {true, false, nullptr},
       true,
       {Record(DEBUG, "Change detected !!  Snapshot Expired : false Data :  data : &%s cfgErr : <nil>")},
       {"No change detected", "snapshot expired", "Unable to fetch Data"}},
      {"expired",
       {true, true, nullptr},
       true,
       {Record(INFO, "snapshot expired for data &%s")},
       {"Change detected", "Unable to fetch Data"}},
      {"changed with an error",
       {true, false, Plain("disk full")},
       true,
       {Record(ERROR, "Unable to fetch Data Error occured while validating checksum. Reason : disk full"),
        Record(DEBUG, "Change detected !!  Snapshot Expired : false Data :  data : &%s cfgErr : disk full")},
       {"No change detected", "snapshot expired"}},
      // The error line carries the error's text alone, without the frames of a coded error.
      {"unchanged with a coded error",
       {false, false, coded},
       false,
       {Record(ERROR,
               "Unable to fetch Data Error occured while validating checksum. Reason : JSONFileNotFound"),
        Record(DEBUG, "No change detected !! Snapshot Expired : false Data :  data : <nil>")},
       {"Change detected", "snapshot expired"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipeline p;
    p.detector->answer = c.state;
    auto [record, err] = p.Process();
    // The detector's own error never becomes Process's error; it only adds an ERROR line.
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(record != nullptr, c.reported);
    // Taken from the record the detector saw, because the returned record is null in the unchanged
    // cases.
    const std::string recordText = JSON(p.detector->seen);
    for (std::string line : c.lines) {
      // Only the first %s is replaced, and each expected line holds at most one.
      if (const auto at = line.find("%s"); at != std::string::npos) line.replace(at, 2, recordText);
      EXPECT_NE(p.Log().find(line), std::string::npos) << line << "\nnot in\n" << p.Log();
    }
    for (const std::string& text : c.absent) EXPECT_EQ(p.Log().find(text), std::string::npos) << text;
  }
}

// Over the checksum detector: the volatile parts of a record do not count as a change, and the
// uptime's failure fails the request although the state was renewed.
TEST(Process, ReportsOnlyChangedStatesToTheDetector) {
  auto cfg = std::make_shared<testkit::FakeCfgService>();
  cfg->period = 3600;
  Pipeline p;
  // The real handler uses the fixture's clock, so advancing p.now below also moves the handler's
  // notion of time.
  p.checksumHandler =
      checksum::NewHandler(cfg, &systemState::MarshalCompact, p.captured.log, [&p] { return p.now; });

  // First run: the uptime fails, so Process returns that error, yet the record is returned and its
  // checksum is written once.
  p.uptime->result = {nullptr, Plain("uptime: failed")};
  auto [first, firstErr] = p.Process();
  EXPECT_EQ(MessageOf(firstErr), "uptime: failed");
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(cfg->checksumWrites, 1);

  // The uptime grows by 60 seconds and the clock moves on by 60, so only the volatile parts
  // differ: no write, no record and no error.
  p.uptime->result = {std::make_shared<systemState::SystemStateCollection>(), nullptr};
  p.uptime->result.first->Uptime = std::make_shared<systemState::Uptime>(systemState::Uptime{6960});
  p.now.unix += 60;
  auto [second, secondErr] = p.Process();
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(secondErr, nullptr);
  EXPECT_EQ(cfg->checksumWrites, 1);
  EXPECT_NE(
      p.Log().find(Record(DEBUG, "No change detected !! Snapshot Expired : false Data :  data : <nil>")),
      std::string::npos);

  // A new session changes the checksummed part, so the checksum is written a second time and the
  // record is returned.
  p.users->result.first.push_back(Session("bob", "2024-03-09T16:00:30Z"));
  auto [third, thirdErr] = p.Process();
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(cfg->checksumWrites, 2);
}

// An exception escaping a collaborator ends the collection with an error that describes it and
// shows where the pipeline was called from.
TEST(Process, RecoversFromExceptions) {
  // calls is the journal length when the exception escaped, and assembled tells whether a record
  // still came back.
  struct Case {
    const char* name;
    void (*arm)(Pipeline&);
    const char* description;
    std::size_t calls;  // journal entries up to the one that threw
    bool assembled;
  };
  // An int thrown by the uptime collector is described by its type; a throw from the session
  // collector at the third call stops the run before the uptime and detector calls, while the
  // detector's throw comes after assembly, so its record is still returned.
  const Case cases[] = {
      {"boot time collector", [](Pipeline& p) { p.boot->raise = [] { throw std::runtime_error("boom"); }; },
       "boom", 1, false},
      {"session collector",
       [](Pipeline& p) { p.users->raise = [] { throw std::out_of_range("vector::at"); }; }, "vector::at", 3,
       false},
      {"uptime collector", [](Pipeline& p) { p.uptime->raise = [] { throw 42; }; }, "exception of type int",
       4, false},
      {"change detector", [](Pipeline& p) { p.detector->raise = [] { throw std::bad_alloc(); }; },
       "std::bad_alloc", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipeline p;
    c.arm(p);
    auto [record, err] = p.Process();
    EXPECT_EQ(p.journal.size(), c.calls);
    EXPECT_EQ(record != nullptr, c.assembled);
    const std::string message = MessageOf(err);
    // The message starts with "Error : ", the exception's description, then ", StackTrace : " and
    // two tabs.
    const std::string head = std::string("Error : ") + c.description + ", StackTrace : \t\t";
    EXPECT_EQ(message.substr(0, head.size()), head) << message;
    // The trace must contain this test's body frame, followed by a newline and a tab.
    EXPECT_NE(message.find("Process_RecoversFromExceptions_Test::TestBody()\n\t"), std::string::npos)
        << message;
  }
}

}  // namespace
}  // namespace sysstate
