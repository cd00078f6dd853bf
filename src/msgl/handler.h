#pragma once
// The route handlers of the plugin's three routes.
#include <memory>

#include "common/runtime/logger/log.h"
#include "config/cfg_service.h"
#include "model/handler.h"
#include "model/plugin_config.h"
#include "sysstate/model/collectors.h"
#include "sysstate/model/provider.h"

namespace msgl {

// What a handler works with; every member is set.
struct HandlerDependencies {
  // The configuration loaded at process start; only read.
  std::shared_ptr<const model::SysStatePluginConfig> cfg;
  std::shared_ptr<common::runtime::logger::Log> log;
  // The collection pipeline.
  std::shared_ptr<sysstate::model::Provider> provider;
  std::shared_ptr<sysstate::model::Uptime> uptime;
  // Reads and writes the configuration file as a map.
  std::shared_ptr<config::CfgService> cfgSvc;
};

// A handler over the process's own collaborators: the default logger, a collection pipeline of
// its own, an uptime collector and a configuration store. Building it runs and reads nothing.
std::shared_ptr<model::Handler> getHandler(std::shared_ptr<const model::SysStatePluginConfig> cfg);

// A handler over `deps`.
std::shared_ptr<model::Handler> newHandler(HandlerDependencies deps);

}  // namespace msgl
