/*
 * Wires the production listener: a server from the protocol's http layer over the given reader and
 * writer, the default logger, and getHandler as the handler factory. getHandler builds a new
 * handler on every call, each with its own collection pipeline, an uptime collector over the
 * process environment and the default logger, and its own configuration service.
 */
#include "common/env/env.h"
#include "common/plugin/protocol/http/server.h"
#include "common/runtime/logger/registry.h"
#include "config/cfg_dal.h"
#include "msgl/handler.h"
#include "msgl/listener.h"
#include "sysstate/sysstate.h"
#include "sysstate/uptime/uptime_dal.h"

namespace msgl {

std::shared_ptr<model::Handler> getHandler(std::shared_ptr<const model::SysStatePluginConfig> cfg) {
  auto log = common::runtime::logger::Get();
  return newHandler({
      .cfg = std::move(cfg),
      .log = log,
      .provider = sysstate::Factory(),
      .uptime = sysstate::uptime::GetDal(common::env::FactoryEnvImpl().GetEnv(), log),
      .cfgSvc = config::GetSysStateConfigService(config::GetSysStateConfigDal()),
  });
}

std::shared_ptr<SysStateListener> GetSysStateListenerFactory(
    std::shared_ptr<const model::SysStatePluginConfig> cfg,
    const common::plugin::protocol::PluginIOReader& reader,
    const common::plugin::protocol::PluginIOWriter& writer) {
  auto server = common::plugin::protocol::http::GetServer(reader.GetReader(), writer.GetWriter());
  // The listener calls getHandler once per route, so each of the three routes gets a separate
  // handler and separate collaborators.
  return newListener(std::move(cfg), std::move(server), common::runtime::logger::Get(), &getHandler);
}

}  // namespace msgl
