/*
 * Tests the process-wide logger registry. Create registers a logger under its config name and
 * stores a copy of the config with defaults resolved. Update changes a registered logger in place,
 * or creates one when the name is unknown. GetViaName looks loggers up by name. The helpers read
 * the stored Config back from the logger itself, so the assertions check what the registry
 * resolved rather than what the caller passed in. Every test uses its own logger name because the
 * registry is shared by the whole test program.
 */
#include "common/runtime/logger/registry.h"

#include <gtest/gtest.h>

#include "common/runtime/logger/log.h"
#include "common/runtime/util/path.h"
#include "logger_test_util.h"

namespace common::runtime::logger {
namespace {

// Reaches the resolved Config by downcasting the shared Log to loggerImpl, which is the type these
// registry calls hand out.
const Config& ConfigOf(const std::shared_ptr<Log>& log) {
  return std::dynamic_pointer_cast<loggerImpl>(log)->config();
}

// Sets only the name and destination, so the tests can see which other fields the registry fills
// in.
Config Named(std::string name, Destination destination = STDERR) {
  Config config;
  config.Name = std::move(name);
  config.Destination = destination;
  return config;
}

TEST(RegistryTest, CreateTwiceReturnsTheFirstLoggerAndAnError) {
  Config first = Named("create-twice");
  first.LogLevel = WARN;
  const auto [log, err] = Create(first);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(first.LogFormat, "");  // the caller's record is not changed

  Config second = Named("create-twice");
  second.FileName = "/tmp/second.log";
  second.LogLevel = DEBUG;
  const auto [again, again_err] = Create(second);
  // A second Create under an existing name returns the already registered logger, not one built
  // from second. The error still names the second call's file.
  EXPECT_EQ(again, log);
  EXPECT_EQ(common::exception::MessageOf(again_err),
            "LoggerAlreadyInitialized for name :: create-twice and File :: /tmp/second.log");
  // The first logger keeps WARN, so none of the rejected config's settings are applied.
  EXPECT_EQ(log->LogLevel(), WARN);
  EXPECT_EQ(GetViaName("create-twice"), log);
}

TEST(RegistryTest, CreateResolvesDefaults) {
  const auto [log, err] = Create(Named("create-defaults"));
  ASSERT_EQ(err, nullptr);
  const Config& config = ConfigOf(log);
  EXPECT_EQ(config.LogFormat, "Text");
  EXPECT_EQ(config.Filler, "-");
  EXPECT_EQ(config.ServiceName, util::ProcessName());
  // With a STDERR destination a zero MaxSize stays zero; compare the FILE test below, where zero
  // resolves to 20.
  EXPECT_EQ(config.MaxSize, 0);  // file limits stay unresolved away from FILE
  EXPECT_EQ(config.FileName, "");
}

TEST(RegistryTest, UpdateChangesTheRegisteredLoggerInPlace) {
  const auto [log, err] = Create(Named("update-in-place"));
  ASSERT_EQ(err, nullptr);
  auto out = std::make_shared<common::io::StringWriter>();
  log->SetWriter(out);
  // This is logged at the initial level and must be filtered; the later check that "dropped" is
  // absent proves the initial level is above DEBUG.
  log->Debug("", "dropped");

  Config changed = Named("update-in-place");
  changed.LogLevel = DEBUG;
  changed.ServiceName = "OTHER";
  const auto [updated, update_err] = Update(changed);
  EXPECT_EQ(update_err, nullptr);
  EXPECT_EQ(updated, log);
  EXPECT_EQ(log->LogLevel(), DEBUG);
  EXPECT_EQ(ConfigOf(log).LogFormat, "");  // Update does not fill in the format
  EXPECT_EQ(ConfigOf(log).Filler, "");     // nor the filler
  log->SetWriter(out);                     // Update installed the destination's writer again
  log->Debug("", "kept");
  EXPECT_EQ(out->text.find("dropped"), std::string::npos);
  // The service name is a space-delimited header column, so finding " OTHER " shows the updated
  // ServiceName reached the formatting.
  EXPECT_NE(out->text.find(" OTHER "), std::string::npos) << out->text;
}

TEST(RegistryTest, UpdateOfAnUnknownNameCreatesIt) {
  const auto [log, err] = Update(Named("update-creates"));
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(GetViaName("update-creates"), log);
  EXPECT_EQ(ConfigOf(log).LogFormat, "Text");
}

TEST(RegistryTest, UnknownNameRaises) {
  try {
    GetViaName("no-such-logger");
    FAIL() << "no exception";
  } catch (const LoggerNotFound& e) {
    EXPECT_STREQ(e.what(), "logger with Name: no-such-logger does not exist");
  }
  // Looking the name up a second time shows that a failed GetViaName registers nothing under that
  // name.
  EXPECT_THROW(GetViaName("no-such-logger"), LoggerNotFound);  // and nothing was created
}

TEST(RegistryTest, DiscardLoggerExists) {
  // No test creates "Discard-Logger", so the registry provides it by itself.
  const auto log = GetViaName("Discard-Logger");
  EXPECT_EQ(ConfigOf(log).Destination, DISCARD);
  EXPECT_EQ(log->GetWriter()->Write("x"), nullptr);
}

TEST(RegistryTest, FileDestinationResolvesAndStoresItsLimits) {
  // The space in "My Service" is dropped when the name becomes part of the file name, giving
  // "-MyService.log".
  Config config = Named("My Service", FILE);
  // Zero MaxSize and negative MaxAge are replaced by 20 and 30, while the positive MaxBackups of 2
  // is kept as given.
  config.MaxSize = 0;
  config.MaxAge = -1;
  config.MaxBackups = 2;
  const auto [log, err] = Create(config);
  ASSERT_EQ(err, nullptr);
  const Config& resolved = ConfigOf(log);
  EXPECT_EQ(resolved.FileName,
            util::JoinPath(util::InvocationPath(), util::ProcessName() + "-MyService.log"));
  EXPECT_EQ(resolved.MaxSize, 20);
  EXPECT_EQ(resolved.MaxAge, 30);
  EXPECT_EQ(resolved.MaxBackups, 2);
}

// Nothing is written through this logger: its file would land beside the test program.
TEST(RegistryTest, GetCreatesTheDefaultFileLogger) {
  // With no name, Get resolves to a logger named after the process, reachable through both "" and
  // the process name.
  const auto log = Get();
  EXPECT_EQ(GetViaName(""), log);
  EXPECT_EQ(GetViaName(util::ProcessName()), log);
  const Config& config = ConfigOf(log);
  EXPECT_EQ(config.Name, util::ProcessName());
  EXPECT_EQ(config.Destination, FILE);
  EXPECT_EQ(config.FileName, util::JoinPath(util::InvocationPath(), util::ProcessName() + ".log"));
  EXPECT_EQ(config.MaxSize, 20);
  EXPECT_EQ(config.MaxBackups, 5);
  EXPECT_EQ(config.MaxAge, 30);
  EXPECT_EQ(config.LogFormat, "Text");
  EXPECT_EQ(log->LogLevel(), INFO);
}

}  // namespace
}  // namespace common::runtime::logger
