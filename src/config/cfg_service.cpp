/*
 * Keeps a single process-wide configuration record behind a mutex. The first
 * GetSysStatePluginConfig loads it through the CfgDal, fills default plugin paths and the
 * collection URL suffix, and marks it loaded, and later calls copy it out. All other methods pass
 * straight through to the CfgDal. ResetConfigCacheForTest restores the unloaded state.
 */
#include "config/cfg_service.h"

#include <mutex>

#include "config/cache_internal.h"

namespace config {

using common::exception::Error;
using model::SysStatePluginConfig;

namespace {

// The one configuration record of the process; `loaded` flips once, under the lock.
struct Cache {
  std::mutex mu;
  bool loaded = false;
  SysStatePluginConfig record;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

void resolvePluginPathValues(SysStatePluginConfig& cfg) {
  if (cfg.PluginPath.SysStateCollection.empty()) cfg.PluginPath.SysStateCollection = "/systemstate";
  if (cfg.PluginPath.Configuration.empty()) cfg.PluginPath.Configuration = "/systemstate/configuration";
}

void resolveURLSuffix(SysStatePluginConfig& cfg) {
  // operator[] inserts the key when it is missing, so the default is always present afterwards.
  std::string& collection = cfg.URLSuffix["systemstateCollection"];
  if (collection.empty()) collection = "/systemstate";
}

void resolveValues(SysStatePluginConfig& cfg) {
  resolvePluginPathValues(cfg);
  resolveURLSuffix(cfg);
}

void resolveConf(SysStatePluginConfig& cfg) { resolveValues(cfg); }

class cfgService final : public CfgService {
 public:
  explicit cfgService(std::shared_ptr<CfgDal> dal) : dal(std::move(dal)) {}

  std::pair<model::ChecksumConfig, Error> GetCheckSumConfig() override { return dal->GetCheckSumConfig(); }
  std::pair<nlohmann::json, Error> GetSysStatePluginConfMap() override {
    return dal->GetSysStatePluginConfMap();
  }
  Error SetChecksumConfig(const model::ChecksumConfig& record) override {
    return dal->SetChecksumConfig(record);
  }
  Error SetSysStatePluginMap(const nlohmann::json& map) override { return dal->SetSysStatePluginMap(map); }
  std::pair<FileLock, Error> LockFile(LockTarget which) override { return dal->LockFile(which); }

  std::pair<SysStatePluginConfig, Error> GetSysStatePluginConfig() override {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.mu);
    // A cached record is returned with no error, even if the first load failed.
    if (cache.loaded) return {cache.record, nullptr};
    auto [record, err] = dal->GetSysStatePluginConfig();
    // After a failed read the other members stay as far as they were read, but suffixes are
    // not trusted.
    if (err) record.URLSuffix.clear();
    resolveConf(record);
    cache.record = std::move(record);
    cache.loaded = true;
    return {cache.record, err};
  }

 private:
  std::shared_ptr<CfgDal> dal;
};

}  // namespace

std::shared_ptr<CfgService> GetSysStateConfigService(std::shared_ptr<CfgDal> dal) {
  return std::make_shared<cfgService>(std::move(dal));
}

void ResetConfigCacheForTest() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.mu);
  cache.loaded = false;
  // The record goes back to its default-constructed state, so a later load does not see values
  // from an earlier test.
  cache.record = SysStatePluginConfig();
}

}  // namespace config
