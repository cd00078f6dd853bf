#include "common/env/command.h"

#include <gtest/gtest.h>

#include "common/exception/error.h"
#include "testkit/temp_dir.h"

namespace common::env {
namespace {

using common::exception::MessageOf;

TEST(SpawnCommandTest, CollectsBothStreamsAndNamesTheEnd) {
  testkit::TempDir dir;
  std::string plain = dir.Write("plain.txt", "echo hi\n", 0644);
  const struct {
    std::string name;
    std::vector<std::string> args;
    std::string out, err_out, err;
  } cases[] = {
      {"bash", {"-c", "echo out; echo err >&2"}, "out\n", "err\n", ""},
      {"bash", {"-c", "echo out; echo err >&2; exit 3"}, "out\n", "err\n", "exit status 3"},
      {"bash", {"-c", "kill -KILL $$"}, "", "", "signal: killed"},
      {"bash", {"-c", "kill -TERM $$"}, "", "", "signal: terminated"},
      // Standard input is the null device, never the plugin's own request stream.
      {"bash", {"-c", "readlink /proc/self/fd/0"}, "/dev/null\n", "", ""},
      // Arguments reach the program unchanged, without a shell in between.
      {"printf", {"%s|", "a b", "$HOME", "", "*"}, "a b|$HOME||*|", "", ""},
      {"no-such-program-here", {}, "", "", "fork/exec no-such-program-here: no such file or directory"},
      {dir.path() + "/missing",
       {},
       "",
       "",
       "fork/exec " + dir.path() + "/missing: no such file or directory"},
      {plain, {}, "", "", "fork/exec " + plain + ": permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + ::testing::PrintToString(c.args));
    RunResult r = SpawnCommand(c.name, c.args)->Run();
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err_out, c.err_out);
    EXPECT_EQ(MessageOf(r.err), c.err);
  }
}

TEST(SpawnCommandTest, ChildFillingStandardErrorFirstDoesNotBlock) {
  // A megabyte is far beyond a pipe's buffer: reading the streams one after the other would hang.
  RunResult r = SpawnCommand("bash", {"-c",
                                      "head -c 1048576 /dev/zero | tr '\\0' e >&2; "
                                      "head -c 1048576 /dev/zero | tr '\\0' o"})
                    ->Run();
  EXPECT_EQ(r.err, nullptr) << MessageOf(r.err);
  EXPECT_EQ(r.out, std::string(1 << 20, 'o'));
  EXPECT_EQ(r.err_out, std::string(1 << 20, 'e'));
}

}  // namespace
}  // namespace common::env
