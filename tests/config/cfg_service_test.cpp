/*
 * Tests the configuration service. GetSysStateConfigService wraps a CfgDal, and the typed record
 * is loaded once into a process-wide cache that every service instance shares, whatever store it
 * was given. The first load reports its error; later callers get the cached record and no error.
 * The raw map calls reach the file each time. ResetConfigCacheForTest clears the cache around each
 * test, and CountingDal shows concurrent first callers sharing a single load.
 */
#include "config/cfg_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/exception/exception.h"
#include "config/cache_internal.h"
#include "testkit/config_files.h"
#include "testkit/temp_dir.h"

namespace model {

// Readable failure messages.
void PrintTo(const SysStatePluginConfig& cfg, std::ostream* os) {
  *os << "{paths " << cfg.PluginPath.SysStateCollection << " " << cfg.PluginPath.SysStateUptime << " "
      << cfg.PluginPath.Configuration << ", suffixes";
  // The test framework finds PrintTo by argument-dependent lookup, so failure messages show these
  // fields instead of raw bytes.
  for (const auto& [k, v] : cfg.URLSuffix) *os << " " << k << "=" << v;
  *os << ", level " << cfg.LogLevel.value << ", " << cfg.MaxLogFileSizeInMB << " MB, keep "
      << cfg.OldLogFileToKeep << ", snapshot " << cfg.SendSnapshotInSeconds << "s}";
}

}  // namespace model

namespace config {
namespace {

using common::exception::Error;
using common::runtime::logger::LogLevel;
using model::SysStatePluginConfig;
using testkit::DalFor;
namespace logger = common::runtime::logger;

// Same reduction as in the store tests: empty, an error code, or "plain: " plus the message.
std::string CodeOf(const Error& err) {
  auto ex = common::exception::AsException(err);
  return err == nullptr ? "" : ex ? ex->GetErrorCode() : "plain: " + err->Error();
}

// The record that an empty configuration gives.
SysStatePluginConfig Defaults() {
  SysStatePluginConfig cfg;
  // Defaults set the collection and configuration paths, leave the uptime path empty and keep only
  // the collection URL suffix.
  cfg.PluginPath = {"/systemstate", "", "/systemstate/configuration"};
  cfg.URLSuffix = {{"systemstateCollection", "/systemstate"}};
  return cfg;
}

class ConfigLoad : public ::testing::Test {
 protected:
  // The cache is process-wide, so clearing it on both sides keeps the tests independent.
  void SetUp() override { config::ResetConfigCacheForTest(); }
  void TearDown() override { config::ResetConfigCacheForTest(); }
  testkit::TempDir dir;
};

TEST_F(ConfigLoad, DefaultsAndFailures) {
  struct Case {
    const char* name;
    const char* content;  // null: no file
    SysStatePluginConfig want;
    std::string code;
  };
  SysStatePluginConfig full = Defaults();
  full.PluginPath = {"/ss", "/ss/uptime", "/ss/cfg"};
  full.URLSuffix = {{"systemstateCollection", "/c"}, {"systemstateUptime", "/u"}, {"other", "/o"}};
  full.LogLevel = logger::DEBUG;
  full.MaxLogFileSizeInMB = 20;
  full.OldLogFileToKeep = 5;
  full.SendSnapshotInSeconds = 3600;
  SysStatePluginConfig uptimeSuffix = Defaults();
  // A suffix read from the file is added beside the default collection suffix; it does not replace
  // the map.
  uptimeSuffix.URLSuffix["systemstateUptime"] = "/u";
  SysStatePluginConfig uptimePath = Defaults();
  uptimePath.PluginPath.SysStateUptime = "/up";
  // On a type error the fields that did parse are kept, including an upper-case level name, but
  // the URL suffixes revert to the defaults.
  SysStatePluginConfig wrongType = Defaults();
  wrongType.PluginPath.SysStateCollection = "/ss";
  wrongType.OldLogFileToKeep = 3;
  wrongType.LogLevel = logger::WARN;
  SysStatePluginConfig nullLevel = Defaults();
  // A null logLevel gives INFO.
  nullLevel.LogLevel = logger::INFO;

  // An empty file fails as an invalid stream, unlike malformed text. Empty collection strings and
  // null suffixes fall back to the defaults.
  const Case cases[] = {
      {"empty object", "{}", Defaults(), ""},
      {"missing file", nullptr, Defaults(), "JSONFileNotFound"},
      {"empty file", "", Defaults(), "JSONInvalidStream"},
      {"malformed", "{\"pluginPath\": {\"sysstateCollection\": \"/ss\"", Defaults(),
       "JSONFailedToDeserialize"},
      {"full",
       R"({"pluginPath": {"sysstateCollection": "/ss", "systemstateUptime": "/ss/uptime", "configuration": "/ss/cfg"},
           "urlSuffix": {"systemstateCollection": "/c", "systemstateUptime": "/u", "other": "/o"},
           "logLevel": "debug", "MaxLogFileSizeInMB": 20, "OldLogFileToKeep": 5, "SendSnapshotInSeconds": 3600})",
       full, ""},
      {"uptime suffix only", R"({"urlSuffix": {"systemstateUptime": "/u"}})", uptimeSuffix, ""},
      {"empty collection suffix",
       R"({"urlSuffix": {"systemstateCollection": ""}, "pluginPath": {"sysstateCollection": ""}})",
       Defaults(), ""},
      {"null suffixes", R"({"urlSuffix": null})", Defaults(), ""},
      {"uptime path", R"({"pluginPath": {"systemstateUptime": "/up"}})", uptimePath, ""},
      {"wrong type",
       R"({"pluginPath": {"sysstateCollection": "/ss"}, "urlSuffix": {"systemstateUptime": "/u"},
           "MaxLogFileSizeInMB": "20", "OldLogFileToKeep": 3, "logLevel": "WARN"})",
       wrongType, "JSONFailedToDeserialize"},
      {"duration text", R"({"SendSnapshotInSeconds": "60s"})", Defaults(), "JSONFailedToDeserialize"},
      {"null level", R"({"logLevel": null})", nullLevel, ""},
  };
  const std::string path = dir.Path("systemstate_agent_plugin_cfg.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty cache and a freshly written, or absent, file.
    config::ResetConfigCacheForTest();
    std::filesystem::remove(path);
    if (c.content != nullptr) dir.Write("systemstate_agent_plugin_cfg.json", c.content);
    auto service = config::GetSysStateConfigService(DalFor(path));
    auto [cfg, err] = service->GetSysStatePluginConfig();
    EXPECT_EQ(CodeOf(err), c.code);
    EXPECT_EQ(cfg, c.want);
    // Later callers, through any store, get the same record and no error.
    auto [again, err2] = config::GetSysStateConfigService(DalFor(path))->GetSysStatePluginConfig();
    EXPECT_EQ(err2, nullptr);
    EXPECT_EQ(again, c.want);
  }
}

