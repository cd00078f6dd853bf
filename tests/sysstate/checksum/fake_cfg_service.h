#pragma once
// A configuration store in memory: the checksum file's record, or none when the file is missing,
// and the snapshot period.
#include <cstdint>
#include <optional>
#include <utility>

#include "common/exception/exception.h"
#include "config/cfg_service.h"

namespace sysstate::testing {

class FakeCfgService : public config::CfgService {
 public:
  std::optional<::model::ChecksumConfig> stored;  // none: reading fails with "JSONFileNotFound"
  std::int64_t period = 0;                        // SendSnapshotInSeconds
  common::exception::Error configErr;             // returned by GetSysStatePluginConfig
  common::exception::Error writeErr;              // returned by SetChecksumConfig, which then writes nothing
  int reads = 0;
  int writes = 0;

  std::pair<::model::ChecksumConfig, common::exception::Error> GetCheckSumConfig() override {
    ++reads;
    if (!stored) return {::model::ChecksumConfig(), common::exception::New("JSONFileNotFound", nullptr)};
    return {*stored, nullptr};
  }
  std::pair<::model::SysStatePluginConfig, common::exception::Error> GetSysStatePluginConfig() override {
    ::model::SysStatePluginConfig cfg;
    cfg.SendSnapshotInSeconds = period;
    return {cfg, configErr};
  }
  common::exception::Error SetChecksumConfig(const ::model::ChecksumConfig& record) override {
    ++writes;
    if (!writeErr) stored = record;
    return writeErr;
  }
  std::pair<config::FileLock, common::exception::Error> LockFile(config::LockTarget) override {
    return {config::FileLock(), nullptr};
  }
  std::pair<nlohmann::json, common::exception::Error> GetSysStatePluginConfMap() override {
    return {nlohmann::json::object(), nullptr};
  }
  common::exception::Error SetSysStatePluginMap(const nlohmann::json&) override { return nullptr; }
};

}  // namespace sysstate::testing
