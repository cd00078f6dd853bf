#include "config/cfg_dal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/exception/exception.h"
#include "model/zero_time.h"
#include "testkit/config_files.h"
#include "testkit/temp_dir.h"

namespace config {
namespace {

using common::exception::Error;
using testkit::DalFor;

// Reduces an error to comparable text: empty for none, the code for a coded exception, and "plain:
// " plus the message for anything else.
std::string CodeOf(const Error& err) {
  auto ex = common::exception::AsException(err);
  return err == nullptr ? "" : ex ? ex->GetErrorCode() : "plain: " + err->Error();
}

constexpr char kConfigName[] = "systemstate_agent_plugin_cfg.json";
constexpr char kChecksumName[] = "platform_systemstate_checksum_cfg.json";

TEST(ChecksumPath, ReplacesTheConfigurationNameInTheFileNameOnly) {
  const struct {
    // Only the last element is rewritten, and only when it ends with the configuration name
    // ("old." before it still matches). A directory with that name counts for nothing, and an
    // empty path fails.
    std::string config, want;
  } cases[] = {
      {"/etc/agent/systemstate_agent_plugin_cfg.json", "/etc/agent/platform_systemstate_checksum_cfg.json"},
      {"systemstate_agent_plugin_cfg.json", "platform_systemstate_checksum_cfg.json"},
      {"/a/systemstate_agent_plugin_cfg.json/systemstate_agent_plugin_cfg.json",
       "/a/systemstate_agent_plugin_cfg.json/platform_systemstate_checksum_cfg.json"},
      {"/a/systemstate_agent_plugin_cfg.json.d/systemstate_agent_plugin_cfg.json",
       "/a/systemstate_agent_plugin_cfg.json.d/platform_systemstate_checksum_cfg.json"},
      {"/a/old.systemstate_agent_plugin_cfg.json", "/a/old.platform_systemstate_checksum_cfg.json"},
      {"/etc/agent/plugin.json", ""},
      {"/a/systemstate_agent_plugin_cfg.json/plugin.json", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto [path, err] = config::getChecksumFilePath(c.config);
    EXPECT_EQ(path, c.want) << c.config;
    // Every path that does not match gives an empty result and the same plain error.
    EXPECT_EQ(CodeOf(err), c.want.empty() ? "plain: Unable to locate checksum file" : "") << c.config;
  }
}

class Files : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  std::shared_ptr<config::CfgDal> dal = DalFor(dir.Path(kConfigName));
};

TEST_F(Files, ChecksumRecordRoundTrip) {
  auto [empty, err] = dal->GetCheckSumConfig();
  // A missing checksum file gives JSONFileNotFound and a default record whose time equals
  // ZeroTime.
  EXPECT_EQ(CodeOf(err), "JSONFileNotFound");
  EXPECT_EQ(empty, model::ChecksumConfig{});
  EXPECT_EQ(empty.LastSnapshotSentAt, model::ZeroTime);

  const model::ChecksumConfig record{"0123456789abcdef0123456789abcdef",
                                     common::format::Time::FromUnix(1710000000, 120000000)};
  ASSERT_EQ(dal->SetChecksumConfig(record), nullptr);
  // The record is written with three-space indentation. The 120000000 nanoseconds print as ".12",
  // with trailing zeros dropped.
  EXPECT_EQ(dir.Read(kChecksumName),
            "{\n   \"Value\": \"0123456789abcdef0123456789abcdef\",\n"
            "   \"LastSnapshotSentAt\": \"2024-03-09T16:00:00.12Z\"\n}\n");
  auto [read, err2] = dal->GetCheckSumConfig();
  EXPECT_EQ(err2, nullptr);
  EXPECT_EQ(read, record);

  ASSERT_EQ(dal->SetChecksumConfig(model::ChecksumConfig{}), nullptr);
  // A default record writes an empty Value and the zero time with no fractional part.
  EXPECT_EQ(dir.Read(kChecksumName),
            "{\n   \"Value\": \"\",\n   \"LastSnapshotSentAt\": \"0001-01-01T00:00:00Z\"\n}\n");
}

TEST_F(Files, ConfigurationIsNeverTakenForTheChecksumFile) {
  const std::string path = dir.Write("plugin.json", "{\"SendSnapshotInSeconds\": 60}\n");
  auto other = DalFor(path);
  // A configuration path not named like the configuration file makes every checksum operation
  // fail, locking included, and the file at that path stays untouched.
  EXPECT_EQ(CodeOf(other->SetChecksumConfig({"abc", {}})), "plain: Unable to locate checksum file");
  EXPECT_EQ(CodeOf(other->GetCheckSumConfig().second), "plain: Unable to locate checksum file");
  EXPECT_EQ(CodeOf(other->LockFile(config::LockTarget::kChecksum).second),
            "plain: Unable to locate checksum file");
  EXPECT_EQ(dir.Read("plugin.json"), "{\"SendSnapshotInSeconds\": 60}\n");
}

TEST_F(Files, RawMapIsRewrittenSortedAndIndented) {
  dir.Write(kConfigName,
            R"({"urlSuffix": {"systemstateUptime": "/u", "systemstateCollection": "/c"},
  "SendSnapshotInSeconds": 20, "ratio": 1.50, "pluginPath": {"sysstateCollection": "/ss"}, "html": "<b>"})");
  auto [map, err] = dal->GetSysStatePluginConfMap();
  ASSERT_EQ(err, nullptr);
  ASSERT_EQ(dal->SetSysStatePluginMap(map), nullptr);
  EXPECT_EQ(dir.Read(kConfigName), R"({
   "SendSnapshotInSeconds": 20,
   "html": "\u003cb\u003e",
   "pluginPath": {
      "sysstateCollection": "/ss"
   },
   "ratio": 1.5,
   "urlSuffix": {
      "systemstateCollection": "/c",
      "systemstateUptime": "/u"
   }
}
)");
}

