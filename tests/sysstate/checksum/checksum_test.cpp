/*
 * Tests the change detector. It hashes the lasting part of a system-state record, compares the
 * digest with the one kept in the configuration store, and decides whether the record must be
 * reported. The store is an in-memory FakeCfgService, and the clock is a lambda reading the
 * fixture's `now`, so each step sets the time first. Judged by these cases, a report is due when
 * no digest is stored, when the digest differs, or when more whole seconds than the snapshot
 * period have passed since LastSnapshotSentAt. A report stores the new digest and time, while a
 * step with nothing to report leaves the store untouched.
 */
#include "sysstate/checksum/checksum.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/format/rfc3339.h"
#include "common/io/io.h"
#include "known_state.h"
#include "systemState/system_state_json.h"
#include "testkit/capture_log.h"
#include "testkit/fake_cfg_service.h"

namespace sysstate::checksum {
namespace {

using common::exception::MessageOf;
using common::exception::Plain;
using common::format::Time;
using systemState::SystemStateCollection;

constexpr std::int64_t kT0 = 1710000000;  // 2024-03-09T16:00:00Z

// The end of a text record: level column and message.
std::string Record(const common::runtime::logger::LogLevel& level, const std::string& message) {
  return std::string(level.name) + " " + message + "\n";
}

Time At(std::int64_t seconds, std::int32_t nanos = 0) { return Time::FromUnix(kT0 + seconds, nanos); }

// A record with a fixed boot time and one session per user name; `noise` goes into the fields that
// change with every collection.
std::shared_ptr<SystemStateCollection> State(const std::vector<std::string>& users, int noise = 0) {
  auto record = std::make_shared<SystemStateCollection>();
  record->CreateTimeUTC = At(noise);
  record->Type = systemState::kTypeCollection;
  record->Uptime = std::make_shared<systemState::Uptime>(systemState::Uptime{noise});
  record->StartupStatus = std::make_shared<systemState::StartupStatus>();
  // Boot and logon times are fixed, so records with the same users hash alike whatever the noise.
  record->StartupStatus->LastBootUpTimeUTC = At(-3600);
  for (const std::string& user : users) {
    systemState::LoggedOnUser session;
    session.Username = user;
    session.Status = systemState::kStatusActive;
    session.LogonTime = At(-60);
    record->LoggedOnUsers.push_back(session);
  }
  return record;
}

class Detector : public ::testing::Test {
 protected:
  std::shared_ptr<Handler> Make(jsonMarshalFunc marshal = &systemState::MarshalCompact) {
    // The lambda reads `now` at each call, so a step only has to assign `now` before Run.
    return NewHandler(cfg, std::move(marshal), captured.log, [this] { return now; });
  }
  ChangeState Run(const std::shared_ptr<SystemStateCollection>& record) {
    // A new handler per run, so anything that carries over between collections does so only
    // through `cfg`, as between separate plugin processes.
    return Make()->ValidateDataChanged(record);
  }

