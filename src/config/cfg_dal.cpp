/*
 * Reads and writes the configuration file and its sibling checksum file through injected JSON
 * reader, writer and ServiceInit collaborators. Every call fetches the configured path afresh from
 * ServiceInit. The checksum path is derived by renaming the last path element. LockFile takes a
 * ".lock" file beside the target so that callers can guard a read-modify-write across processes.
 */
#include "config/cfg_dal.h"

#include "common/exception/exception.h"
#include "common/json/codes.h"
#include "common/json/factory.h"

namespace config {

using common::exception::Error;

namespace {

constexpr std::string_view kConfigFileName = "systemstate_agent_plugin_cfg.json";
constexpr std::string_view kChecksumFileName = "platform_systemstate_checksum_cfg.json";

class cfgDalDependencies final : public CfgDalDependencies {
 public:
  std::shared_ptr<common::json::DeserializerJSON> GetDeserializerJSON() override {
    return common::json::FactoryJSONImpl().GetDeserializerJSON();
  }
  std::shared_ptr<common::json::SerializerJSON> GetSerializerJSON() override {
    return common::json::FactoryJSONImpl().GetSerializerJSON();
  }
  std::shared_ptr<common::clar::ServiceInit> GetServiceInit() override {
    return common::clar::ServiceInitFactoryImpl().GetServiceInit();
  }
};

class cfgDal final : public CfgDal {
 public:
  explicit cfgDal(std::shared_ptr<CfgDalDependencies> deps) : cfgDep(std::move(deps)) {}

  // The record is returned alongside any error, so on failure it is empty or partly filled.
  std::pair<model::ChecksumConfig, Error> GetCheckSumConfig() override {
    model::ChecksumConfig record;
    auto [path, err] = getChecksumFilePath(configPath());
    if (err) return {record, err};
    err = cfgDep->GetDeserializerJSON()->ReadFile(&record, path);
    return {record, err};
  }

  std::pair<nlohmann::json, Error> GetSysStatePluginConfMap() override {
    nlohmann::json map = nlohmann::json::object();
    // Reads and writes of the map fall back to the bare file name, relative to the working
    // directory, when no path is configured. The checksum path, in contrast, is derived from
    // configPath() without that fallback.
    Error err = cfgDep->GetDeserializerJSON()->ReadFile(&map, configPathOrDefault());
    return {std::move(map), err};
  }

  std::pair<model::SysStatePluginConfig, Error> GetSysStatePluginConfig() override {
    model::SysStatePluginConfig record;
    // Unlike the map accessors, this read uses the configured path with no default name.
    Error err = cfgDep->GetDeserializerJSON()->ReadFile(&record, configPath());
    return {std::move(record), err};
  }

  Error SetChecksumConfig(const model::ChecksumConfig& record) override {
    auto [path, err] = getChecksumFilePath(configPath());
    if (err) return err;
    return cfgDep->GetSerializerJSON()->WriteFile(path, record);
  }

  Error SetSysStatePluginMap(const nlohmann::json& map) override {
    return cfgDep->GetSerializerJSON()->WriteFile(configPathOrDefault(), map);
  }

  std::pair<FileLock, Error> LockFile(LockTarget which) override {
    std::string path = configPathOrDefault();
    if (which == LockTarget::kChecksum) {
      auto [checksumPath, err] = getChecksumFilePath(configPath());
      if (err) return {FileLock(), err};
      path = std::move(checksumPath);
    }
    // Acquire's error is kept as the inner error under kErrJSONFileCreateError, which LockTimedOut
    // unwraps to detect a timeout.
    auto [lock, err] = FileLock::Acquire(path + ".lock");
    // The lock guards a write: failing it fails the write, with the writer's code.
    if (err) return {FileLock(), common::exception::New(common::json::kErrJSONFileCreateError, err)};
    return {std::move(lock), nullptr};
  }

 private:
  std::string configPath() { return cfgDep->GetServiceInit()->GetConfigPath(); }
  std::string configPathOrDefault() {
    std::string path = configPath();
    return path.empty() ? std::string(kConfigFileName) : path;
  }

  std::shared_ptr<CfgDalDependencies> cfgDep;
};

}  // namespace

std::shared_ptr<CfgDal> GetSysStateConfigDal() {
  return GetSysStateConfigDal(std::make_shared<cfgDalDependencies>());
}

std::shared_ptr<CfgDal> GetSysStateConfigDal(std::shared_ptr<CfgDalDependencies> deps) {
  return std::make_shared<cfgDal>(std::move(deps));
}

std::pair<std::string, Error> getChecksumFilePath(const std::string& configPath) {
  // Only the file's own name: a folder named like it ("…cfg.json.d/") stays what it is.
  const std::size_t base = configPath.rfind('/') + 1;  // 0 without a folder
  // "/etc/p/systemstate_agent_plugin_cfg.json" becomes
  // "/etc/p/platform_systemstate_checksum_cfg.json". For
  // "/etc/systemstate_agent_plugin_cfg.json.d/x.json" the last element is "x.json", so the lookup
  // fails.
  const std::size_t at = configPath.find(kConfigFileName, base);
  if (at == std::string::npos)
    return {std::string(), common::exception::Plain("Unable to locate checksum file")};
  std::string path = configPath;
  path.replace(at, kConfigFileName.size(), kChecksumFileName);
  return {std::move(path), nullptr};
}

}  // namespace config
