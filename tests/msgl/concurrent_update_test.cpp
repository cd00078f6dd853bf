/*
 * Checks that concurrent configuration updates from separate processes all survive. Four forked
 * children each build a handler over the real configuration store on one shared temp file and post
 * fifteen single-key updates. Each child reports through its exit code. The parent waits for all
 * of them and counts the keys in the file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fakes.h"
#include "msgl/handler.h"
#include "testkit/capture_log.h"
#include "testkit/config_files.h"
#include "testkit/temp_dir.h"

namespace msgl {
namespace {

// Processes updating the same configuration file at once each add keys of their own; without the
// store's lock around read, merge and write, one process's write drops what another just wrote.
TEST(HandleConfig, UpdatesFromProcessesRunningAtOnceAllLand) {
  constexpr int kProcesses = 4;
  constexpr int kUpdates = 15;
  testkit::TempDir dir;
  const std::string path = dir.Write("systemstate_agent_plugin_cfg.json", "{\"kept\": true}");

  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Child branch: gtest assertions here would not reach the parent, so the result is passed back
    // only through the exit status.
    if (pid == 0) {
      auto handler = newHandler({std::make_shared<model::SysStatePluginConfig>(), testkit::CaptureLog().log,
                                 std::make_shared<FakeProvider>(), std::make_shared<FakeUptime>(),
                                 config::GetSysStateConfigService(testkit::DalFor(path))});
      int failures = 0;
      for (int u = 0; u < kUpdates; ++u) {
        auto request = common::plugin::protocol::NewRequest();
        // Keys such as "p2u7" are unique per process and update, so no update can overwrite
        // another's key.
        request->Body =
            common::io::StringReader("{\"p" + std::to_string(p) + "u" + std::to_string(u) + "\": 1}");
        if (handler->HandleConfig(*request).second) ++failures;
      }
      // _exit skips atexit handlers and static destructors inherited from the parent.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  const auto stored = nlohmann::json::parse(dir.Read("systemstate_agent_plugin_cfg.json"));
  // 4 processes × 15 updates + the original "kept" = 61 keys.
  EXPECT_EQ(stored.size(), static_cast<std::size_t>(kProcesses * kUpdates + 1)) << stored.dump();
  EXPECT_EQ(stored.value("kept", false), true);
}

}  // namespace
}  // namespace msgl
