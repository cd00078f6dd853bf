#pragma once
// The process entry and the plugin's start-up operation.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/clar/service_init.h"
#include "common/exception/error.h"
#include "common/io/io.h"
#include "common/runtime/logger/config.h"
#include "common/runtime/logger/log.h"
#include "config/cfg_service.h"
#include "model/plugin_config.h"
#include "msgl/listener.h"

namespace startup {

using common::exception::Error;

inline constexpr char kDefaultConfigPath[] = "systemstate_agent_plugin_cfg.json";
inline constexpr char kDefaultLogFilePath[] = "systemstate_agent_plugin.log";
// Argument positions of the two paths; position 0 is the program.
inline constexpr int kConfigIndex = 1;
inline constexpr int kLogIndex = 2;
inline constexpr char kServiceName[] = "SYSTEMSTATE-PLUGIN";

// The logger the process starts with: standard error, INFO.
common::runtime::logger::Config DefaultLoggerConfig();

// The logger as the configuration asks for it; the destination stays standard error, so the log
// file is named but not written.
common::runtime::logger::Config UpdatedLoggerConfig(const model::SysStatePluginConfig& cfg,
                                                    const std::string& logFilePath);

// What execute works with.
struct Collaborators {
  std::shared_ptr<common::clar::ServiceInit> serviceInit;
  std::shared_ptr<config::CfgService> cfgService;
  std::function<std::pair<std::shared_ptr<common::runtime::logger::Log>, Error>(
      common::runtime::logger::Config)>
      updateLogger;
  std::function<std::shared_ptr<msgl::SysStateListener>(std::shared_ptr<const model::SysStatePluginConfig>)>
      newListener;
  // Where the start-up diagnostics go: standard error.
  std::shared_ptr<common::io::Writer> diagnostics;
};

// The process's own: its service-init record and configuration store, the logger registry, and a
// listener over standard input and standard output.
Collaborators ProcessCollaborators();

// The start-up operation: records the paths of `osArgs` (the program path first), loads the
// configuration, reconfigures the logger, answers the one request, then sets the log transaction
// to the request's identifier and logs the request's failure. Failures are reported on the way
// ("plugin config error %v", "update logger %v", without line break); always returns none.
Error execute(const std::vector<std::string>& osArgs, const Collaborators& with);

// The process entry after the arguments: the default logger, then the command line with execute
// as its default action. Returns the exit status: 0, or the status a command line answer ends
// the process with.
int Main(const std::vector<std::string>& osArgs);

}  // namespace startup
