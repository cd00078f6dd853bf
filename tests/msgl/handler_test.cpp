/*
 * Tests the route handlers built by newHandler: system state collection, uptime and configuration
 * update. Fixture puts the handler over fake provider, uptime and configuration store, with URL
 * suffixes for the two report routes. FileFixture builds a handler over the real store on a file
 * in a temp folder. The tests check status, headers and byte-exact JSON bodies, and the order of
 * store calls during an update. They also check how malformed or trailing input is rejected and
 * how errors are passed through unchanged.
 */
#include "msgl/handler.h"

#include <gtest/gtest.h>

#include "common/exception/exception.h"
#include "fakes.h"
#include "testkit/capture_log.h"
#include "testkit/config_files.h"
#include "testkit/fake_cfg_service.h"
#include "testkit/temp_dir.h"

namespace msgl {
namespace {

using common::exception::Error;
using common::exception::Plain;
using common::plugin::protocol::Headers;
using common::plugin::protocol::Response;
using testkit::FakeCfgService;

// The URLSuffix keys are the route names, and the broker-path header comes from the entry for the
// route being served, not from the record's content.
struct Fixture {
  std::shared_ptr<model::SysStatePluginConfig> cfg = std::make_shared<model::SysStatePluginConfig>();
  std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
  std::shared_ptr<FakeUptime> uptime = std::make_shared<FakeUptime>();
  std::shared_ptr<FakeCfgService> cfgSvc = std::make_shared<FakeCfgService>();
  testkit::CapturedLog log = testkit::CaptureLog();
  std::shared_ptr<model::Handler> handler;

