/*
 * Tests startup::execute, which is given the process arguments and a Collaborators bundle and
 * starts the plugin through them. The Start fixture fills that bundle with fakes that record what
 * execute hands over. The tests check the default file names and argument indices passed to
 * SetupOsArgs, and the logger configuration built from the loaded plugin config. They check that
 * start-up failures go to the diagnostics writer while execute still returns no error. They also
 * check that the global log transaction moves from the fixture's value to the listener's
 * transaction id once Process returns.
 */
#include "main/execute.h"

#include <gtest/gtest.h>

#include "common/exception/exception.h"
#include "model/log_transaction.h"
#include "testkit/capture_log.h"

namespace startup {
namespace {

using common::exception::Plain;
namespace logger = common::runtime::logger;

// Joins the SetupOsArgs inputs into one space-separated string, so a single comparison checks both
// default names and both indices; GetLogFilePath's value is what the first test expects as the
// logger FileName.
class fakeServiceInit final : public common::clar::ServiceInit {
 public:
  std::string GetConfigPath() const override { return "cfg.json"; }
  std::string GetExecutablePath() const override { return ""; }
  std::string GetLogFilePath() const override { return "/var/log/plugin.log"; }
  void SetupOsArgs(const std::string& defaultConfig, const std::string& defaultLog,
                   const std::vector<std::string>& args, int configIndex, int logIndex) override {
    setup =
        defaultConfig + " " + defaultLog + " " + std::to_string(configIndex) + " " + std::to_string(logIndex);
    this->args = args;
  }
  std::string setup;
  std::vector<std::string> args;
};

// Only GetSysStatePluginConfig is scripted, and it returns record even when err is set; the
// failure test relies on this to see the record still served.
class fakeConfig final : public config::CfgService {
 public:
  std::pair<model::ChecksumConfig, Error> GetCheckSumConfig() override { return {}; }
  std::pair<nlohmann::json, Error> GetSysStatePluginConfMap() override { return {}; }
  std::pair<model::SysStatePluginConfig, Error> GetSysStatePluginConfig() override { return {record, err}; }
  Error SetChecksumConfig(const model::ChecksumConfig&) override { return nullptr; }
  Error SetSysStatePluginMap(const nlohmann::json&) override { return nullptr; }
  std::pair<config::FileLock, Error> LockFile(config::LockTarget) override { return {}; }
  model::SysStatePluginConfig record;
  Error err;
};

class fakeListener final : public msgl::SysStateListener {
 public:
  // Reads the global log transaction at call time, so a test can see what execute set before
  // starting the listener, then answers with the scripted transaction id and error.
  std::pair<systemState::SystemstateContext, Error> Process() override {
    transactionDuringProcess = model::LogTransaction();
    systemState::SystemstateContext context;
    context.Transaction.TransactionID = transaction;
    return {context, err};
  }
  std::string transaction;
  Error err;
  std::string transactionDuringProcess;
};

// Each test builds its own Start; the fakes are shared with execute, so their fields can be
// scripted before Run and inspected after it.
struct Start {
  std::shared_ptr<fakeServiceInit> init = std::make_shared<fakeServiceInit>();
  std::shared_ptr<fakeConfig> cfg = std::make_shared<fakeConfig>();
  std::shared_ptr<fakeListener> listener = std::make_shared<fakeListener>();
  std::shared_ptr<common::io::StringWriter> diagnostics = std::make_shared<common::io::StringWriter>();
  testkit::CapturedLog log = testkit::CaptureLog();
  Error updateErr;
  std::optional<logger::Config> updated;
  std::shared_ptr<const model::SysStatePluginConfig> served;

  Start() {
    // The log transaction is process-wide and earlier tests change it, so the constructor resets
    // it to a known value.
    model::SetLogTransaction("systemstate-plugin");
    cfg->record.PluginPath.SysStateCollection = "/systemstate";
    // These two values come back as the logger's MaxSize 12 and MaxBackups 3.
    cfg->record.MaxLogFileSizeInMB = 12;
    cfg->record.OldLogFileToKeep = 3;
    cfg->record.LogLevel = logger::DEBUG;
  }

