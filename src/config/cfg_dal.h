#pragma once
// Access to the configuration file and the checksum file beside it.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "common/clar/service_init.h"
#include "common/exception/error.h"
#include "common/json/deserializer.h"
#include "common/json/serializer.h"
#include "config/file_lock.h"
#include "model/checksum_config.h"
#include "model/plugin_config.h"

namespace config {

// The file a lock guards.
enum class LockTarget { kConfiguration, kChecksum };

// The collaborators of the file access, replaceable in tests.
class CfgDalDependencies {
 public:
  virtual ~CfgDalDependencies() = default;
  virtual std::shared_ptr<common::json::DeserializerJSON> GetDeserializerJSON() = 0;
  virtual std::shared_ptr<common::json::SerializerJSON> GetSerializerJSON() = 0;
  // The record holding the configuration file path.
  virtual std::shared_ptr<common::clar::ServiceInit> GetServiceInit() = 0;
};

// Reads and writes the two files; every call goes to the file. Errors of the JSON reader and
// writer pass through unchanged.
class CfgDal {
 public:
  virtual ~CfgDal() = default;
  // The checksum file's record, or an empty record and the error.
  virtual std::pair<model::ChecksumConfig, common::exception::Error> GetCheckSumConfig() = 0;
  // The configuration file as a map of arbitrary values (numbers as double), as far as it was read.
  virtual std::pair<nlohmann::json, common::exception::Error> GetSysStatePluginConfMap() = 0;
  // The configuration record as far as it was read, without defaults.
  virtual std::pair<model::SysStatePluginConfig, common::exception::Error> GetSysStatePluginConfig() = 0;
  // Replaces the checksum file by `record`.
  virtual common::exception::Error SetChecksumConfig(const model::ChecksumConfig& record) = 0;
  // Replaces the configuration file by `map`.
  virtual common::exception::Error SetSysStatePluginMap(const nlohmann::json& map) = 0;
  // Takes the exclusive lock that guards a read-modify-write of `which` against other processes;
  // a lock file that cannot be taken (FileLock::Acquire) fails with "ErrJSONFileCreateError".
  virtual std::pair<FileLock, common::exception::Error> LockFile(LockTarget which) = 0;
};

// The file access over the JSON reader and writer and the process's ServiceInit.
std::shared_ptr<CfgDal> GetSysStateConfigDal();
// The file access over the given collaborators.
std::shared_ptr<CfgDal> GetSysStateConfigDal(std::shared_ptr<CfgDalDependencies> deps);

// The checksum file path: `configPath` with the first "systemstate_agent_plugin_cfg.json" in its
// last element replaced by "platform_systemstate_checksum_cfg.json"; folders stay as they are. The plain
// error "Unable to locate checksum file" when the name does not occur, so the configuration file is never
// taken for it.
std::pair<std::string, common::exception::Error> getChecksumFilePath(const std::string& configPath);

}  // namespace config