  Fixture() {
    cfg->URLSuffix = {{"systemstateCollection", "/device/systemstate"},
                      {"systemstateUptime", "/device/systemstate/uptime"}};
    // The handler gets the shared cfg, so later edits to it in a test (for example clearing
    // URLSuffix) affect the next request.
    handler = newHandler({cfg, log.log, provider, uptime, cfgSvc});
  }
};

// Builds a request whose X-Request-Id header is the given transaction; the body defaults to empty.
std::unique_ptr<common::plugin::protocol::Request> RequestWith(std::string transaction,
                                                               std::string body = "") {
  auto request = common::plugin::protocol::NewRequest();
  request->Headers.SetKeyValue("X-Request-Id", std::move(transaction));
  request->Body = common::io::StringReader(std::move(body));
  return request;
}

std::string BodyOf(common::plugin::protocol::Response& response) {
  if (!response.Body) return "<none>";
  return common::io::ReadAll(*response.Body).first;
}

std::shared_ptr<systemState::SystemStateCollection> UptimeReport() {
  auto r = std::make_shared<systemState::SystemStateCollection>();
  // The rest of the fields, rendered by the handler, give exactly kUptimeJSON.
  r->CreateTimeUTC = common::format::Time::FromUnix(1710000000);
  r->CreatedBy = "/agent/plugin/systemstate";
  r->Name = "systemstate";
  r->Type = "systemstateUptime";
  r->Uptime = std::make_shared<systemState::Uptime>(systemState::Uptime{350});
  return r;
}

// Expected uptime body: three-space indent, fields in this order and a trailing newline.
constexpr char kUptimeJSON[] =
    "{\n"
    "   \"createTimeUTC\": \"2024-03-09T16:00:00Z\",\n"
    "   \"createdBy\": \"/agent/plugin/systemstate\",\n"
    "   \"name\": \"systemstate\",\n"
    "   \"type\": \"systemstateUptime\",\n"
    "   \"uptime\": {\n"
    "      \"systemUptime\": 350\n"
    "   }\n"
    "}\n";

// Headers expected from the collection route for id "r-1".
const Headers kCollectionHeaders = {{"Content-Type", {"text/json"}},
                                    {"Orvanta-Plugin-Broker-Path", {"/device/systemstate"}},
                                    {"Orvanta-Plugin-Persist-Data", {"true"}},
                                    {"X-Request-Id", {"r-1"}}};

TEST(HandleSysstate, AnswersTheRecordAsIndentedJSON) {
  Fixture f;
  f.provider->record = std::make_shared<systemState::SystemStateCollection>();
  f.provider->record->Type = "systemstateCollection";
  // Characters like &, < and > must come through unescaped in the JSON body.
  f.provider->record->Name = "a&b<c>";
  systemState::LoggedOnUser alice;
  alice.Username = "alice";
  alice.IsAdmin = true;
  f.provider->record->LoggedOnUsers.push_back(alice);
  auto request = RequestWith("r-1");
  auto [response, err] = f.handler->HandleSysstate(*request);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(response->Status, 200);
  EXPECT_EQ(response->Headers, kCollectionHeaders);
  EXPECT_EQ(response->TransactionID, "r-1");
  // Only fields that were set appear in the output; everything else is left out.
  EXPECT_EQ(BodyOf(*response),
            "{\n"
            "   \"name\": \"a&b<c>\",\n"
            "   \"type\": \"systemstateCollection\",\n"
            "   \"loggedOnUsers\": [\n"
            "      {\n"
            "         \"username\": \"alice\",\n"
            "         \"isAdmin\": true\n"
            "      }\n"
            "   ]\n"
            "}\n");
  EXPECT_EQ(f.provider->transactions, std::vector<std::string>{"r-1"});
}

// A null record from the provider means nothing to report: 204 with no body, but the same headers.
TEST(HandleSysstate, AnswersWithoutBodyWhenNothingIsToBeReported) {
  Fixture f;
  auto request = RequestWith("r-1");
  auto [response, err] = f.handler->HandleSysstate(*request);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(response->Status, 204);
  EXPECT_EQ(response->Body, nullptr);
  EXPECT_EQ(response->Headers, kCollectionHeaders);
}

TEST(HandleSysstate, LeavesTheBrokerPathOutWithoutASuffix) {
  Fixture f;
  f.cfg->URLSuffix.clear();
  // With no X-Request-Id header the response still carries the header, with an empty value.
  auto request = common::plugin::protocol::NewRequest();  // no transaction identifier either
  auto [response, err] = f.handler->HandleSysstate(*request);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(response->Headers, (Headers{{"Content-Type", {"text/json"}},
                                        {"Orvanta-Plugin-Persist-Data", {"true"}},
                                        {"X-Request-Id", {""}}}));
}

// On a provider error the response is null and the error is the same object, even though a record
// was also returned.
TEST(HandleSysstate, ReturnsThePipelinesErrorUnchanged) {
  Fixture f;
  f.provider->err = Plain("failed to collect uptime, error : boom");
  f.provider->record = std::make_shared<systemState::SystemStateCollection>();
  auto request = RequestWith("r-1");
  auto [response, err] = f.handler->HandleSysstate(*request);
  EXPECT_EQ(response, nullptr);
  EXPECT_EQ(err, f.provider->err);
}

TEST(HandleSystemUptime, AnswersTheReportOnlyWhenItHoldsAnUptime) {
  Fixture f;
  f.uptime->record = UptimeReport();
  auto request = RequestWith("up-7");
  auto [response, err] = f.handler->HandleSystemUptime(*request);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(response->Status, 200);
  EXPECT_EQ(BodyOf(*response), kUptimeJSON);
  const Headers want = {{"Content-Type", {"text/json"}},
                        {"Orvanta-Plugin-Broker-Path", {"/device/systemstate/uptime"}},
                        {"Orvanta-Plugin-Persist-Data", {"true"}},
                        {"X-Request-Id", {"up-7"}}};
  EXPECT_EQ(response->Headers, want);

  // The report is still there but has no uptime, which still counts as nothing to report.
  f.uptime->record->Uptime = nullptr;
  std::tie(response, err) = f.handler->HandleSystemUptime(*request);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(response->Status, 204);
  EXPECT_EQ(response->Body, nullptr);
  EXPECT_EQ(response->Headers, want);

  f.uptime->record = nullptr;
  std::tie(response, err) = f.handler->HandleSystemUptime(*request);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(response->Status, 204);

  // The error wins even with a null record.
  f.uptime->err = Plain("failed to collect uptime, error : <nil>");
  std::tie(response, err) = f.handler->HandleSystemUptime(*request);
  EXPECT_EQ(response, nullptr);
  EXPECT_EQ(err, f.uptime->err);
}

// Stored map used as the merge base; 10.0 checks that a float survives the read and write.
const nlohmann::json kStored = nlohmann::json::parse(R"({
  "pluginPath": {"sysstateCollection": "/systemstate", "configuration": "/systemstate/configuration"},
  "urlSuffix": {"systemstateCollection": "/device/systemstate"},
  "extra": [1, 2, 3],
  "MaxLogFileSizeInMB": 10.0
})");

// The update is merged key by key: urlSuffix gains systemstateUptime and keeps its old entry, the
// array extra is replaced whole, logLevel is added, and the store is locked before reading and
// writing.
TEST(HandleConfig, MergesTheUpdateIntoTheFileUnderTheLock) {
  Fixture f;
  f.cfgSvc->map = kStored;
  auto request =
      RequestWith("c-1", R"({"urlSuffix": {"systemstateUptime": "/u2"}, "extra": [9], "logLevel": "DEBUG"})");
  auto [response, err] = f.handler->HandleConfig(*request);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(f.cfgSvc->calls, (std::vector<std::string>{"lock configuration", "read", "write"}));
  EXPECT_EQ(f.cfgSvc->map, nlohmann::json::parse(R"({
    "pluginPath": {"sysstateCollection": "/systemstate", "configuration": "/systemstate/configuration"},
    "urlSuffix": {"systemstateCollection": "/device/systemstate", "systemstateUptime": "/u2"},
    "extra": [9],
    "MaxLogFileSizeInMB": 10.0,
    "logLevel": "DEBUG"
  })"));
  EXPECT_EQ(response->Status, 200);
  EXPECT_EQ(BodyOf(*response), R"({"result":"success"})");
  // Configuration responses carry no broker-path or persist header.
  EXPECT_EQ(response->Headers, (Headers{{"Content-Type", {"text/json"}}, {"X-Request-Id", {"c-1"}}}));
  EXPECT_NE(f.log.sink->text.find("Received config - operation completed"), std::string::npos)
      << f.log.sink->text;
  EXPECT_NE(f.log.sink->text.find("systemstate-plugin"), std::string::npos) << f.log.sink->text;
}

// A JSON null (even with surrounding whitespace) or an empty object changes nothing, yet the
// handler still locks, reads and writes.
TEST(HandleConfig, NullIsAnEmptyUpdateThatWritesTheStoredValuesBack) {
  Fixture f;
  f.cfgSvc->map = kStored;
  for (const char* body : {"null", " null \r\n", "{}"}) {
    f.cfgSvc->calls.clear();
    auto request = RequestWith("c-2", body);
    auto [response, err] = f.handler->HandleConfig(*request);
    ASSERT_EQ(err, nullptr) << body;
    EXPECT_EQ(f.cfgSvc->calls, (std::vector<std::string>{"lock configuration", "read", "write"})) << body;
    EXPECT_EQ(f.cfgSvc->map, kStored) << body;
  }
}

// An empty or blank body gives JSONInvalidStream, and any other non-object or truncated body gives
// JSONFailedToDeserialize. In both cases no store call is made, not even the lock.
TEST(HandleConfig, ABodyThatIsNoObjectFailsAndWritesNothing) {
  const struct {
    const char* body;
    const char* code;
  } cases[] = {
      {"", "JSONInvalidStream"},
      {"  \n", "JSONInvalidStream"},
      {"[1, 2]", "JSONFailedToDeserialize"},
      {"\"text\"", "JSONFailedToDeserialize"},
      {"42", "JSONFailedToDeserialize"},
      {"{\"a\": ", "JSONFailedToDeserialize"},
  };
  for (const auto& c : cases) {
    Fixture f;
    auto request = RequestWith("c-3", c.body);
    auto [response, err] = f.handler->HandleConfig(*request);
    EXPECT_EQ(response, nullptr) << c.body;
    ASSERT_NE(err, nullptr) << c.body;
    EXPECT_EQ(err->Error(), c.code) << c.body;
    EXPECT_EQ(f.cfgSvc->calls, std::vector<std::string>{}) << c.body;
  }
}

TEST(HandleConfig, ReturnsTheFailuresOfTheStoreUnchanged) {
  Fixture f;
  // A failed read stops the update before the write.
  f.cfgSvc->readErr = common::exception::New("JSONFileNotFound", nullptr);
  auto request = RequestWith("c-4", "{\"a\": 1}");
  auto [response, err] = f.handler->HandleConfig(*request);
  EXPECT_EQ(err, f.cfgSvc->readErr);
  EXPECT_EQ(f.cfgSvc->calls, (std::vector<std::string>{"lock configuration", "read"}));

  Fixture g;
  g.cfgSvc->writeErr = common::exception::New("ErrJSONFileCreateError", nullptr);
  request = RequestWith("c-4", "{\"a\": 1}");
  std::tie(response, err) = g.handler->HandleConfig(*request);
  EXPECT_EQ(err, g.cfgSvc->writeErr);
  // After a failed write the completion line is not logged; the log stays empty.
  EXPECT_EQ(g.log.sink->text, "");

  Fixture h;
  h.cfgSvc->lockErr = Plain("open /ro/systemstate_agent_plugin_cfg.json.lock: permission denied");
  request = RequestWith("c-4", "{\"a\": 1}");
  std::tie(response, err) = h.handler->HandleConfig(*request);
  EXPECT_EQ(err, h.cfgSvc->lockErr);
  EXPECT_EQ(h.cfgSvc->calls, (std::vector<std::string>{"lock configuration", "read"}));
}

// The update over the real store, with the configuration file in a folder of its own.
struct FileFixture {
  testkit::TempDir dir;
  // The handler is built inside Update, so a test may point path elsewhere before calling it.
  std::string path = dir.Path("systemstate_agent_plugin_cfg.json");

