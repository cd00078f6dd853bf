/*
 * Tests the listener built by newListener. It reads one request from an HTTP server over a string
 * input and matches its path against the three PluginPath templates. It then runs the matching
 * handler, writes the response to the output writer, and returns a context holding the request's
 * transaction id, along with any error. Cycle wires the listener to scripted FakeHandlers through
 * a factory and keeps each created handler so its calls can be read back. The tests cover route
 * choice, byte-exact responses, 404 and 500 answers, and what happens when writing the answer
 * fails.
 */
#include "msgl/listener.h"

#include <gtest/gtest.h>

#include "common/exception/exception.h"
#include "common/plugin/protocol/http/server.h"
#include "fakes.h"
#include "msgl/handler.h"
#include "msgl/response.h"
#include "testkit/capture_log.h"
#include "testkit/fake_cfg_service.h"

namespace msgl {
namespace {

using common::exception::Error;
using common::exception::Plain;

// Every write fails, so the tests can check that write failures are only logged.
class failingWriter final : public common::io::Writer {
 public:
  Error Write(std::string_view) override { return Plain("write: broken pipe"); }
};

// One request cycle over `input`, with the example routes unless `paths` says otherwise.
struct Cycle {
  std::shared_ptr<model::SysStatePluginConfig> cfg = std::make_shared<model::SysStatePluginConfig>();
  std::vector<std::shared_ptr<FakeHandler>> handlers;
  // Default script: a 200 answer with broker path "/broker" that echoes the request's
  // X-Request-Id.
  FakeHandler::Script script = [](common::plugin::protocol::Request& r) {
    return std::make_pair(
        createResponseBody(std::string("{}\n"), "/broker", "true", r.Headers.GetKeyValue("X-Request-Id")),
        Error());
  };
  testkit::CapturedLog log = testkit::CaptureLog();
  std::shared_ptr<common::io::Writer> out = std::make_shared<common::io::StringWriter>();

  // Templates in order: collection, uptime, configuration; the Calls lists follow the same order.
  Cycle() { cfg->PluginPath = {"/systemstate", "/systemstate/uptime", "/systemstate/configuration"}; }

