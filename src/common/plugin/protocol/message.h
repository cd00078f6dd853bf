#pragma once
// The request and response exchanged with the host agent, independent of their HTTP framing.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/exception/error.h"
#include "common/io/io.h"
#include "common/plugin/protocol/headers.h"

namespace common::plugin::protocol {

using common::exception::Error;

// An HTTP status code.
using ResponseStatus = int;

struct Request;
struct Response;

// Answers one request: a response, or an error (a response returned beside an error is not used).
using HandleRoute = std::function<std::pair<std::unique_ptr<Response>, Error>(Request& request)>;

// One registered route.
struct Route {
  // The path template that selects the route.
  std::string Path;
  // Answers the requests on this route.
  HandleRoute Handle;
};

// One received request; its owner reads the body.
struct Request {
  // The request target as sent: the path and, if any, "?" and the query.
  std::string Path;
  // Every received header under its canonical name, values in order of appearance.
  protocol::Headers Headers;
  // The body; an empty stream when the message has none.
  std::unique_ptr<common::io::ReadCloser> Body;
  protocol::Parameters Params;
  // The registered route that matched the path, or null.
  std::shared_ptr<const protocol::Route> Route;
  // The matched template's variables by name; none when no route matched.
  std::optional<std::map<std::string, std::string>> PathParams;
  std::string TransactionID;
};

// One response to send.
struct Response {
  protocol::Headers Headers;
  // The body, read to its end when the response is sent; null means no body.
  std::unique_ptr<common::io::ReadCloser> Body;
  ResponseStatus Status = 200;
  // Always sent as the "X-Request-Id" header.
  std::string TransactionID;

  // Turns this into an error response: `status`, "Orvanta-Plugin-Error-Code" set to the error's
  // message, "Content-Type" "text/plain", and a body with the error rendered by "%+v", followed by
  // any old body in Base64. Other headers and TransactionID stay. A null error gives an empty
  // error code and the body "<nil>".
  void SetError(ResponseStatus status, const Error& err);
};

// A request with empty headers and parameters and every other field empty.
std::unique_ptr<Request> NewRequest();

// A response with status 200, no headers, no body and an empty transaction identifier.
std::unique_ptr<Response> NewResponse();

}  // namespace common::plugin::protocol
