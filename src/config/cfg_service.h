#pragma once
// The plugin configuration store: the configuration record loaded once per process, with its
// defaults, and the raw configuration and checksum files.
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "common/exception/error.h"
#include "config/cfg_dal.h"
#include "config/file_lock.h"
#include "model/checksum_config.h"
#include "model/plugin_config.h"

namespace config {

class CfgService {
 public:
  virtual ~CfgService() = default;
  // As CfgDal::GetCheckSumConfig.
  virtual std::pair<model::ChecksumConfig, common::exception::Error> GetCheckSumConfig() = 0;
  // As CfgDal::GetSysStatePluginConfMap.
  virtual std::pair<nlohmann::json, common::exception::Error> GetSysStatePluginConfMap() = 0;
  // The process's configuration record with its defaults. The first call in the process loads it
  // and alone receives the load's error; every call returns the same record, never reloaded.
  virtual std::pair<model::SysStatePluginConfig, common::exception::Error> GetSysStatePluginConfig() = 0;
  // As CfgDal::SetChecksumConfig.
  virtual common::exception::Error SetChecksumConfig(const model::ChecksumConfig& record) = 0;
  // As CfgDal::SetSysStatePluginMap.
  virtual common::exception::Error SetSysStatePluginMap(const nlohmann::json& map) = 0;
  // As CfgDal::LockFile. Hold it around reading, changing and writing back either file:
  //   auto [lock, err] = service->LockFile(config::LockTarget::kConfiguration);
  virtual std::pair<FileLock, common::exception::Error> LockFile(LockTarget which) = 0;
};

// The store over `dal`; all stores of the process share the one cached record.
std::shared_ptr<CfgService> GetSysStateConfigService(std::shared_ptr<CfgDal> dal);

}  // namespace config
