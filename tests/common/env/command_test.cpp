/*
 * Tests SpawnCommand and the RunResult that Run returns. Both output streams are collected, and
 * the end of the run is named as an exit status, a signal or a start error. Limits on time and
 * output size stop the child's whole process group. The tests run real programs through /proc,
 * bash and common tools found on the search path. HostileCaller changes the environment, signal
 * dispositions and a descriptor for the whole process during its lifetime and restores them
 * afterwards.
 */
#include "common/env/command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/env/child_env.h"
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
    // Messages take the form "exit status N", "signal: killed" or "signal: terminated", or
    // "fork/exec <name>: <errno text>" when the program cannot start. A plain file without execute
    // bits gives permission denied.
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
    // The command starts only when Run is called.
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
  // 1 << 20 is 1048576, the same count that head produces for each stream.
  EXPECT_EQ(r.out, std::string(1 << 20, 'o'));
  EXPECT_EQ(r.err_out, std::string(1 << 20, 'e'));
}

// Sets environment variables, an ignored signal and an open descriptor for its lifetime, as a
// careless or hostile caller of the plugin might leave them.
class HostileCaller {
 public:
  // Each variable's earlier value, or the fact that it was unset, is recorded before it is
  // overwritten. The SIGPIPE and SIGCHLD dispositions are saved before being set to ignored, since
  // ignored dispositions survive exec. Descriptor 9 duplicates standard error without
  // close-on-exec, so it would reach the child unless the spawn code closes it.
  explicit HostileCaller(const std::vector<std::pair<const char*, const char*>>& vars) {
    for (const auto& [name, value] : vars) {
      if (const char* old = ::getenv(name))
        saved_.emplace_back(name, old);
      else
        unset_.push_back(name);
      ::setenv(name, value, 1);
    }
    ::sigaction(SIGPIPE, nullptr, &oldPipe_);
    ::sigaction(SIGCHLD, nullptr, &oldChld_);
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGCHLD, SIG_IGN);
    ::dup2(STDERR_FILENO, 9);  // no close-on-exec
  }
  // Undoes the constructor: closes descriptor 9, restores both dispositions, then resets or
  // removes each variable.
  ~HostileCaller() {
    ::close(9);
    ::sigaction(SIGPIPE, &oldPipe_, nullptr);
    ::sigaction(SIGCHLD, &oldChld_, nullptr);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    for (const auto& name : unset_) ::unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
  std::vector<std::string> unset_;
  struct sigaction oldPipe_ {
  }, oldChld_{};
};

TEST(SpawnCommandTest, ChildGetsNothingOfACarelessCaller) {
  testkit::TempDir dir;
  // Any run of the hook creates the file "hooked", so if that file is absent at the end, no hook
  // ran.
  const std::string hook = dir.Write("hook.sh", "touch " + dir.Path("hooked") + "; echo hooked\n", 0755);
  // A fake bash sits in the temp directory. PATH starts with an empty part and ".", so a child
  // that searched relative parts from this directory would find it.
  dir.Write("bash", "#!/bin/sh\ntouch " + dir.Path("hooked") + "\n", 0755);
  const std::string searchPath = ::getenv("PATH");
  const std::string path = ":.:" + searchPath;
  HostileCaller caller({{"LANG", "de_DE.UTF-8"},
                        {"LANGUAGE", "de"},
                        {"LC_TIME", "ja_JP.UTF-8"},
                        {"BASH_ENV", hook.c_str()},
                        {"ENV", hook.c_str()},
                        {"BASH_FUNC_who%%", "() { echo hooked; }"},
                        {"SHELLOPTS", "xtrace"},
                        {"PS4", ("$(" + hook + ")").c_str()},
                        {"LD_PRELOAD", dir.Path("missing.so").c_str()},
                        {"PATH", path.c_str()},
                        {"TZ", "Europe/Berlin"}});
  const std::filesystem::path cwd = std::filesystem::current_path();
  // The working directory becomes the temp directory, so "." in PATH points at the fake bash.
  std::filesystem::current_path(dir.path());
  // Variables the shell sets on its own (PWD, SHLVL, _) do not come from us.
  RunResult r =
      SpawnCommand("bash", {"-c",
                            "type -t who; env | grep -E "
                            "'^(LANG|LANGUAGE|LC_.*|BASH.*|ENV|SHELLOPTS|PS4|LD_.*|PATH|TZ)=' | sort; "
                            "ls /proc/$$/fd; cut -d' ' -f5 /proc/$$/stat; echo $$"})
          ->Run();
  // The shell sets some dispositions of its own; a plain program shows what it was given.
  RunResult signals = SpawnCommand("grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"})->Run();
  std::filesystem::current_path(cwd);
  ASSERT_EQ(r.err, nullptr) << MessageOf(r.err) << r.err_out;
  EXPECT_EQ(r.err_out, "");
  // The output lines are: the type of who, which would be "function" if BASH_FUNC_ had been
  // imported; the allowed variables, sorted; the open descriptors; the process group from field
  // five of stat; and the shell's pid.
  std::istringstream lines(r.out);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_GE(got.size(), 2u) << r.out;
  // The process group id equals the pid, which is what leading the group means.
  EXPECT_EQ(got[got.size() - 2], got.back()) << "the child leads its own process group";
  got.resize(got.size() - 2);
  // "file" means who resolved to a program. Only LC_ALL, the cleaned PATH and TZ pass through, and
  // descriptors 0, 1 and 2 alone show that descriptor 9 was not inherited.
  EXPECT_EQ(got, (std::vector<std::string>{"file", "LC_ALL=C.UTF-8", "PATH=" + ChildSearchPath(searchPath),
                                           "TZ=Europe/Berlin", "0", "1", "2"}))
      << r.out;
  // Signals 1 to 31: the C library keeps its own real-time signals to itself.
  std::istringstream masks(signals.out);
  int seen = 0;
  for (std::string name, hex; masks >> name >> hex; ++seen) {
    // Masking with 0x7fffffff keeps the bits for signals 1 to 31; all of them must be clear in
    // both the blocked and the ignored mask.
    EXPECT_EQ(std::stoull(hex, nullptr, 16) & 0x7fffffffu, 0u) << name << " " << hex;
  }
  // Exactly two lines must match: SigBlk and SigIgn.
  EXPECT_EQ(seen, 2) << signals.out << MessageOf(signals.err);
  EXPECT_FALSE(std::ifstream(dir.Path("hooked")).good()) << "a hook ran";
}