TEST_F(Files, RawMapFailures) {
  auto [map, err] = dal->GetSysStatePluginConfMap();
  EXPECT_EQ(CodeOf(err), "JSONFileNotFound");
  EXPECT_EQ(map, nlohmann::json::object());

  dir.Write(kConfigName, "[1, 2]");
  // A JSON array parses but is not an object, so it fails as JSONFailedToDeserialize.
  EXPECT_EQ(CodeOf(dal->GetSysStatePluginConfMap().second), "JSONFailedToDeserialize");

  auto missingDir = DalFor(dir.Path("gone/") + kConfigName);
  // A missing parent directory is not created; the write fails with ErrJSONFileCreateError.
  EXPECT_EQ(CodeOf(missingDir->SetSysStatePluginMap(nlohmann::json::object())), "ErrJSONFileCreateError");
}

TEST_F(Files, EmptyConfigurationPathFallsBackForTheRawMapOnly) {
  // The fallback is relative to the working directory.
  const std::string cwd = std::filesystem::current_path();
  // Every call runs between the two directory changes, so a failing assertion cannot leave the
  // process in the temporary directory.
  std::filesystem::current_path(dir.path());
  auto blank = DalFor("");
  const nlohmann::json map = {{"k", "v"}};
  const Error setErr = blank->SetSysStatePluginMap(map);
  auto [read, getErr] = blank->GetSysStatePluginConfMap();
  const Error recordErr = blank->GetSysStatePluginConfig().second;
  std::filesystem::current_path(cwd);

  EXPECT_EQ(setErr, nullptr);
  EXPECT_EQ(getErr, nullptr);
  EXPECT_EQ(read, map);
  EXPECT_EQ(dir.Read(kConfigName), "{\n   \"k\": \"v\"\n}\n");
  // The typed read still refuses an empty path, while the map calls fall back to kConfigName in
  // the working directory.
  EXPECT_EQ(CodeOf(recordErr), "JSONEmptyFilePath");
}

