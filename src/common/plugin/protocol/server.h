#pragma once
// The server that carries one request and one response between the host agent and the plugin.
#include <memory>
#include <utility>
#include <vector>

#include "common/exception/error.h"
#include "common/io/io.h"
#include "common/plugin/protocol/message.h"

namespace common::plugin::protocol {

class Server {
 public:
  virtual ~Server() = default;

  // Reads one request from the input stream; when a registered route matches its path, sets
  // Route and PathParams. The body is left unread. On failure returns the error and no request.
  virtual std::pair<std::unique_ptr<Request>, Error> ReceiveRequest() = 0;
  // Adds `routes`, in order, after any registered before; the first matching route wins. Each
  // template is compiled here, once.
  virtual void RegisterRoutes(std::vector<Route> routes) = 0;
  // Writes `response` to the output stream, consuming its body. Returns a body read error before
  // anything is written, or the first write error.
  virtual Error SendResponse(Response& response) = 0;
  // Replaces both streams.
  virtual void SetReqRespStream(std::shared_ptr<common::io::Reader> reader,
                                std::shared_ptr<common::io::Writer> writer) = 0;
};

}  // namespace common::plugin::protocol