TEST(SpawnCommandTest, LimitsStopTheWholeGroup) {
  testkit::TempDir dir;
  // A 400 ms time limit and a cap of 1000 bytes for each stream.
  const Limits limits{std::chrono::milliseconds(400), 1000};
  const struct {
    const char* name;
    std::string line;
    std::string out, err;
  } cases[] = {
      {"hangs", "sleep 30", "",
       "command \"bash -c sleep 30\" killed: still running after the time limit of 400 ms"},
      {"leaves its output to a process of another group", "setsid sleep 5 & sleep 0.2; echo started", "",
       "command \"bash -c setsid sleep 5 & sleep 0.2; echo started\" killed: still running after the time "
       "limit of "
       "400 ms"},
      {"floods standard output", "yes", "",
       "command \"bash -c yes\" killed: more than the limit of 1000 bytes on standard output"},
      {"floods standard error", "yes >&2", "",
       "command \"bash -c yes >&2\" killed: more than the limit of 1000 bytes on standard error"},
      {"prints exactly the limit", "head -c 1000 /dev/zero | tr '\\0' x", std::string(1000, 'x'), ""},
      // The shell ends at once; what it left behind in its group is killed then, not waited for.
      {"leaves a process behind", "sleep 30 & echo $! >" + dir.Path("left") + "; echo done", "done\n", ""},
      {"ends after closing its output", "exec >&- 2>&-; sleep 0.2; exit 4", "", "exit status 4"},
  };
  // The killed message quotes the program and its arguments joined by spaces. The process moved
  // off by setsid keeps the pipes open outside the group, so that run ends only at the time limit
  // and its output is dropped. Exactly 1000 bytes is allowed; only more fails. A shell that closes
  // both streams is still waited for, so its exit status 4 is reported.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = SpawnCommand("bash", {"-c", c.line}, limits)->Run();
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err_out, "");
    EXPECT_EQ(MessageOf(r.err), c.err);
  }
  // The background sleep's pid followed by a newline, which substr strips.
  const std::string left = dir.Read("left");
  ASSERT_FALSE(left.empty());
  // Killed, then reaped by whoever inherited it: gone, or a zombie at most.
  std::ifstream stat("/proc/" + left.substr(0, left.size() - 1) + "/stat");
  std::string pidField, comm, state;
  if (stat >> pidField >> comm >> state) {
    // A process still listed must be a zombie; a missing stat file means it is already gone.
    EXPECT_EQ(state, "Z") << "the process left behind still runs";
  }
}

}  // namespace
}  // namespace common::env
