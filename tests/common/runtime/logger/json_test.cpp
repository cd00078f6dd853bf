// Structured records: exact lines, resources, data items, events and the encoder's outputs.
#include <gtest/gtest.h>

#include <cmath>

#include "common/runtime/logger/log.h"
#include "common/runtime/logger/record.h"
#include "logger_test_util.h"

namespace common::runtime::logger {
namespace {

// A fixed clock makes the Date field exact, and a fixed service name makes the Service object
// predictable.
std::shared_ptr<loggerImpl> JSONLogger(Destination destination = STDOUT, LogLevel level = INFO,
                                       format::TimePoint now = kTime) {
  Config config;
  config.LogFormat = "JSON";
  config.Destination = destination;
  config.LogLevel = level;
  config.ServiceName = "SYSTEMSTATE-PLUGIN";
  // name() resolves and stores the service name before the config is moved into the logger.
  config.name();
  return std::make_shared<loggerImpl>(std::move(config), FixedClock(now));
}

// What `write` puts on standard output.
template <class F>
std::string Stdout(F write) {
  ::testing::internal::CaptureStdout();
  write();
  return ::testing::internal::GetCapturedStdout();
}

// Every JSON record opens with the caller, given as the last directory and the file name.
std::string Caller(int line) { return "{\"Caller\":\"logger/json_test.cpp:" + std::to_string(line) + "\","; }
std::string HostAndService() {
  return "\"Host\":{\"HostName\":\"" + Host() + "\"},\"Service\":{\"Name\":\"SYSTEMSTATE-PLUGIN\"},";
}
// The JSON date keeps all nine fractional digits of kTime.
constexpr std::string_view kDate = "\"Date\":\"2024-03-09T14:05:07.004211123Z\"";

TEST(JSONRecordTest, InfoLineIsExact) {
  auto log = JSONLogger();
  int line = 0;
  const std::string out = Stdout([&] {
    line = __LINE__ + 1;
    log->Info("systemstate-plugin", "Received config - operation completed");
  });
  // The fields come in this order: Caller, Event (Date, Type, Message), Host, Service and
  // Resource. With no context, the transaction argument becomes Resource.CorrelationId.
  EXPECT_EQ(out, Caller(line) + "\"Event\":{" + std::string(kDate) +
                     ",\"Type\":\"INFO\",\"Message\":\"Received config - operation completed\"}," +
                     HostAndService() + "\"Resource\":{\"CorrelationId\":\"systemstate-plugin\"}}\n");
}

// Past 2038, when a 32-bit time_t has run out.
TEST(JSONRecordTest, DatePast2038) {
  // Trailing zeros of the fraction are dropped: half a second prints as ".5", and a whole second
  // has no fraction at all.
  const struct {
    format::TimePoint now;
    std::string_view want;
  } cases[] = {
      {At(2038, 1, 19, 3, 14, 8), "\"Date\":\"2038-01-19T03:14:08Z\""},
      {At(2100, 2, 28, 23, 59, 59, 500'000'000), "\"Date\":\"2100-02-28T23:59:59.5Z\""},
  };
  for (const auto& c : cases) {
    auto log = JSONLogger(STDOUT, INFO, c.now);
    const std::string out = Stdout([&] { log->Info("tx", "up"); });
    EXPECT_NE(out.find(c.want), std::string::npos) << out;
  }
}

// Sets a data item and a request context on the logger copy.
class Attach : public Option {
 public:
  // Applied through With, this replaces the copy's data item and context wholesale, including with
  // nullopt.
  Attach(std::optional<eventData> data, std::optional<contextutil::Context> ctx)
      : data_(std::move(data)), ctx_(std::move(ctx)) {}
  void apply(std::optional<eventData>& data, std::optional<contextutil::Context>& ctx) const override {
    data = data_;
    ctx = ctx_;
  }