  std::pair<std::unique_ptr<Response>, Error> Update(const std::string& body) {
    auto handler = newHandler({std::make_shared<model::SysStatePluginConfig>(), testkit::CaptureLog().log,
                               std::make_shared<FakeProvider>(), std::make_shared<FakeUptime>(),
                               config::GetSysStateConfigService(testkit::DalFor(path))});
    return handler->HandleConfig(*RequestWith("c-6", body));
  }
};

// Anything but whitespace after the update fails with JSONFailedToDeserialize and leaves the file
// byte for byte as it was. Trailing whitespace alone is accepted, and the file is then rewritten
// sorted by key with three-space indent.
TEST(HandleConfig, BytesAfterTheUpdateFailAndLeaveTheFileAsItWas) {
  const std::string stored = "{\"l\":0,  \"keep\": true}\n";
  for (const char* body : {R"({"l":1} trailing)", R"({"l":2}{"l":3})", R"({"l":1}})", "null x"}) {
    FileFixture f;
    f.dir.Write("systemstate_agent_plugin_cfg.json", stored);
    auto [response, err] = f.Update(body);
    ASSERT_NE(err, nullptr) << body;
    EXPECT_EQ(err->Error(), "JSONFailedToDeserialize") << body;
    EXPECT_EQ(f.dir.Read("systemstate_agent_plugin_cfg.json"), stored) << body;
  }
  FileFixture f;
  f.dir.Write("systemstate_agent_plugin_cfg.json", stored);
  auto [response, err] = f.Update("{\"l\":1} \r\n\t");
  ASSERT_EQ(err, nullptr) << common::exception::MessageOf(err);
  EXPECT_EQ(f.dir.Read("systemstate_agent_plugin_cfg.json"), "{\n   \"keep\": true,\n   \"l\": 1\n}\n");
}

// With the folder missing, the error reported is the reader's JSONFileNotFound.
TEST(HandleConfig, AMissingFolderIsReportedAsTheReadersError) {
  FileFixture f;
  f.path = f.dir.Path("missing/systemstate_agent_plugin_cfg.json");
  auto [response, err] = f.Update("{\"l\":1}");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "JSONFileNotFound");
}

