#pragma once
// A configuration store in memory: the configuration file as a map, the checksum file's record
// and the loaded configuration's snapshot period, with scripted failures and a record of calls.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/exception/exception.h"
#include "config/cfg_service.h"

namespace testkit {

class FakeCfgService : public config::CfgService {
 public:
  // The configuration file as a map.
  nlohmann::json map = nlohmann::json::object();
  common::exception::Error readErr, writeErr, lockErr;  // of the map's read and write, and of LockFile
  std::vector<std::string> calls;                       // the map's reads and writes and the locks, in order

  // The checksum file; none: reading fails with "JSONFileNotFound".
  std::optional<::model::ChecksumConfig> checksum;
  common::exception::Error checksumWriteErr;  // SetChecksumConfig then writes nothing
  int checksumReads = 0;
  int checksumWrites = 0;

  // The loaded configuration.
  std::int64_t period = 0;             // SendSnapshotInSeconds
  common::exception::Error configErr;  // returned by GetSysStatePluginConfig

  std::pair<::model::ChecksumConfig, common::exception::Error> GetCheckSumConfig() override {
    ++checksumReads;
    if (!checksum) return {::model::ChecksumConfig(), common::exception::New("JSONFileNotFound", nullptr)};
    return {*checksum, nullptr};
  }
  common::exception::Error SetChecksumConfig(const ::model::ChecksumConfig& record) override {
    ++checksumWrites;
    if (!checksumWriteErr) checksum = record;
    return checksumWriteErr;
  }
  std::pair<::model::SysStatePluginConfig, common::exception::Error> GetSysStatePluginConfig() override {
    ::model::SysStatePluginConfig cfg;
    cfg.SendSnapshotInSeconds = period;
    return {cfg, configErr};
  }
  std::pair<nlohmann::json, common::exception::Error> GetSysStatePluginConfMap() override {
    calls.push_back("read");
    return {map, readErr};
  }
  common::exception::Error SetSysStatePluginMap(const nlohmann::json& update) override {
    calls.push_back("write");
    if (!writeErr) map = update;
    return writeErr;
  }
  std::pair<config::FileLock, common::exception::Error> LockFile(config::LockTarget which) override {
    calls.push_back(which == config::LockTarget::kConfiguration ? "lock configuration" : "lock checksum");
    return {config::FileLock(), lockErr};
  }
};

}  // namespace testkit