 private:
  std::optional<eventData> data_;
  std::optional<contextutil::Context> ctx_;
};

// The logger reads request identifiers from contextData stored under correlationIDKey.
contextutil::Context WithData(contextutil::contextData data) {
  return contextutil::Context().WithValue(contextutil::correlationIDKey, std::move(data));
}

TEST(JSONRecordTest, ResourceComesFromTheRequestContext) {
  // The encoder sets the order of the Resource keys, not the field order of this initializer.
  contextutil::contextData all{"partner", "user",   "company", "site", "endpoint",
                               "agent",   "client", "t-1",     "req"};
  contextutil::contextData noTransaction;
  noTransaction.ClientID = "client";
  auto log = JSONLogger();
  const std::shared_ptr<Log> withContext =
      log->With({std::make_shared<Attach>(std::nullopt, WithData(noTransaction))});
  // A call context without data gives an empty Resource even though the message is written. A
  // logger context without a transaction takes the transaction argument as its CorrelationId.
  const struct {
    const char* name;
    std::function<void()> write;
    std::string_view resource;
  } cases[] = {
      {"no context", [&] { log->Info("tx", "m"); }, R"({"CorrelationId":"tx"})"},
      {"call context without data", [&] { log->InfoC(contextutil::Context(), "m"); }, "{}"},
      {"call context with every identifier", [&] { log->ErrorC(WithData(all), "Title", "m"); },
       R"({"ClientId":"client","PartnerId":"partner","CorrelationId":"t-1","UserId":"user","CompanyId":"company","SiteId":"site","AgentId":"agent","EndpointId":"endpoint","RequestId":"req"})"},
      {"logger context without transaction", [&] { withContext->Warn("tx", "m"); },
       R"({"ClientId":"client","CorrelationId":"tx"})"},
  };
  for (const auto& c : cases) {
    const std::string out = Stdout(c.write);
    EXPECT_TRUE(out.ends_with(",\"Resource\":" + std::string(c.resource) + "}\n")) << c.name << ": " << out;
  }
}

// The data item keyed "Message" is appended after the real Message, so the key appears twice. In
// this form quotes are escaped but "<" and ">" are not, and "%d" takes the 5.
TEST(JSONRecordTest, DataItemIsSplicedIntoTheEvent) {
  auto log = JSONLogger(STDOUT, TRACE);
  const auto copy = log->With({std::make_shared<Attach>(eventData{"Message", "shadow"}, std::nullopt)});
  const std::string out = Stdout([&] { copy->Trace("tx", "a \"quoted\" <text> %d", 5); });
  EXPECT_NE(out.find(R"("Type":"TRACE","Message":"a \"quoted\" <text> 5","Message":"shadow"})"),
            std::string::npos)
      << out;
  // With returns a copy, and the original logger keeps no data item.
  EXPECT_EQ(Stdout([&] { log->Trace("tx", "plain"); }).find("shadow"),
            std::string::npos);  // the original has none
}

TEST(JSONRecordTest, EveryLevelMapsToTheEncoder) {
  auto log = JSONLogger(STDOUT, TRACE);
  const std::string out = Stdout([&] {
    log->Trace("", "t");
    log->Debug("", "d");
    log->Warn("", "w");
    // Error and Fatal join the title and the message with a space.
    log->Error("", "E", "e");
    log->Fatal("", "F", "f");
  });
  for (std::string_view want : {R"("Type":"TRACE","Message":"t")", R"("Type":"DEBUG","Message":"d")",
                                R"("Type":"WARN","Message":"w")", R"("Type":"ERROR","Message":"E e")",
                                R"("Type":"FATAL","Message":"F f")"}) {
    EXPECT_NE(out.find(want), std::string::npos) << want;
  }
}

TEST(JSONRecordTest, StandardStreamsAreSampledPerLevel) {
  auto log = JSONLogger();
  const std::string out = Stdout([&] {
    for (int i = 0; i < 250; ++i) log->Info("", "i");
    for (int i = 0; i < 3; ++i) log->Warn("", "w");
  });
  // Each level is sampled on its own. Of 250 Info calls, records 1 to 100 and 200 are written,
  // which is 101 lines. All 3 Warn calls are written.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 101 + 3);  // records 1 to 100 and 200
}

// MEMORY and DISCARD put nothing on stdout, neither records nor events.
TEST(JSONRecordTest, DestinationsWithoutOutputWriteNothing) {
  for (Destination d : {MEMORY, DISCARD}) {
    auto log = JSONLogger(d);
    EXPECT_EQ(Stdout([&] {
                log->Info("", "gone");
                log->LogEvent(contextutil::Context(), Event{});
              }),
              "");
  }
}

// With a FILE destination, all 150 records reach the file unsampled, and the writer given to
// SetWriter receives nothing.
TEST(JSONRecordTest, FileRecordsAreNotSampledAndIgnoreSetWriter) {
  testkit::TempDir dir;
  Config config;
  config.LogFormat = "JSON";
  config.Destination = FILE;
  config.FileName = dir.Path("json.log");
  config.name();
  loggerImpl log(config, FixedClock());
  auto text = std::make_shared<common::io::StringWriter>();
  log.SetWriter(text);
  for (int i = 0; i < 150; ++i) log.Info("", "i");
  const std::string written = ReadFile(dir.Path("json.log"));
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 150);
  EXPECT_EQ(text->text, "");
}

// LogLevel has spaces around it and comes out trimmed as "audit". The Error's fourth field is
// empty and is left out of the output.
Event SampleEvent() {
  Event e;
  e.Date = At(2001, 2, 3, 4, 5, 6);
  e.Source = "agent";
  e.LogLevel = " audit ";
  e.Message = "changed";
  e.ID = "ev-1";
  e.Description = "a <b> & c";
  e.Duration = 5;
  e.Error = logger::Error{"E1", "failed", "Fault", ""};
  e.Data = {{"n", 1}, {"list", nlohmann::json::array({1.5, "x"})}};
  e.Audit = nlohmann::json{{"who", "me"}};
  return e;
}

