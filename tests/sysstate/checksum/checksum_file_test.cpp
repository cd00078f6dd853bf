// The change detection over the real configuration store and checksum file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/format/rfc3339.h"
#include "config/cache_internal.h"
#include "config/cfg_service.h"
#include "known_state.h"
#include "sysstate/checksum/checksum.h"
#include "systemState/system_state_json.h"
#include "testkit/capture_log.h"
#include "testkit/config_files.h"
#include "testkit/temp_dir.h"

namespace sysstate::checksum {
namespace {

using common::format::Time;

constexpr const char* kChecksumFile = "platform_systemstate_checksum_cfg.json";

std::string ChecksumFile(const char* value, const char* sentAt) {
  return std::string("{\n   \"Value\": \"") + value + "\",\n   \"LastSnapshotSentAt\": \"" + sentAt +
         "\"\n}\n";
}

class ChecksumFileTest : public ::testing::Test {
 protected:
  ChecksumFileTest() {
    configPath = dir.Write("systemstate_agent_plugin_cfg.json", R"({"SendSnapshotInSeconds": 60})");
    config::ResetConfigCacheForTest();
  }
  ~ChecksumFileTest() override { config::ResetConfigCacheForTest(); }

  // A detector with a store of its own, as each plugin process has.
  std::shared_ptr<Handler> Detector(Clock clock) {
    return NewHandler(config::GetSysStateConfigService(testkit::DalFor(configPath)),
                      &systemState::MarshalCompact, testkit::CaptureLog().log, std::move(clock));
  }

  testkit::TempDir dir;
  std::string configPath;
};

TEST_F(ChecksumFileTest, FollowsEachReport) {
  struct Case {
    const char* first;    // the first report
    const char* renewed;  // the report after the period has run out
  };
  const Case cases[] = {
      {"2024-03-09T16:00:00.25Z", "2024-03-09T16:01:01.25Z"},
      // Past 2038, when a 32-bit time_t has run out.
      {"2038-01-19T03:14:08Z", "2038-01-19T03:15:09Z"},
      {"2100-02-28T23:59:59.5Z", "2100-03-01T00:01:00.5Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    std::remove(dir.Path(kChecksumFile).c_str());
    Time now = common::format::ParseRFC3339(c.first).first;
    auto detector = Detector([&now] { return now; });

    ChangeState got = detector->ValidateDataChanged(KnownState());
    EXPECT_TRUE(got.Changed);
    EXPECT_EQ(got.Err, nullptr);
    EXPECT_EQ(dir.Read(kChecksumFile), ChecksumFile(kKnownStateDigest, c.first));

    now.unix += 60;  // the deadline's own second
    got = detector->ValidateDataChanged(KnownState());
    EXPECT_FALSE(got.Changed);
    EXPECT_EQ(got.Err, nullptr);
    EXPECT_EQ(dir.Read(kChecksumFile), ChecksumFile(kKnownStateDigest, c.first));

    now.unix += 1;
    got = detector->ValidateDataChanged(KnownState());
    EXPECT_TRUE(got.Changed);
    EXPECT_TRUE(got.SnapshotExpired);
    EXPECT_EQ(got.Err, nullptr);
    EXPECT_EQ(dir.Read(kChecksumFile), ChecksumFile(kKnownStateDigest, c.renewed));
  }
}

// Plugin processes that collect the same new state at once report it once: each reads, compares
// and writes the checksum file while the others wait.
TEST_F(ChecksumFileTest, ConcurrentCollectionsReportAChangeOnce) {
  constexpr int kProcesses = 8;
  std::vector<std::shared_ptr<Handler>> detectors;
  for (int i = 0; i < kProcesses; ++i) detectors.push_back(Detector(&Time::Now));

  std::atomic<bool> go{false};
  std::atomic<int> reported{0};
  std::vector<std::thread> processes;
  for (const auto& detector : detectors) {
    processes.emplace_back([&go, &reported, detector] {
      while (!go) std::this_thread::yield();
      if (detector->ValidateDataChanged(KnownState()).Changed) ++reported;
    });
  }
  go = true;
  for (std::thread& t : processes) t.join();

  EXPECT_EQ(reported, 1);
  EXPECT_NE(dir.Read(kChecksumFile).find(kKnownStateDigest), std::string::npos);
}

}  // namespace
}  // namespace sysstate::checksum