  // Builds a new server and listener per call; the factory keeps every handler it makes so Calls
  // reports one entry per created handler.
  std::pair<systemState::SystemstateContext, Error> Run(std::string input) {
    auto server = common::plugin::protocol::http::GetServer(common::io::StringReader(std::move(input)), out);
    auto listener = newListener(cfg, std::move(server), log.log, [this](auto) {
      auto h = std::make_shared<FakeHandler>();
      h->script = script;
      handlers.push_back(h);
      return h;
    });
    return listener->Process();
  }
  // Assumes out is still the StringWriter; tests that swap in failingWriter never call Output.
  std::string Output() const { return static_cast<common::io::StringWriter&>(*out).text; }
  std::vector<std::vector<std::string>> Calls() const {
    std::vector<std::vector<std::string>> calls;
    for (const auto& h : handlers) calls.push_back(h->calls);
    return calls;
  }
};

using Calls = std::vector<std::vector<std::string>>;

// The cases show that the query string is ignored when matching and that header names are
// case-insensitive. An HTTP/1.0 request is still answered as HTTP/1.1, and with a repeated
// X-Request-Id the first value is used.
TEST(Listener, AnswersWithTheMatchedHandlersResponse) {
  const struct {
    const char* request;
    Calls calls;
  } cases[] = {
      {"GET /systemstate HTTP/1.1\r\nX-Request-Id: r-1\r\n\r\n", {{"sysstate"}, {}, {}}},
      {"GET /systemstate/uptime?x=1 HTTP/1.1\r\nX-Request-Id: r-1\r\n\r\n", {{}, {"uptime"}, {}}},
      {"POST /systemstate/configuration HTTP/1.0\r\nx-request-id: r-1\r\nContent-Length: 2\r\n\r\n{}",
       {{}, {}, {"config"}}},
      {"GET /systemstate HTTP/1.1\r\nX-Request-Id: r-1\r\nX-Request-Id: r-2\r\n\r\n", {{"sysstate"}, {}, {}}},
  };
  for (const auto& c : cases) {
    Cycle cycle;
    auto [context, err] = cycle.Run(c.request);
    EXPECT_EQ(err, nullptr) << c.request;
    EXPECT_EQ(context.Transaction.TransactionID, "r-1") << c.request;
    EXPECT_EQ(cycle.Calls(), c.calls) << c.request;
    // Each answer carries Connection: close, and the header lines are written in name order.
    EXPECT_EQ(cycle.Output(),
              "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/json\r\n"
              "Orvanta-Plugin-Broker-Path: /broker\r\nOrvanta-Plugin-Persist-Data: true\r\nX-Request-Id: "
              "r-1\r\n\r\n{}\n")
        << c.request;
    EXPECT_EQ(cycle.log.sink->text, "") << c.request;
  }
}

// The system's handlers over scripted collaborators: each answer of the handlers, byte for byte.
TEST(Listener, SendsTheHandlersAnswersByteForByte) {
  auto record = std::make_shared<systemState::SystemStateCollection>();
  record->Type = "systemstateCollection";
  auto report = std::make_shared<systemState::SystemStateCollection>();
  report->Type = "systemstateUptime";
  report->Uptime = std::make_shared<systemState::Uptime>(systemState::Uptime{12345});
  auto noUptime = std::make_shared<systemState::SystemStateCollection>();
  noUptime->Type = "systemstateUptime";

  const std::string head200 = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/json\r\n";
  const std::string head204 = "HTTP/1.1 204 No Content\r\nConnection: close\r\nContent-Type: text/json\r\n";
  const struct {
    const char* name;
    // collected is what the provider returns and uptime what the uptime service returns.
    std::shared_ptr<systemState::SystemStateCollection> collected, uptime;
    std::string request, response;
  } cases[] = {
      {"collection", record, nullptr, "GET /systemstate HTTP/1.1\r\nX-Request-Id: r-1\r\n\r\n",
       head200 + "Orvanta-Plugin-Broker-Path: /device/systemstate\r\nOrvanta-Plugin-Persist-Data: true\r\n"
                 "X-Request-Id: r-1\r\n\r\n{\n   \"type\": \"systemstateCollection\"\n}\n"},
      {"nothing changed", nullptr, nullptr, "GET /systemstate HTTP/1.1\r\nX-Request-Id: r-1\r\n\r\n",
       head204 + "Orvanta-Plugin-Broker-Path: /device/systemstate\r\nOrvanta-Plugin-Persist-Data: true\r\n"
                 "X-Request-Id: r-1\r\n\r\n"},
      {"uptime", nullptr, report, "GET /systemstate/uptime HTTP/1.1\r\nX-Request-Id: up-7\r\n\r\n",
       head200 + "Orvanta-Plugin-Persist-Data: true\r\nX-Request-Id: up-7\r\n\r\n"
                 "{\n   \"type\": \"systemstateUptime\",\n   \"uptime\": {\n      \"systemUptime\": 12345\n  "
                 " }\n}\n"},
      {"uptime without uptime", nullptr, noUptime, "GET /systemstate/uptime HTTP/1.1\r\n\r\n",
       head204 + "Orvanta-Plugin-Persist-Data: true\r\nX-Request-Id: \r\n\r\n"},
      {"configuration", nullptr, nullptr,
       "POST /systemstate/configuration HTTP/1.1\r\nX-Request-Id: c-1\r\nContent-Length: 8\r\n\r\n{\"a\": 1}",
       head200 + "X-Request-Id: c-1\r\n\r\n{\"result\":\"success\"}"},
  };
  for (const auto& c : cases) {
    Cycle cycle;
    cycle.cfg->URLSuffix = {{"systemstateCollection", "/device/systemstate"}};
    auto provider = std::make_shared<FakeProvider>();
    provider->record = c.collected;
    auto uptime = std::make_shared<FakeUptime>();
    uptime->record = c.uptime;
    auto server = common::plugin::protocol::http::GetServer(common::io::StringReader(c.request), cycle.out);
    // The factory builds a real handler from the cfg it is given, with the test's provider and
    // uptime.
    auto listener = newListener(cycle.cfg, std::move(server), cycle.log.log, [&](auto cfg) {
      return newHandler({cfg, cycle.log.log, provider, uptime, std::make_shared<testkit::FakeCfgService>()});
    });
    auto [context, err] = listener->Process();
    EXPECT_EQ(err, nullptr) << c.name;
    EXPECT_EQ(cycle.Output(), c.response) << c.name;
  }
}

// With "/same" twice the first route, sysstate, gets the request; an empty uptime template matches
// nothing, so its path falls through to ErrInvalidPluginPath.
TEST(Listener, TheRouteRegisteredFirstWinsAndAnEmptyTemplateMatchesNoPath) {
  Cycle cycle;
  cycle.cfg->PluginPath = {"/same", "", "/same"};
  cycle.Run("GET /same HTTP/1.1\r\n\r\n");
  EXPECT_EQ(cycle.Calls(), (Calls{{"sysstate"}, {}, {}}));

  Cycle uptime;
  uptime.cfg->PluginPath = {"/systemstate", "", "/systemstate/configuration"};
  auto [context, err] = uptime.Run("GET /systemstate/uptime HTTP/1.1\r\n\r\n");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "ErrInvalidPluginPath");
}

// An unmatched path gets a plain-text 404 whose error-code header and body are both
// ErrInvalidPluginPath. The error is not a coded exception (AsException gives null), the
// transaction id is still taken from the request, and no handler runs.
TEST(Listener, AnswersAPathWithoutARouteWith404) {
  Cycle cycle;
  auto [context, err] = cycle.Run("GET /nowhere HTTP/1.1\r\nX-Request-Id: n-1\r\n\r\n");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(common::exception::AsException(err), nullptr);
  EXPECT_EQ(err->Error(), "ErrInvalidPluginPath");
  EXPECT_EQ(context.Transaction.TransactionID, "n-1");
  EXPECT_EQ(
      cycle.Output(),
      "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Type: text/plain\r\n"
      "Orvanta-Plugin-Error-Code: ErrInvalidPluginPath\r\nX-Request-Id: n-1\r\n\r\nErrInvalidPluginPath");
  EXPECT_EQ(cycle.Calls(), (Calls{{}, {}, {}}));
  EXPECT_NE(cycle.log.sink->text.find("systemstate-plugin"), std::string::npos) << cycle.log.sink->text;
  EXPECT_NE(cycle.log.sink->text.find("Unable to fetch Data Response failure: Status 404"), std::string::npos)
      << cycle.log.sink->text;
}

// Input the server cannot parse gives a 500 with code ErrSysstateMsgListener wrapping the reader's
// error, and the transaction id stays empty. The body starts with the code and ends with the inner
// message plus a newline.
TEST(Listener, AnswersAnUnreadableRequestWith500AndTheReadersError) {
  const struct {
    const char* input;
    const char* inner;
  } cases[] = {
      {"", "EOF"},
      {"GET /systemstate HTTP/1.1\r\nX-Request", "unexpected EOF"},
      {"GARBAGE\r\n\r\n", "malformed HTTP request \"GARBAGE\""},
  };
  for (const auto& c : cases) {
    Cycle cycle;
    auto [context, err] = cycle.Run(c.input);
    const auto coded = common::exception::AsException(err);
    ASSERT_NE(coded, nullptr) << c.input;
    EXPECT_EQ(coded->GetErrorCode(), "ErrSysstateMsgListener");
    EXPECT_EQ(common::exception::MessageOf(coded->GetInnerError()), c.inner);
    EXPECT_EQ(context.Transaction.TransactionID, "");
    const std::string out = cycle.Output();
    const std::string head =
        "HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\nContent-Type: text/plain\r\n"
        "Orvanta-Plugin-Error-Code: ErrSysstateMsgListener\r\nX-Request-Id: \r\n\r\n";
    EXPECT_EQ(out.substr(0, head.size()), head) << c.input;
    // std::min stops substr from throwing if the output is shorter than the expected head.
    const std::string body = out.substr(std::min(head.size(), out.size()));
    EXPECT_TRUE(body.starts_with("ErrSysstateMsgListener\n")) << body;
    EXPECT_TRUE(body.ends_with(std::string("\n") + c.inner + "\n")) << body;
    EXPECT_EQ(cycle.Calls(), (Calls{{}, {}, {}}));
  }
}

// If a handler returns both a response and an error, the error wins and a 500 is written. The
// error-code header has the message's newline replaced by a space, while the body keeps it.
TEST(Listener, AnswersAHandlerErrorWith500AndNotTheResponseBesideIt) {
  Cycle cycle;
  const Error failure = Plain("failed to collect uptime,\nerror : boom");
  cycle.script = [&](common::plugin::protocol::Request&) {
    return std::make_pair(createResponseBody(std::string("unused"), "/broker", "true", "x"), failure);
  };
  auto [context, err] = cycle.Run("GET /systemstate HTTP/1.1\r\nX-Request-Id: f-1\r\n\r\n");
  EXPECT_EQ(err, failure);
  EXPECT_EQ(context.Transaction.TransactionID, "f-1");
  EXPECT_EQ(cycle.Output(),
            "HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\nContent-Type: text/plain\r\n"
            "Orvanta-Plugin-Error-Code: failed to collect uptime, error : boom\r\nX-Request-Id: f-1\r\n\r\n"
            "failed to collect uptime,\nerror : boom");
  EXPECT_NE(cycle.log.sink->text.find("Response failure: Status 500"), std::string::npos)
      << cycle.log.sink->text;
}

// A failed write does not change the returned error: nullptr for a matched route and
// ErrInvalidPluginPath for an unmatched one. In both cases the write failure appears only in the
// log.
TEST(Listener, WriteFailuresAreOnlyLogged) {
  Cycle ok;
  ok.out = std::make_shared<failingWriter>();
  auto [context, err] = ok.Run("GET /systemstate HTTP/1.1\r\nX-Request-Id: w-1\r\n\r\n");
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(context.Transaction.TransactionID, "w-1");
  EXPECT_NE(ok.log.sink->text.find("Unable to fetch Data Process method failed: Reason write: broken pipe"),
            std::string::npos)
      << ok.log.sink->text;

  Cycle notFound;
  notFound.out = std::make_shared<failingWriter>();
  std::tie(context, err) = notFound.Run("GET /nowhere HTTP/1.1\r\n\r\n");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "ErrInvalidPluginPath");
  EXPECT_NE(notFound.log.sink->text.find("Unable to fetch Data Response failure: Reason write: broken pipe"),
            std::string::npos)
      << notFound.log.sink->text;
}

}  // namespace
}  // namespace msgl
