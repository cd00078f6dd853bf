/*
 * Tests how Env runs commands through the command factory shared by the whole process.
 * ScopedExecCommand swaps in a scripted factory for one test and then restores the earlier one.
 * This lets ExecuteBash and GetCommandReader be checked against fixed RunResults and a record of
 * what was started, before both run real programs. Standard output decides first; standard error
 * text becomes the error only when there is no output, and only when both are empty does the run's
 * own error come back.
 */
#include "common/env/env.h"

#include <gtest/gtest.h>

#include "common/env/command.h"
#include "testkit/temp_dir.h"

namespace common::env {
namespace {

using common::exception::MessageOf;
using common::exception::Plain;

// Replaces the process-wide command factory for one test.
class ScopedExecCommand {
 public:
  // SetExecCommand returns the previous factory, which is kept so the destructor can put it back.
  explicit ScopedExecCommand(CommandFactory factory) : saved_(SetExecCommand(std::move(factory))) {}
  ~ScopedExecCommand() { SetExecCommand(std::move(saved_)); }

 private:
  CommandFactory saved_;
};

class fakeCommand : public Command {
 public:
  explicit fakeCommand(RunResult result) : result_(std::move(result)) {}
  // Returns the same result on every Run.
  RunResult Run() override { return result_; }

 private:
  RunResult result_;
};

struct Ran {
  std::string name;
  std::vector<std::string> args;
};

// Every command run ends with `result`; what was started is recorded in `ran`.
CommandFactory scripted(RunResult result, std::vector<Ran>& ran) {
  // ran is captured by reference, so it must outlive the factory. In the test it is declared
  // before the ScopedExecCommand, so it is destroyed after it.
  return [result, &ran](const std::string& name, const std::vector<std::string>& args) {
    ran.push_back({name, args});
    return std::make_unique<fakeCommand>(result);
  };
}

std::string readAll(io::ReadCloser* r) {
  // A null reader yields a marker text, which turns into a mismatch instead of a crash.
  if (r == nullptr) return "<no stream>";
  return io::ReadAll(*r).first;
}

TEST(EnvRunRulesTest, BuffersDecideBeforeTheExitStatus) {
  const common::exception::Error exitErr = Plain("exit status 2");
  const struct {
    const char* name;
    RunResult run;
    std::string bash_out, reader_out, err;
    bool same_err;  // the run's own error passes unchanged
  } cases[] = {
      {"clean exit, no output", {"", "", nullptr}, "", "", "", false},
      {"failure, no output", {"", "", exitErr}, "", "", "exit status 2", true},
      {"output wins over exit status and standard error",
       {"  out 1\nout 2\n\n", "warning\n", exitErr},
       "out 1\nout 2",
       "  out 1\nout 2\n\n",
       "",
       false},
      {"standard error alone, failure", {"", " boom\n", exitErr}, "", "", " boom\n", false},
      {"standard error alone, clean exit", {"", "boom\n", nullptr}, "", "", "boom\n", false},
  };
  // ExecuteBash trims whitespace from both ends of the output, while GetCommandReader passes it on
  // untouched. Any output clears the error even when the exit status failed. Standard error alone
  // becomes the message unchanged, including its leading space, whatever the exit status.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Ran> ran;
    ScopedExecCommand fake(scripted(c.run, ran));
    std::shared_ptr<Env> env = FactoryEnvImpl().GetEnv();

    auto [text, bashErr] = env->ExecuteBash("some command line");
    EXPECT_EQ(text, c.bash_out);
    EXPECT_EQ(MessageOf(bashErr), c.err);
    if (c.same_err) {
      // With no output at all, the run's error object itself is returned, not a copy with the same
      // text.
      EXPECT_EQ(bashErr, exitErr);
    }

    auto [reader, readerErr] = env->GetCommandReader("prog", {"-x", "two words"});
    EXPECT_EQ(readAll(reader.get()), c.reader_out);
    EXPECT_EQ(MessageOf(readerErr), c.err);

    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].name, "bash");
    // ExecuteBash starts bash -c with the whole line as one argument, and each call starts exactly
    // one command.
    EXPECT_EQ(ran[0].args, (std::vector<std::string>{"-c", "some command line"}));
    EXPECT_EQ(ran[1].name, "prog");
    EXPECT_EQ(ran[1].args, (std::vector<std::string>{"-x", "two words"}));
  }
}

TEST(EnvExecuteBashTest, RunsRealShellCommands) {
  const struct {
    std::string line, out, err;
  } cases[] = {
      {"printf '  a\\n  b\\n'", "a\n  b", ""},
      {"printf '\\xc2\\xa0x\\xe3\\x80\\x80'", "x", ""},
      {"echo out; echo err >&2; exit 1", "out", ""},
      {"exit 1", "", "exit status 1"},
      {"exit 0", "", ""},
      {"echo 'only an error' >&2", "", "only an error\n"},
      {"kill -KILL $$", "", "signal: killed"},
  };
  std::shared_ptr<Env> env = FactoryEnvImpl().GetEnv();
  // Trimming also removes the escaped bytes on both sides of x. With "exit 1", output on standard
  // output still wins, so no error is reported.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto [out, err] = env->ExecuteBash(c.line);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(MessageOf(err), c.err);
  }
}

TEST(EnvCommandReaderTest, RunsScriptsWithoutShell) {
  testkit::TempDir dir;
  const std::string both = dir.Write("both.sh", "#!/bin/bash\necho out\necho err >&2\nexit 1\n", 0755);
  const std::string silent = dir.Write("silent.sh", "#!/bin/bash\nexit 1\n", 0755);
  const std::string errOnly = dir.Write("err.sh", "#!/bin/bash\necho \"$1\" >&2\n", 0755);
  const std::string missing = dir.path() + "/missing.sh";
  const struct {
    std::string name;
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {both, {}, "out\n", ""},
      {silent, {}, "", "exit status 1"},
      {errOnly, {"a  b"}, "", "a  b\n"},
      {missing, {}, "", "fork/exec " + missing + ": no such file or directory"},
      {"no-such-program-here", {}, "", "fork/exec no-such-program-here: no such file or directory"},
  };
  std::shared_ptr<Env> env = FactoryEnvImpl().GetEnv();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [reader, err] = env->GetCommandReader(c.name, c.args);
    // A reader comes back even when the program cannot start, with the error beside it, and Close
    // still succeeds.
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(readAll(reader.get()), c.out);
    EXPECT_EQ(MessageOf(err), c.err);
    EXPECT_EQ(reader->Close(), nullptr);
  }
}

}  // namespace
}  // namespace common::env