TEST_F(ConfigLoad, LoadedOnceEvenAfterTheFileChanges) {
  const std::string path = dir.Write("systemstate_agent_plugin_cfg.json", R"({"SendSnapshotInSeconds": 60})");
  auto service = config::GetSysStateConfigService(DalFor(path));
  ASSERT_EQ(service->GetSysStatePluginConfig().first.SendSnapshotInSeconds, 60);

  auto [map, err] = service->GetSysStatePluginConfMap();
  ASSERT_EQ(err, nullptr);
  // The map is written to disk, but the typed record stays at 60 because the cache is not
  // reloaded.
  map["SendSnapshotInSeconds"] = 120.0;
  ASSERT_EQ(service->SetSysStatePluginMap(map), nullptr);
  EXPECT_EQ(service->GetSysStatePluginConfMap().first["SendSnapshotInSeconds"], 120.0);
  EXPECT_EQ(service->GetSysStatePluginConfig().first.SendSnapshotInSeconds, 60);
}

// A data access that counts loads and fails them.
class CountingDal : public config::CfgDal {
 public:
  std::pair<model::ChecksumConfig, Error> GetCheckSumConfig() override { return {}; }
  std::pair<nlohmann::json, Error> GetSysStatePluginConfMap() override { return {}; }
  std::pair<SysStatePluginConfig, Error> GetSysStatePluginConfig() override {
    ++loads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the other callers pile up
    SysStatePluginConfig cfg;
    cfg.URLSuffix = {{"read", "/dropped"}};
    cfg.MaxLogFileSizeInMB = 7;
    // Returns a partial record together with an error, to show what the service keeps from a
    // failed load.
    return {cfg, common::exception::New("JSONFailedToDeserialize", nullptr)};
  }
  Error SetChecksumConfig(const model::ChecksumConfig&) override { return nullptr; }
  Error SetSysStatePluginMap(const nlohmann::json&) override { return nullptr; }
  std::pair<config::FileLock, Error> LockFile(config::LockTarget) override { return {}; }
  // Atomic so that concurrent calls could count safely, although only one load is expected.
  std::atomic<int> loads{0};
};

TEST_F(ConfigLoad, ConcurrentFirstCallersShareOneLoad) {
  auto dal = std::make_shared<CountingDal>();
  std::atomic<int> errors{0};
  std::vector<std::thread> threads;
  // Eight threads race to make the first call.
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      auto [cfg, err] = config::GetSysStateConfigService(dal)->GetSysStatePluginConfig();
      if (err) ++errors;
      EXPECT_EQ(cfg.MaxLogFileSizeInMB, 7);
      // A failed load's URL suffixes are replaced by the defaults, while MaxLogFileSizeInMB of 7
      // is kept.
      EXPECT_EQ(cfg.URLSuffix, Defaults().URLSuffix);
    });
  }
  for (auto& t : threads) t.join();
  // One load served all eight callers, and exactly one caller saw its error.
  EXPECT_EQ(dal->loads, 1);
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace config
