#pragma once
// The route handlers: each answers one route's request with a response to send, or an error.
#include <memory>
#include <utility>

#include "common/exception/error.h"
#include "common/plugin/protocol/message.h"

namespace model {

using common::exception::Error;
using common::plugin::protocol::Request;
using common::plugin::protocol::Response;

class Handler {
 public:
  virtual ~Handler() = default;
  // Merges the JSON object of the request body into the configuration file; answers
  // {"result":"success"}.
  virtual std::pair<std::unique_ptr<Response>, Error> HandleConfig(Request& request) = 0;
  // Answers the system-state record when it is to be reported, else without a body (204).
  virtual std::pair<std::unique_ptr<Response>, Error> HandleSysstate(Request& request) = 0;
  // Answers the uptime report, or without a body (204) when there is none.
  virtual std::pair<std::unique_ptr<Response>, Error> HandleSystemUptime(Request& request) = 0;
};

}  // namespace model
