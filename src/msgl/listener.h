#pragma once
// The request listener: the one request cycle of a plugin process.
#include <functional>
#include <memory>
#include <utility>

#include "common/exception/error.h"
#include "common/plugin/protocol/plugin_io.h"
#include "common/plugin/protocol/server.h"
#include "common/runtime/logger/log.h"
#include "model/handler.h"
#include "model/plugin_config.h"
#include "systemState/system_state.h"

namespace msgl {

using common::exception::Error;

class SysStateListener {
 public:
  virtual ~SysStateListener() = default;
  // Registers the three routes, reads one request, answers it with the matched handler's response
  // or an error response (500 when the request is unreadable or the handler fails, 404 when no
  // route matches), and returns the request's transaction identifier with the error answered.
  // A failure to write the answer is only logged.
  virtual std::pair<systemState::SystemstateContext, Error> Process() = 0;
};

// Makes the handler of one route.
using HandlerFactory =
    std::function<std::shared_ptr<model::Handler>(std::shared_ptr<const model::SysStatePluginConfig>)>;

// A listener over the streams of `reader` and `writer`, with the default logger and getHandler.
// Nothing is read or written yet.
std::shared_ptr<SysStateListener> GetSysStateListenerFactory(
    std::shared_ptr<const model::SysStatePluginConfig> cfg,
    const common::plugin::protocol::PluginIOReader& reader,
    const common::plugin::protocol::PluginIOWriter& writer);

// A listener over `server`, logging to `log` and making its handlers with `handlers`.
std::shared_ptr<SysStateListener> newListener(std::shared_ptr<const model::SysStatePluginConfig> cfg,
                                              std::unique_ptr<common::plugin::protocol::Server> server,
                                              std::shared_ptr<common::runtime::logger::Log> log,
                                              HandlerFactory handlers);

}  // namespace msgl