  Error Run(const std::vector<std::string>& args) {
    Collaborators with;
    with.serviceInit = init;
    with.cfgService = cfg;
    // Records the config execute derives and returns the captured log, so anything execute logs
    // afterwards lands in log.sink.
    with.updateLogger = [this](logger::Config c) {
      updated = c;
      return std::make_pair(log.log, updateErr);
    };
    // Keeps the pointer given to the listener factory so tests can compare it with cfg->record.
    with.newListener = [this](std::shared_ptr<const model::SysStatePluginConfig> c) {
      served = c;
      return listener;
    };
    with.diagnostics = diagnostics;
    return execute(args, with);
  }
};

TEST(Execute, StartsTheListenerWithTheLoadedConfigurationAndTheConfiguredLogger) {
  Start s;
  s.listener->transaction = "r-1";
  EXPECT_EQ(s.Run({"/opt/plugin", "/etc/cfg.json"}), nullptr);
  // The default names and indices are fixed: config path is argument 1, log path argument 2.
  EXPECT_EQ(s.init->setup, "systemstate_agent_plugin_cfg.json systemstate_agent_plugin.log 1 2");
  EXPECT_EQ(s.init->args, (std::vector<std::string>{"/opt/plugin", "/etc/cfg.json"}));
  ASSERT_NE(s.served, nullptr);
  EXPECT_EQ(*s.served, s.cfg->record);
  ASSERT_TRUE(s.updated.has_value());
  EXPECT_EQ(s.updated->FileName, "/var/log/plugin.log");
  EXPECT_EQ(s.updated->MaxSize, 12);
  EXPECT_EQ(s.updated->MaxBackups, 3);
  // ServiceName is upper case and Destination stays STDERR even though a log file path is set.
  EXPECT_EQ(s.updated->ServiceName, "SYSTEMSTATE-PLUGIN");
  EXPECT_EQ(s.updated->LogLevel, logger::DEBUG);
  EXPECT_EQ(s.updated->Destination, logger::STDERR);
  EXPECT_EQ(s.updated->Name, "");
  EXPECT_EQ(s.diagnostics->text, "");
  // Before Process the transaction is still the fixture's value; afterwards it is the listener's
  // "r-1".
  EXPECT_EQ(s.listener->transactionDuringProcess, "systemstate-plugin");
  EXPECT_EQ(model::LogTransaction(), "r-1");
  EXPECT_EQ(s.log.sink->text, "");
}

// Both the config load and the logger update fail; execute still returns nullptr and keeps going
// with the record and logger settings.
TEST(Execute, ReportsStartUpFailuresWithoutLineBreakAndGoesOn) {
  Start s;
  s.cfg->err = common::exception::New("JSONFileNotFound", Plain("open cfg.json: no such file or directory"));
  s.updateErr = Plain("boom");
  EXPECT_EQ(s.Run({"plugin"}), nullptr);
  // A coded error prints in its detailed form: code, creation frame, inner error.
  const std::string& text = s.diagnostics->text;
  EXPECT_TRUE(text.starts_with("plugin config error JSONFileNotFound\n")) << text;
  // The inner message closes the coded error, the logger failure follows on its own line, and the
  // text ends with no newline.
  EXPECT_TRUE(text.ends_with("\nopen cfg.json: no such file or directory\nupdate logger boom")) << text;
  ASSERT_NE(s.served, nullptr);
  EXPECT_EQ(*s.served, s.cfg->record);
  ASSERT_TRUE(s.updated.has_value());
  EXPECT_EQ(s.updated->MaxSize, 12);
}

// An id of "n-1" shows up as " n-1 " right before the source location; an empty id leaves two
// adjacent spaces.
TEST(Execute, LogsTheRequestsFailureUnderItsTransactionIdentifier) {
  const struct {
    const char* transaction;
    const char* column;
  } cases[] = {
      {"n-1", " n-1 "}, {"", "  "},  // no identifier: an empty transaction column
  };
  for (const auto& c : cases) {
    Start s;
    s.listener->transaction = c.transaction;
    s.listener->err = Plain("ErrInvalidPluginPath");
    EXPECT_EQ(s.Run({}), nullptr);
    EXPECT_EQ(model::LogTransaction(), c.transaction);
    const std::string& text = s.log.sink->text;
    EXPECT_NE(text.find("Unable to fetch Data Error retrieving systemstate data ErrInvalidPluginPath\n"),
              std::string::npos)
        << text;
    // The transaction column sits just before the file:line location of the log call.
    EXPECT_NE(text.find(std::string(c.column) + "main/execute.cpp:"), std::string::npos) << text;
  }
  // The loop leaves the global transaction at the last case's value, so it is restored for the
  // tests that follow.
  model::SetLogTransaction("systemstate-plugin");
}

TEST(LoggerConfigs, DefaultSendsInfoToStandardError) {
  // Defaults when nothing has been loaded: INFO level to standard error, size 10, 5 backups, no
  // file name.
  const logger::Config c = DefaultLoggerConfig();
  EXPECT_EQ(c.Name, "");
  EXPECT_EQ(c.FileName, "");
  EXPECT_EQ(c.MaxSize, 10);
  EXPECT_EQ(c.MaxBackups, 5);
  EXPECT_EQ(c.ServiceName, "SYSTEMSTATE-PLUGIN");
  EXPECT_EQ(c.LogLevel, logger::INFO);
  EXPECT_EQ(c.Destination, logger::STDERR);
}

}  // namespace
}  // namespace startup
