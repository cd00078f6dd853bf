/*
 * Tests that ServiceInitFactoryImpl hands out one shared service-init record per process, and that
 * SetupOsArgs derives the config path, log path and program directory from an argument list. An
 * argument is used only when its index lies inside the list and the argument is not empty;
 * otherwise the default passed in is kept. The program directory is the cleaned directory part of
 * argument zero.
 */
#include "common/clar/service_init.h"

#include <gtest/gtest.h>

namespace common::clar {
namespace {

TEST(ServiceInit, OneRecordPerProcess) {
  const ServiceInitFactoryImpl factory;
  // The same pointer comes from repeated calls and from a second factory.
  EXPECT_EQ(factory.GetServiceInit(), factory.GetServiceInit());
  EXPECT_EQ(factory.GetServiceInit(), ServiceInitFactoryImpl().GetServiceInit());
}

TEST(ServiceInit, SetupOsArgs) {
  const struct {
    std::vector<std::string> args;
    int configIndex, logIndex;
    // Indexes 5 and 9 lie past the end and -1 lies before the start, so those cases fall back to
    // the defaults. "./bin//./sub/../plugin" cleans to "bin", and "/a/../../b" cannot climb above
    // the root, giving "/b".
    std::string config, log, exe;
  } cases[] = {
      {{"/opt/agent/plugin", "/etc/cfg.json", "/var/log/p.log"},
       1,
       2,
       "/etc/cfg.json",
       "/var/log/p.log",
       "/opt/agent"},
      {{"/opt/agent/plugin"}, 1, 2, "cfg.json", "p.log", "/opt/agent"},
      {{"plugin", "", ""}, 1, 2, "cfg.json", "p.log", "."},
      {{"plugin", "", "x.log"}, 1, 2, "cfg.json", "x.log", "."},
      {{"./bin//./sub/../plugin", "c"}, 1, 2, "c", "p.log", "bin"},
      {{"/plugin", "c", "l"}, 5, 9, "cfg.json", "p.log", "/"},
      {{"../../plugin", "c", "l"}, -1, 2, "cfg.json", "l", "../.."},
      {{"/a/../../b/plugin"}, 1, 2, "cfg.json", "p.log", "/b"},
  };
  // One record serves every case, so each case overwrites what the previous one set.
  auto init = ServiceInitFactoryImpl().GetServiceInit();
  for (const auto& c : cases) {
    init->SetupOsArgs("cfg.json", "p.log", c.args, c.configIndex, c.logIndex);
    EXPECT_EQ(init->GetConfigPath(), c.config) << c.args[0];
    EXPECT_EQ(init->GetLogFilePath(), c.log) << c.args[0];
    EXPECT_EQ(init->GetExecutablePath(), c.exe) << c.args[0];
  }

  // Without a program path the directory found before stays.
  init->SetupOsArgs("cfg.json", "p.log", {}, 1, 2);
  EXPECT_EQ(init->GetExecutablePath(), "/b");
  // An empty argument zero also leaves "/b" in place, while the config argument at index 1 still
  // applies.
  init->SetupOsArgs("cfg.json", "p.log", {"", "c"}, 1, 2);
  EXPECT_EQ(init->GetExecutablePath(), "/b");
  EXPECT_EQ(init->GetConfigPath(), "c");
}

}  // namespace
}  // namespace common::clar
