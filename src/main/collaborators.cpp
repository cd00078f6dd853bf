/*
 * Builds the production Collaborators for execute: the real service-init record, a configuration
 * service over its data layer, the logger registry's update, and a listener factory over the
 * process's standard input and output.
 */
#include <unistd.h>

#include "common/plugin/protocol/plugin_io.h"
#include "common/runtime/logger/registry.h"
#include "main/execute.h"

namespace startup {

namespace logger = common::runtime::logger;

Collaborators ProcessCollaborators() {
  Collaborators c;
  c.serviceInit = common::clar::ServiceInitFactoryImpl().GetServiceInit();
  c.cfgService = config::GetSysStateConfigService(config::GetSysStateConfigDal());
  c.updateLogger = &logger::Update;
  c.newListener = [](std::shared_ptr<const model::SysStatePluginConfig> cfg) {
    return msgl::GetSysStateListenerFactory(std::move(cfg), common::plugin::protocol::StandardIOReaderImpl(),
                                            common::plugin::protocol::StandardIOWriterImpl());
  };
  // Diagnostics go straight to file descriptor 2, so they do not depend on the logger being
  // reconfigured.
  c.diagnostics = common::io::FdWriter(STDERR_FILENO);
  return c;
}

}  // namespace startup