// Both -0 and -0.0 are written back as -0, while 0 stays 0.
TEST(HandleConfig, NegativeZeroIsWrittenBackAsSent) {
  FileFixture f;
  f.dir.Write("systemstate_agent_plugin_cfg.json", "{}");
  auto [response, err] = f.Update(R"({"l":-0,"f":-0.0,"z":0})");
  ASSERT_EQ(err, nullptr) << common::exception::MessageOf(err);
  EXPECT_EQ(f.dir.Read("systemstate_agent_plugin_cfg.json"),
            "{\n   \"f\": -0,\n   \"l\": -0,\n   \"z\": 0\n}\n");
}

// A body read error is returned as is, before any store call.
TEST(HandleConfig, ReturnsTheBodyReadError) {
  class failingBody final : public common::io::ReadCloser {
   public:
    std::pair<std::size_t, Error> Read(char*, std::size_t) override { return {0, Plain("unexpected EOF")}; }
    Error Close() override { return nullptr; }
  };
  Fixture f;
  auto request = RequestWith("c-5");
  request->Body = std::make_unique<failingBody>();
  auto [response, err] = f.handler->HandleConfig(*request);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "unexpected EOF");
  EXPECT_EQ(f.cfgSvc->calls, std::vector<std::string>{});
}

}  // namespace
}  // namespace msgl
