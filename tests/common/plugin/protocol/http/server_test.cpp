/*
 * Tests the server from GetServer, which reads requests from an input stream and writes responses
 * to an output stream. ReceiveRequest parses one request and keeps the raw target in Path. It
 * matches the decoded path against the routes registered so far and fills in Route and PathParams.
 * An unmatched request is still returned, with a null Route and no PathParams. SetReqRespStream
 * swaps both streams between requests, and SendResponse writes to whichever output is current.
 */
#include "common/plugin/protocol/http/server.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_streams.h"

namespace common::plugin::protocol::http {
namespace {

using common::exception::MessageOf;
using common::exception::Plain;
using Params = std::map<std::string, std::string>;

std::shared_ptr<common::io::Reader> Input(std::string text) {
  return std::make_shared<PieceReader>(std::move(text), 4096);
}

// A route whose handler answers with `status`, so tests can tell routes apart by calling them.
Route Answering(std::string path, ResponseStatus status) {
  return Route{std::move(path), [status](Request&) {
                 auto response = NewResponse();
                 response->Status = status;
                 return std::make_pair(std::move(response), Error());
               }};
}

class ServerTest : public ::testing::Test {
 protected:
  // Registers three routes, as the listener does, and receives `input`.
  std::unique_ptr<Request> Receive(const std::string& input) {
    auto server = GetServer(Input(input), out_);
    server->RegisterRoutes({Answering("/sysstate", 1), Answering("/uptime/{unit}", 2), Answering("", 3)});
    auto [request, err] = server->ReceiveRequest();
    EXPECT_EQ(err, nullptr) << MessageOf(err);
    return std::move(request);
  }
  // Returns 0 when no route matched. Otherwise it returns the status set by the route's handler,
  // which tells the routes apart.
  static ResponseStatus Answer(Request& request) {
    if (request.Route == nullptr) return 0;
    return request.Route->Handle(request).first->Status;
  }
  std::shared_ptr<common::io::StringWriter> out_ = std::make_shared<common::io::StringWriter>();
};

TEST_F(ServerTest, MatchesTheDecodedPathWithoutQuery) {
  const struct {
    std::string target;
    ResponseStatus route;
    std::optional<Params> params;
  } cases[] = {
      {"/sysstate", 1, Params{}},
      {"/sysstate?since=1&x", 1, Params{}},
      {"/sys%73tate", 1, Params{}},
      {"http://agent/sysstate", 1, Params{}},
      {"/uptime/j%C3%B6rg", 2, Params{{"unit", "j\xc3\xb6rg"}}},
      {"/uptime/a%2Fb", 0, std::nullopt},
      {"http://agent", 3, Params{}},
      {"http://agent?x", 3, Params{}},
      {"/sysstate/", 0, std::nullopt},
      {"/SYSSTATE", 0, std::nullopt},
      {"/", 0, std::nullopt},
  };
  // "%2F" decodes to "/" before matching, so "/uptime/a%2Fb" has one segment too many and matches
  // nothing. The query never takes part in matching. "/" matches nothing because the empty
  // template needs an empty path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto request = Receive("GET " + c.target + " HTTP/1.1\r\n\r\n");
    ASSERT_NE(request, nullptr);
    // Path keeps the target exactly as received, with its escapes and query.
    EXPECT_EQ(request->Path, c.target);
    EXPECT_EQ(Answer(*request), c.route);
    EXPECT_EQ(request->PathParams, c.params);
  }
}

TEST_F(ServerTest, ReceivedHeadersAreFoundUnderTheirCanonicalName) {
  auto request = Receive("POST /sysstate HTTP/1.1\r\nx-request-id: tx-9\r\nContent-Length: 2\r\n\r\n{}");
  ASSERT_NE(request, nullptr);
  // Received header names are stored in canonical form, so a lower-case lookup finds nothing.
  // TransactionID stays empty even though an X-Request-Id header arrived. Params is empty for a
  // target with no query, and the body holds exactly Content-Length bytes.
  EXPECT_EQ(request->Headers.GetKeyValue("X-Request-Id"), "tx-9");
  EXPECT_EQ(request->Headers.GetKeyValue("x-request-id"), "");
  EXPECT_EQ(request->TransactionID, "");
  EXPECT_TRUE(request->Params.empty());
  EXPECT_EQ(common::io::ReadAll(*request->Body).first, "{}");
}

TEST_F(ServerTest, ReceiveFailures) {
  const struct {
    std::string input, want;
  } cases[] = {
      {"", "EOF"},
      {"GET /a%zz HTTP/1.1\r\n\r\n", R"(malformed HTTP request target "/a%zz": invalid URL escape "%zz")"},
  };
  // Empty input fails with "EOF", and a malformed escape fails the whole receive. Neither case
  // returns a request.
  for (const auto& c : cases) {
    auto server = GetServer(Input(c.input), out_);
    server->RegisterRoutes({Answering("/a", 1)});
    const auto [request, err] = server->ReceiveRequest();
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(MessageOf(err), c.want);
  }
}

TEST_F(ServerTest, RoutesAddUpInRegistrationOrder) {
  auto server = GetServer(Input("GET /a HTTP/1.1\r\n\r\n"), out_);
  // With no routes registered the request is still received, just without a route.
  auto [unrouted, err] = server->ReceiveRequest();
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(unrouted->Route, nullptr);
  EXPECT_FALSE(unrouted->PathParams.has_value());

  server->RegisterRoutes({Answering("/{x}", 1)});
  // A second RegisterRoutes adds to the first rather than replacing it, so "/{x}", registered
  // earlier, wins over the literal "/a".
  server->RegisterRoutes({Answering("/a", 2)});
  // New input is needed because the first request consumed the previous stream.
  server->SetReqRespStream(Input("GET /a HTTP/1.1\r\n\r\n"), out_);
  auto [routed, err2] = server->ReceiveRequest();
  ASSERT_EQ(err2, nullptr);
  EXPECT_EQ(Answer(*routed), 1);
  EXPECT_EQ(routed->PathParams, (Params{{"x", "a"}}));
}

TEST_F(ServerTest, SendsToTheCurrentOutput) {
  auto server = GetServer(Input(""), out_);
  const auto other = std::make_shared<common::io::StringWriter>();
  server->SetReqRespStream(Input(""), other);
  auto response = NewResponse();
  response->Status = 500;
  response->Body = common::io::StringReader("x");
  EXPECT_EQ(server->SendResponse(*response), nullptr);
  // The response goes to the output set last, not to the one given to GetServer.
  EXPECT_EQ(out_->text, "");
  EXPECT_EQ(other->text,
            "HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\nX-Request-Id: \r\n\r\nx");

  const auto failure = Plain("write: broken pipe");
  server->SetReqRespStream(Input(""), std::make_shared<FailingWriter>(failure));
  // A write failure comes back from SendResponse as the same Error object.
  EXPECT_EQ(server->SendResponse(*NewResponse()), failure);
}

}  // namespace
}  // namespace common::plugin::protocol::http
