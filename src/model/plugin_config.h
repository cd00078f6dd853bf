#pragma once
// The plugin's configuration record, as stored in its configuration file.
#include <cstdint>
#include <map>
#include <string>

#include "common/json/fields.h"
#include "common/runtime/logger/level.h"

namespace model {

// URL paths of the three routes.
struct SysStatePluginPath {
  std::string SysStateCollection;
  std::string SysStateUptime;
  std::string Configuration;
  friend bool operator==(const SysStatePluginPath&, const SysStatePluginPath&) = default;
};

struct SysStatePluginConfig {
  SysStatePluginPath PluginPath;
  // Suffixes for the broker-path header of the answers, by route key ("systemstateCollection"...).
  std::map<std::string, std::string> URLSuffix;
  common::runtime::logger::LogLevel LogLevel;
  std::int64_t MaxLogFileSizeInMB = 0;
  std::int32_t OldLogFileToKeep = 0;
  // Period after which a full snapshot is sent even without a change, in seconds.
  std::int64_t SendSnapshotInSeconds = 0;
  friend bool operator==(const SysStatePluginConfig&, const SysStatePluginConfig&) = default;
};

inline const common::json::Fields<SysStatePluginPath>& JsonFields(const SysStatePluginPath*) {
  namespace json = common::json;
  static const json::Fields<SysStatePluginPath> fields = {
      json::Member("sysstateCollection", &SysStatePluginPath::SysStateCollection),
      json::Member("systemstateUptime", &SysStatePluginPath::SysStateUptime),
      json::Member("configuration", &SysStatePluginPath::Configuration),
  };
  return fields;
}

inline const common::json::Fields<SysStatePluginConfig>& JsonFields(const SysStatePluginConfig*) {
  namespace json = common::json;
  using common::runtime::logger::LogLevel;
  static const json::Fields<SysStatePluginConfig> fields = {
      json::Member("pluginPath", &SysStatePluginConfig::PluginPath),
      json::Member("urlSuffix", &SysStatePluginConfig::URLSuffix),
      json::Custom(
          "logLevel", &SysStatePluginConfig::LogLevel,
          [](LogLevel& level, std::string_view raw) -> common::exception::Error {
            level = common::runtime::logger::LogLevelFromJSON(raw);
            return nullptr;
          },
          common::runtime::logger::LogLevelToJSON),
      json::Member("MaxLogFileSizeInMB", &SysStatePluginConfig::MaxLogFileSizeInMB),
      json::Member("OldLogFileToKeep", &SysStatePluginConfig::OldLogFileToKeep),
      json::Member("SendSnapshotInSeconds", &SysStatePluginConfig::SendSnapshotInSeconds),
  };
  return fields;
}

}  // namespace model
