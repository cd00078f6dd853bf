/*
 * Runs the single request cycle of a plugin process: register the three configured routes on the
 * server, receive one request, call the handler method bound to the request's matched route, and
 * send either its response or an error response. The returned context carries the request's
 * transaction identifier so the caller can tag its later logs. The returned error is the one
 * already sent to the client, and none is returned when the handler succeeds.
 */
#include "msgl/listener.h"

#include <string>
#include <vector>

#include "common/exception/exception.h"
#include "model/log_transaction.h"

namespace msgl {
namespace {

using common::plugin::protocol::HandleRoute;
using common::plugin::protocol::NewResponse;
using common::plugin::protocol::Request;
using common::plugin::protocol::Response;
using common::plugin::protocol::ResponseStatus;
using common::plugin::protocol::Route;

constexpr char kTitle[] = "Unable to fetch Data";

using HandlerMethod = std::pair<std::unique_ptr<Response>, Error> (model::Handler::*)(Request&);

// Turns a handler and one of its member functions into a route callback; the lambda shares
// ownership of the handler, so the handler lives as long as the route.
HandleRoute Bind(std::shared_ptr<model::Handler> handler, HandlerMethod method) {
  return [handler = std::move(handler), method](Request& request) { return ((*handler).*method)(request); };
}

class sysStateListener final : public SysStateListener {
 public:
  sysStateListener(std::shared_ptr<const model::SysStatePluginConfig> cfg,
                   std::unique_ptr<common::plugin::protocol::Server> server,
                   std::shared_ptr<common::runtime::logger::Log> log, HandlerFactory handlers)
      : server_(std::move(server)),
        cfg_(std::move(cfg)),
        log_(std::move(log)),
        handlers_(std::move(handlers)) {}

  std::pair<systemState::SystemstateContext, Error> Process() override {
    registerRoutes();
    auto [request, receiveErr] = server_->ReceiveRequest();
    systemState::SystemstateContext context;
    if (request) {
      // The request-id header comes first; the request's own TransactionID is used only when the
      // header gives an empty value.
      context.Transaction.TransactionID =
          request->Headers.GetKeyValue(common::plugin::protocol::kRequestIdHeader);
      if (context.Transaction.TransactionID.empty())
        context.Transaction.TransactionID = request->TransactionID;
    }
    const std::string& transaction = context.Transaction.TransactionID;

    Error answer;
    // Every failure answers 500 except an unmatched route, which lowers it to 404; for example a
    // path equal to none of the three configured paths answers 404 with ErrInvalidPluginPath.
    ResponseStatus status = 500;
    // Checked first because the later branches dereference request; a failed receive with no
    // request leaves the transaction empty.
    if (receiveErr) {
      answer = common::exception::New("ErrSysstateMsgListener", receiveErr);
    } else if (!request->Route) {
      answer = common::exception::Plain("ErrInvalidPluginPath");
      status = 404;
    } else {
      // A handler error falls through to the 500 answer below; a success is sent as returned and
      // the cycle reports no error even when sending fails, which is only logged.
      auto [response, handleErr] = request->Route->Handle(*request);
      if (!handleErr) {
        if (Error sendErr = server_->SendResponse(*response)) {
          log_->Error(model::LogTransaction(), kTitle, "Process method failed: Reason %+v", sendErr);
        }
        return {context, nullptr};
      }
      answer = handleErr;
    }
    // With a null response, sendErrorResponse builds a new one.
    sendErrorResponse(status, nullptr, answer, transaction);
    return {context, answer};
  }

 private:
  // Runs on each Process call before the request is read; the handler factory is called three
  // times, each time with the same shared configuration.
  void registerRoutes() {
    const auto& paths = cfg_->PluginPath;
    std::vector<Route> routes;
    routes.push_back(Route{paths.SysStateCollection, Bind(handlers_(cfg_), &model::Handler::HandleSysstate)});
    routes.push_back(Route{paths.SysStateUptime, Bind(handlers_(cfg_), &model::Handler::HandleSystemUptime)});
    routes.push_back(Route{paths.Configuration, Bind(handlers_(cfg_), &model::Handler::HandleConfig)});
    server_->RegisterRoutes(std::move(routes));
  }

  void sendErrorResponse(ResponseStatus status, std::unique_ptr<Response> response, const Error& err,
                         const std::string& transaction) {
    // Stamps the transaction on both the request-id header and the TransactionID field, as success
    // answers do; SetError then applies the status and the error. A failed send cannot reach the
    // client and is only logged.
    if (!response) response = NewResponse();
    response->Headers.SetKeyValue(common::plugin::protocol::kRequestIdHeader, transaction);
    response->TransactionID = transaction;
    log_->Error(model::LogTransaction(), kTitle, "Response failure: Status %d", status);
    response->SetError(status, err);
    if (Error sendErr = server_->SendResponse(*response)) {
      log_->Error(model::LogTransaction(), kTitle, "Response failure: Reason %+v", sendErr);
    }
  }

  std::unique_ptr<common::plugin::protocol::Server> server_;
  std::shared_ptr<const model::SysStatePluginConfig> cfg_;
  std::shared_ptr<common::runtime::logger::Log> log_;
  HandlerFactory handlers_;
};

}  // namespace

std::shared_ptr<SysStateListener> newListener(std::shared_ptr<const model::SysStatePluginConfig> cfg,
                                              std::unique_ptr<common::plugin::protocol::Server> server,
                                              std::shared_ptr<common::runtime::logger::Log> log,
                                              HandlerFactory handlers) {
  return std::make_shared<sysStateListener>(std::move(cfg), std::move(server), std::move(log),
                                            std::move(handlers));
}

}  // namespace msgl
