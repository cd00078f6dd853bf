/*
 * Checks that Config's lowercase accessors resolve unset or invalid fields to defaults and write
 * the resolved value back into the public field, so later reads of the field see the default.
 */
#include "common/runtime/logger/config.h"

#include <gtest/gtest.h>

#include "common/runtime/util/path.h"
#include "common/runtime/util/process.h"

namespace common::runtime::logger {
namespace {

// The default log file lies in the invocation path of the running executable.
std::string BesideExecutable(const std::string& name) { return util::JoinPath(util::InvocationPath(), name); }

TEST(ConfigTest, FileNameDerivesFromNameAndIsStored) {
  const std::string exe = util::ProcessName();
  // An empty name and a name equal to the process name both give "<exe>.log". Any other name
  // follows a dash with its spaces removed ("My Service" gives "-MyService"). A given FileName is
  // used unchanged.
  const struct {
    std::string name, fileName, want;
  } cases[] = {
      {"", "", BesideExecutable(exe + ".log")},
      {exe, "", BesideExecutable(exe + ".log")},
      {"My Service", "", BesideExecutable(exe + "-MyService.log")},
      {"x", "/var/log/given.log", "/var/log/given.log"},
  };
  for (const auto& c : cases) {
    Config config;
    config.Name = c.name;
    config.FileName = c.fileName;
    EXPECT_EQ(config.fileName(), c.want) << c.name;
    EXPECT_EQ(config.FileName, c.want) << c.name;
    EXPECT_FALSE(config.Name.empty());
  }
}

TEST(ConfigTest, AccessorsResolveDefaultsAndStoreThem) {
  Config config;
  // A negative MaxSize counts as unset, so maxSize() returns and stores the default 20.
  config.MaxSize = -3;
  config.MaxBackups = 2;
  EXPECT_EQ(config.maxSize(), 20);
  EXPECT_EQ(config.maxAge(), 30);
  EXPECT_EQ(config.maxBackups(), 2);
  EXPECT_EQ(config.filler(), "-");
  EXPECT_EQ(config.serviceName(), util::ProcessName());
  EXPECT_EQ(config.setLogFormat(), "Text");
  EXPECT_EQ(config.destination(), FILE);
  EXPECT_EQ(config.logLevel(), INFO);
  EXPECT_EQ(config.MaxSize, 20);
  EXPECT_EQ(config.MaxAge, 30);
  EXPECT_EQ(config.Filler, "-");
  EXPECT_EQ(config.LogFormat, "Text");
  EXPECT_EQ(config.Destination, FILE);
  // Unlike the other accessors, logLevel() returns INFO without writing it back.
  EXPECT_EQ(config.LogLevel, LogLevel{});  // the effective level is not stored
}

TEST(ConfigTest, CallDepthCountsOnlyPositiveValues) {
  // Zero and negative relative depths both give a call depth of zero.
  for (auto [relative, want] : {std::pair{-2, 0}, {0, 0}, {1, 1}, {3, 3}}) {
    Config config;
    config.RelativeCallDepth = relative;
    EXPECT_EQ(config.calldepth(), want) << relative;
  }
}

}  // namespace
}  // namespace common::runtime::logger