TEST_F(Files, LockIsExclusiveUntilReleased) {
  const std::string lockPath = dir.Path(kConfigName) + ".lock";
  auto tryLock = [&] {
    // Probes through a fresh descriptor. flock locks belong to the open file description, so this
    // conflicts even within one process, and LOCK_NB makes it fail at once instead of waiting.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    const bool got = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return got;
  };
  {
    auto [lock, err] = dal->LockFile(config::LockTarget::kConfiguration);
    ASSERT_EQ(err, nullptr);
    EXPECT_TRUE(lock.Held());
    EXPECT_FALSE(tryLock());
    // The checksum file has a lock of its own.
    auto [other, err2] = dal->LockFile(config::LockTarget::kChecksum);
    ASSERT_EQ(err2, nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir.Path(kChecksumName) + ".lock"));
  }
  // Both locks were released when they went out of scope.
  EXPECT_TRUE(tryLock());

  auto [none, err] = DalFor(dir.Path("gone/") + kConfigName)->LockFile(config::LockTarget::kConfiguration);
  EXPECT_FALSE(none.Held());
  EXPECT_EQ(CodeOf(err), "ErrJSONFileCreateError");
  // The lock file's directory is not created, and the wrapped inner error is open's own failure.
  EXPECT_EQ(common::exception::MessageOf(common::exception::AsException(err)->GetInnerError()),
            "open " + dir.Path("gone/") + kConfigName + ".lock: no such file or directory");
}

TEST_F(Files, LockFileIsPrivateAndItsWaitEnds) {
  {
    auto [lock, err] = dal->LockFile(config::LockTarget::kConfiguration);
    ASSERT_EQ(err, nullptr);
  }
  const std::string lockPath = dir.Path(kConfigName) + ".lock";
  struct stat st {};
  ASSERT_EQ(::stat(lockPath.c_str(), &st), 0);
  // The lock file is created with mode 0600.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Another holder, through a descriptor of its own, that never lets go.
  const int holder = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  // LockFile gives up after a bounded wait. LockTimedOut tells this timeout apart from other
  // ErrJSONFileCreateError failures.
  auto [none, err] = dal->LockFile(config::LockTarget::kConfiguration);
  ::close(holder);
  EXPECT_FALSE(none.Held());
  EXPECT_EQ(CodeOf(err), "ErrJSONFileCreateError");
  EXPECT_TRUE(LockTimedOut(err));
  EXPECT_EQ(common::exception::MessageOf(common::exception::AsException(err)->GetInnerError()),
            "lock " + lockPath + ": timed out waiting for another process to release it");
}

TEST_F(Files, TwoProcessesUpdatingUnderTheLockLoseNothing) {
  dir.Write(kConfigName, R"({"count": 0})");
  constexpr int kRounds = 25;
  auto increment = [&](const char* key) {
    for (int i = 0; i < kRounds; ++i) {
      // Each round locks, reads, increments and writes. The lock lives until the round ends, so
      // the read-modify-write cannot interleave with the other process.
      auto [lock, lerr] = dal->LockFile(config::LockTarget::kConfiguration);
      if (lerr) return false;
      auto [map, err] = dal->GetSysStatePluginConfMap();
      if (err) return false;
      map["count"] = map["count"].get<double>() + 1;
      map[key] = i + 1.0;
      if (dal->SetSysStatePluginMap(map)) return false;
    }
    return true;
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child runs the same loop on its inherited store, and _exit ends it without running the
  // test framework's teardown.
  if (child == 0) ::_exit(increment("child") ? 0 : 1);
  EXPECT_TRUE(increment("parent"));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto [map, err] = dal->GetSysStatePluginConfMap();
  ASSERT_EQ(err, nullptr);
  // A count of 50 shows that no increment was lost. Each process's own key ends at 25.
  EXPECT_EQ(map["count"], 2.0 * kRounds);
  EXPECT_EQ(map["child"], kRounds);
  EXPECT_EQ(map["parent"], kRounds);
}

}  // namespace
}  // namespace config
