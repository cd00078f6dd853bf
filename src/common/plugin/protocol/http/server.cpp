/*
 * Ties the HTTP reader, path decoder, router and response writer into a Server. ReceiveRequest
 * reads one request from the current input stream, decodes the path of its target, and attaches
 * the first matching route with its variables. SendResponse writes to the current output stream.
 * SetReqRespStream swaps both streams while the registered routes stay in place.
 */
#include "common/plugin/protocol/http/server.h"

#include <utility>

#include "common/plugin/protocol/http/request_reader.h"
#include "common/plugin/protocol/http/request_target.h"
#include "common/plugin/protocol/http/response_writer.h"
#include "common/plugin/protocol/http/router.h"

namespace common::plugin::protocol::http {
namespace {

class serverHTTP final : public Server {
 public:
  serverHTTP(std::shared_ptr<common::io::Reader> reader, std::shared_ptr<common::io::Writer> writer)
      : reqStream_(std::move(reader)), resStream_(std::move(writer)) {}

  std::pair<std::unique_ptr<Request>, Error> ReceiveRequest() override {
    auto [request, err] = ReadRequest(reqStream_);
    if (err != nullptr) return {nullptr, err};
    // A malformed escape in the target fails the whole receive, even though the request itself
    // parsed.
    auto [path, pathErr] = DecodedPath(request->Path);
    if (pathErr != nullptr) return {nullptr, pathErr};
    // A request whose path matches no route is still returned, with Route and PathParams left as
    // NewRequest made them.
    if (auto match = muxRouter_.Find(path)) {
      request->Route = std::move(match->route);
      request->PathParams = std::move(match->params);
    }
    return {std::move(request), nullptr};
  }

  void RegisterRoutes(std::vector<Route> routes) override {
    for (auto& route : routes) muxRouter_.Add(std::make_shared<const Route>(std::move(route)));
  }

  Error SendResponse(Response& response) override { return WriteResponse(*resStream_, response); }

  void SetReqRespStream(std::shared_ptr<common::io::Reader> reader,
                        std::shared_ptr<common::io::Writer> writer) override {
    reqStream_ = std::move(reader);
    resStream_ = std::move(writer);
  }

 private:
  std::shared_ptr<common::io::Reader> reqStream_;
  std::shared_ptr<common::io::Writer> resStream_;
  Router muxRouter_;
};

}  // namespace

std::unique_ptr<Server> GetServer(std::shared_ptr<common::io::Reader> reader,
                                  std::shared_ptr<common::io::Writer> writer) {
  return std::make_unique<serverHTTP>(std::move(reader), std::move(writer));
}

}  // namespace common::plugin::protocol::http