  std::shared_ptr<testkit::FakeCfgService> cfg = std::make_shared<testkit::FakeCfgService>();
  testkit::CapturedLog captured = testkit::CaptureLog();
  Time now = At(0);
};

TEST_F(Detector, StoresTheDigestOfTheLastingPartsOnly) {
  auto known = KnownState();
  // Identity, creation time and uptime are not hashed: this record hashes as the empty object.
  auto volatileOnly = std::make_shared<SystemStateCollection>();
  volatileOnly->CreateTimeUTC = At(0, 123);
  volatileOnly->CreatedBy = systemState::kCreatedBy;
  volatileOnly->Name = systemState::kName;
  volatileOnly->Type = systemState::kTypeCollection;
  volatileOnly->Uptime = std::make_shared<systemState::Uptime>(systemState::Uptime{42});

  struct Case {
    const char* name;
    std::shared_ptr<SystemStateCollection> record;
    const char* digest;  // printf '%s' '<compact JSON>' | md5sum
  };
  const Case cases[] = {
      {"known state", known, kKnownStateDigest},
      {"volatile fields only", volatileOnly, "99914b932bd37a50b983c5e7c90ae93b"},  // {}
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the stored record makes each case a first collection. That must report a change,
    // store the digest and stamp the current time.
    cfg->checksum.reset();
    ChangeState got = Run(c.record);
    EXPECT_TRUE(got.Changed);
    EXPECT_FALSE(got.SnapshotExpired);
    EXPECT_EQ(got.Err, nullptr);
    ASSERT_TRUE(cfg->checksum);
    EXPECT_EQ(cfg->checksum->Value, c.digest);
    EXPECT_EQ(cfg->checksum->LastSnapshotSentAt, now);
  }
}

// With nothing stored, reading fails with JSONFileNotFound. The detector logs that at ERROR level,
// writes the record once and still reports a change.
TEST_F(Detector, FirstCollectionLogsTheMissingStateAndCreatesIt) {
  ChangeState got = Run(State({"alice"}));
  EXPECT_TRUE(got.Changed);
  EXPECT_FALSE(got.SnapshotExpired);
  EXPECT_EQ(got.Err, nullptr);
  EXPECT_EQ(cfg->checksumWrites, 1);
  EXPECT_NE(captured.sink->text.find(
                Record(common::runtime::logger::ERROR,
                       "Unable to Parse Data Error in GetCheckSumConfig file JSONFileNotFound")),
            std::string::npos)
      << captured.sink->text;
}

TEST_F(Detector, DecidesAcrossCollections) {
  struct Step {
    std::vector<std::string> users;
    Time at;
    bool changed;
    bool expired;
  };
  struct Case {
    const char* name;
    std::int64_t period;
    std::vector<Step> steps;  // the first one finds no stored state
  };
  // Worked deadline: the first report at 0.9 s stamps that time. At 60.999999999 s only 60 whole
  // seconds have passed, not more than 60, so nothing is due. At 61 s, 61 > 60 gives an expired
  // report stamped 61, so at 62 only 1 second has passed. A period of 0 expires after one whole
  // second, the largest period never expires, and the smallest expires on the next step.
  const Case cases[] = {
      {"same state within the period",
       60,
       {{{"alice"}, At(0), true, false}, {{"alice"}, At(5), false, false}}},
      {"new session", 60, {{{"alice"}, At(0), true, false}, {{"alice", "bob"}, At(5), true, false}}},
      {"session closed", 60, {{{"alice", "bob"}, At(0), true, false}, {{"alice"}, At(5), true, false}}},
      {"deadline counted in whole seconds",
       60,
       {{{"alice"}, At(0, 900000000), true, false},
        {{"alice"}, At(60, 999999999), false, false},
        {{"alice"}, At(61), true, true},
        {{"alice"}, At(62), false, false}}},
      {"changed after the period", 60, {{{"alice"}, At(0), true, false}, {{"bob"}, At(61), true, true}}},
      {"period 0",
       0,
       {{{"alice"}, At(0), true, false},
        {{"alice"}, At(0, 5), false, false},
        {{"alice"}, At(1), true, true}}},
      {"period beyond the time range",
       std::numeric_limits<std::int64_t>::max(),
       {{{"alice"}, At(0), true, false}, {{"alice"}, At(1000000000), false, false}}},
      {"negative period beyond the time range",
       std::numeric_limits<std::int64_t>::min(),
       {{{"alice"}, At(0), true, false}, {{"alice"}, At(1), true, true}}},
  };
  for (const Case& c : cases) {
    cfg = std::make_shared<testkit::FakeCfgService>();
    cfg->period = c.period;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE(std::string(c.name) + ", collection " + std::to_string(i + 1));
      now = step.at;
      const ::model::ChecksumConfig before = cfg->checksum.value_or(::model::ChecksumConfig());
      // The step index is the noise, so creation time and uptime differ at every step and only the
      // users can change the digest.
      ChangeState got = Run(State(step.users, static_cast<int>(i)));
      EXPECT_EQ(got.Changed, step.changed);
      EXPECT_EQ(got.SnapshotExpired, step.expired);
      EXPECT_EQ(got.Err, nullptr);
      ASSERT_TRUE(cfg->checksum);
      // A report stamps the step's time. A step with nothing to report must leave the stored
      // record exactly as it was, digest and time alike.
      if (step.changed) {
        EXPECT_EQ(cfg->checksum->LastSnapshotSentAt, step.at);
      } else {
        EXPECT_EQ(*cfg->checksum, before);
      }
    }
  }
}

// After a zeroed send time, the same users still yield an expired report, and the stored time
// becomes `now`.
TEST_F(Detector, StoredZeroTimeCountsAsExpired) {
  Run(State({"alice"}));
  cfg->checksum->LastSnapshotSentAt = Time{};
  cfg->period = 3600;
  ChangeState got = Run(State({"alice"}));
  EXPECT_TRUE(got.Changed);
  EXPECT_TRUE(got.SnapshotExpired);
  EXPECT_EQ(cfg->checksum->LastSnapshotSentAt, now);
}

TEST_F(Detector, Failures) {
  // No record: nothing is read or written.
  EXPECT_FALSE(Run(nullptr).Changed);
  // The sum of reads and writes is zero, so the store was never touched.
  EXPECT_EQ(cfg->checksumReads + cfg->checksumWrites, 0);

  // A record that cannot be encoded counts as changed and leaves the stored state alone.
  ChangeState got = Make([](const SystemStateCollection&) {
                      return std::make_pair(std::string(), Plain("cannot encode"));
                    })->ValidateDataChanged(State({"alice"}));
  EXPECT_TRUE(got.Changed);
  EXPECT_FALSE(got.SnapshotExpired);
  EXPECT_EQ(MessageOf(got.Err), "cannot encode");
  EXPECT_EQ(cfg->checksumWrites, 0);

  // Missing state that cannot be created either.
  cfg->checksumWriteErr = Plain("read-only file system");
  // Nothing is stored yet, since the encoding failure wrote nothing, so this is a first collection
  // whose write fails. The change is reported along with the write error.
  got = Run(State({"alice"}));
  EXPECT_TRUE(got.Changed);
  EXPECT_FALSE(got.SnapshotExpired);
  EXPECT_EQ(MessageOf(got.Err), "read-only file system");
  cfg->checksumWriteErr = nullptr;

  // A change whose state cannot be written is reported again by the next collection.
  Run(State({"alice"}));
  cfg->checksumWriteErr = Plain("disk full");
  got = Run(State({"bob"}));
  EXPECT_TRUE(got.Changed);
  EXPECT_EQ(MessageOf(got.Err), "disk full");
  cfg->checksumWriteErr = nullptr;
  // The failed write left alice's digest in place, so bob differs again.
  EXPECT_TRUE(Run(State({"bob"})).Changed);

  // Without the snapshot period nothing is decided and nothing written.
  const int writes = cfg->checksumWrites;
  cfg->configErr = Plain("JSONInvalidStream");
  got = Run(State({"carol"}));
  EXPECT_FALSE(got.Changed);
  EXPECT_FALSE(got.SnapshotExpired);
  EXPECT_EQ(MessageOf(got.Err),
            "Failed to deserialize systestate plugin config with error : JSONInvalidStream");
  EXPECT_EQ(cfg->checksumWrites, writes);
  cfg->configErr = nullptr;

  // A lock another process does not let go of: reported as changed, the files left alone. A lock
  // that fails otherwise leaves the reporting to the reading and writing.
  const int reads = cfg->checksumReads;
  // The lock fails with a path error carrying ETIMEDOUT. The detector returns that same error
  // object and neither reads nor writes.
  cfg->lockErr = common::exception::New(
      "ErrJSONFileCreateError",
      std::make_shared<common::io::PathError>("lock", "/s/sum.lock", ETIMEDOUT, "timed out"));
  got = Run(State({"dave"}));
  EXPECT_TRUE(got.Changed);
  EXPECT_EQ(got.Err, cfg->lockErr);
  EXPECT_EQ(cfg->checksumReads, reads);
  EXPECT_EQ(cfg->checksumWrites, writes);
  // The same wrapper around EROFS does not stop the run. Bob's digest is stored, so dave differs
  // and is written, and no error comes back.
  cfg->lockErr = common::exception::New(
      "ErrJSONFileCreateError", std::make_shared<common::io::PathError>("open", "/s/sum.lock", EROFS));
  got = Run(State({"dave"}));
  EXPECT_EQ(got.Err, nullptr);
  EXPECT_EQ(cfg->checksumWrites, writes + 1);
}

}  // namespace
}  // namespace sysstate::checksum