// The level is OFF, yet the event is still written. The event's own 2001 date is replaced by the
// clock's time. Data items are spliced into Event in key order ("list" before "n"), and "<", ">"
// and "&" stay unescaped.
TEST(LogEventTest, JSONReplacesDateAndSplicesData) {
  auto log = JSONLogger(STDOUT, OFF);
  const int line = __LINE__ + 1;
  const std::string out = Stdout([&] { log->LogEvent(contextutil::Context(), SampleEvent()); });
  EXPECT_EQ(
      out,
      Caller(line) + "\"Event\":{" + std::string(kDate) +
          R"(,"Source":"agent","Type":"audit","Message":"changed","Id":"ev-1","Description":"a <b> & c",)"
          R"("Duration":5,"Error":{"ID":"E1","Message":"failed","Type":"Fault"},"list":[1.5,"x"],"n":1,)"
          R"("Audit":{"who":"me"}},)" +
          HostAndService() + "\"Resource\":{}}\n");
}

// Only these levels drop events; OFF and INFO let them through.
TEST(LogEventTest, JSONEventsAreDroppedAboveInfo) {
  for (LogLevel level : {WARN, ERROR, FATAL}) {
    auto log = JSONLogger(STDOUT, level);
    EXPECT_EQ(Stdout([&] { log->LogEvent(contextutil::Context(), SampleEvent()); }), "") << level.name;
  }
}

TEST(LogEventTest, TextLineCarriesTheStandardForm) {
  Config config;
  config.LogLevel = OFF;
  auto c = TextLogger(config);
  Event e = SampleEvent();
  e.LogLevel = "audit";
  e.Data["a"] = "<&>";
  contextutil::contextData data;
  data.TransactionID = "t-9";
  data.RequestID = "r";
  const int line = __LINE__ + 1;
  c.log->LogEvent(WithData(data), e);
  EXPECT_EQ(c.out->text,
            "2024/03/09 14:05:07.004211 " + Host() +
                " SYSTEMSTATE-PLUGIN  logger/json_test.cpp:" + std::to_string(line) +
                R"(: audit {"Event":{"Date":"2001-02-03T04:05:06Z","Source":"agent","Type":"audit",)"
                R"("Message":"changed","Id":"ev-1","Description":"a \u003cb\u003e \u0026 c","Duration":5,)"
                R"("Error":{"Id":"E1","Message":"failed","Type":"Fault"},)"
                R"("Data":{"a":"\u003c\u0026\u003e","list":[1.5,"x"],"n":1},"Audit":{"who":"me"}},)"
                R"("Resource":{"CorrelationID":"t-9","RequestID":"r"}})"
                "\n");
}

TEST(LogEventTest, TextFallsBackToFieldNamesWithoutJSONForm) {
  auto c = TextLogger();
  Event e;
  e.Date = At(2001, 2, 3, 4, 5, 6);
  e.LogLevel = "audit";
  // NaN has no JSON form, so the text record falls back to a plain listing of field names and
  // values instead of JSON.
  e.Data = {{"ratio", std::nan("")}};
  c.log->LogEvent(contextutil::Context(), e);
  const std::string& text = c.out->text;
  EXPECT_NE(
      text.find(": audit {Event:{Date:2001-02-03 04:05:06 +0000 UTC Source: LogLevel:audit Message: ID: "
                "Description: Duration:0 Error:<nil> Data:map[ratio:NaN] Audit:<nil>} Resource:{ClientID: "
                "PartnerID: CorrelationID: RequestID: UserID: CompanyID: SiteID: AgentID: EndpointID:}}\n"),
      std::string::npos)
      << text;
  // The encoder names the value it cannot write instead of dropping the record.
  auto log = JSONLogger();
  EXPECT_NE(Stdout([&] {
              log->LogEvent(contextutil::Context(), e);
            }).find(R"("ratioError":"value has no JSON form")"),
            std::string::npos);
}

// An event with only a date still carries an empty Resource. Its empty level column leaves two
// spaces after the caller's colon.
TEST(LogEventTest, EmptyEventStillHasResource) {
  auto c = TextLogger();
  Event e;
  e.Date = At(2001, 2, 3, 4, 5, 6);
  c.log->LogEvent(contextutil::Context(), e);
  EXPECT_TRUE(c.out->text.ends_with(R"(:  {"Event":{"Date":"2001-02-03T04:05:06Z"},"Resource":{}})"
                                    "\n"))
      << c.out->text;
}

}  // namespace
}  // namespace common::runtime::logger
