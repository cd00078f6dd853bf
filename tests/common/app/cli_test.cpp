/*
 * Tests the plugin's command-line front end from arguments to outcome. Each case builds a
 * CommandLine from fixed metadata, a start-up operation that only records its positional
 * arguments, and a fake standard output. It then runs the command line and compares the text
 * written, whether the operation ran, and the error returned. The cases fix when arguments reach
 * the plugin, when built-in help and version answers take its place, how usage errors are
 * reported, and which exit status an unknown help topic carries.
 */
#include "common/app/cli.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/app/app.h"
#include "common/app/help.h"
#include "common/exception/error.h"

namespace common::app {
namespace {

using common::exception::Plain;

// A standard output that records what is written and whether it was closed.
class fakeStdout final : public common::io::WriteCloser {
 public:
  common::exception::Error Write(std::string_view data) override {
    // Writing after Close fails, so output that arrives after the version report has closed
    // standard output would show up as an error.
    if (closed) return Plain("write: bad file descriptor");
    text.append(data);
    return nullptr;
  }
  common::exception::Error Close() override {
    closed = true;
    return nullptr;
  }
  std::string text;
  bool closed = false;
};

Metadata Fixture() {
  Metadata m;
  m.StringFileInfo.Description = "Reports the system state";
  m.StringFileInfo.Copyright = "Copyright (c) 2026 Orvanta";
  m.StringFileInfo.Filename = "systemstate_agent_plugin";
  m.StringFileInfo.ProductVersion = "1.0.753";
  m.StringFileInfo.ProductName = "Orvanta Agent Plugins";
  return m;
}

// Compared whole, so any change to the metadata, the commands or the flags means updating this
// text.
const char kAppHelp[] =
    "NAME:\n"
    "   systemstate_agent_plugin - Reports the system state\n"
    "\n"
    "USAGE:\n"
    "   plugin [global options] command [command options] [arguments...]\n"
    "\n"
    "VERSION:\n"
    "   1.0.753\n"
    "\n"
    "COMMANDS:\n"
    "   help, h             Shows a list of commands or help for one command\n"
    "\n"
    "   Orvanta Agent Plugins:\n"
    "     Version, Version  Binary Version Information\n"
    "\n"
    "GLOBAL OPTIONS:\n"
    "   --help, -h     show help\n"
    "   --version, -v  print the version\n"
    "\n"
    "COPYRIGHT:\n"
    "   Copyright (c) 2026 Orvanta\n";

const char kVersionHelp[] =
    "NAME:\n"
    "   plugin Version - Binary Version Information\n"
    "\n"
    "USAGE:\n"
    "   plugin Version [command options] [arguments...]\n"
    "\n"
    "CATEGORY:\n"
    "   Orvanta Agent Plugins\n"
    "\n"
    "OPTIONS:\n"
    "   --help, -h  show help\n";

const char kHelpHelp[] =
    "NAME:\n"
    "   plugin help - Shows a list of commands or help for one command\n"
    "\n"
    "USAGE:\n"
    "   plugin help [command options] [command]\n"
    "\n"
    "OPTIONS:\n"
    "   --help, -h  show help\n";

struct Outcome {
  std::string out, err;
  // Left empty when the start-up operation never ran, which tells a built-in answer apart from a
  // run with no arguments.
  std::optional<std::vector<std::string>> executed;
  common::exception::Error result;
  // Passed both to NewCommandLine and, dereferenced, as the run's output stream, so the text
  // written and Version's close both land on this one object.
  std::shared_ptr<fakeStdout> stdOut = std::make_shared<fakeStdout>();
};

Outcome RunWith(const std::vector<std::string>& args) {
  Outcome o;
  const CommandLine cli = NewCommandLine(
      Fixture(), "/opt/agent/plugin",
      [&o](const std::vector<std::string>& positional) {
        o.executed = positional;
        return nullptr;
      },
      o.stdOut);
  common::io::StringWriter err;
  o.result = Run(cli, args, Streams{*o.stdOut, err});
  o.out = o.stdOut->text;
  o.err = err.text;
  return o;
}

TEST(CommandLine, RunsTheStartUpOperationWithThePositionalArguments) {
  // A lone "--" ends the flags and is dropped, a lone "-" counts as positional, and "-h=false" is
  // read as a flag that turns help off, so the run goes on.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> positional;
  } cases[] = {
      {{}, {}},
      {{"cfg.json", "plugin.log"}, {"cfg.json", "plugin.log"}},
      {{"", ""}, {"", ""}},
      {{"cfg.json", "--help"}, {"cfg.json", "--help"}},  // flags end at the first positional argument
      {{"--", "-v"}, {"-v"}},
      {{"-", "x"}, {"-", "x"}},
      {{"-h=false", "x"}, {"x"}},
      {{"version"}, {"version"}},  // command names are matched exactly
  };
  for (const auto& c : cases) {
    const Outcome o = RunWith(c.args);
    ASSERT_TRUE(o.executed.has_value()) << testing::PrintToString(c.args);
    EXPECT_EQ(*o.executed, c.positional) << testing::PrintToString(c.args);
    EXPECT_EQ(o.out, "") << testing::PrintToString(c.args);
    EXPECT_EQ(o.result, nullptr) << testing::PrintToString(c.args);
  }
}

TEST(CommandLine, AnswersBuiltInRequestsWithoutStartingThePlugin) {
  // Help outranks version when both flags appear, and help for a topic ignores any arguments after
  // the topic.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"help"}, kAppHelp},
      {{"h"}, kAppHelp},
      {{"--help"}, kAppHelp},
      {{"-h"}, kAppHelp},
      {{"-help=true"}, kAppHelp},
      {{"-h", "-v"}, kAppHelp},
      {{"help", "Version"}, kVersionHelp},
      {{"h", "Version", "extra"}, kVersionHelp},
      {{"Version", "--help"}, kVersionHelp},
      {{"help", "h"}, kHelpHelp},
      {{"help", "-h"}, kHelpHelp},
      {{"--version"}, "systemstate_agent_plugin version 1.0.753\n"},
      {{"-v", "cfg.json"}, "systemstate_agent_plugin version 1.0.753\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = RunWith(c.args);
    EXPECT_EQ(o.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(o.err, "") << testing::PrintToString(c.args);
    EXPECT_FALSE(o.executed.has_value()) << testing::PrintToString(c.args);
    EXPECT_EQ(o.result, nullptr) << testing::PrintToString(c.args);
  }
}

TEST(CommandLine, UsageErrorsPrintTheErrorAndTheHelpAndReturnTheError) {
  // A usage error prints the help of the command it occurred in, yet ExitCodeOf still gives 0 for
  // it.
  const struct {
    std::vector<std::string> args;
    std::string message;
    const char* help;
  } cases[] = {
      {{"--bogus"}, "flag provided but not defined: -bogus", kAppHelp},
      {{"-x", "cfg.json"}, "flag provided but not defined: -x", kAppHelp},
      {{"---help"}, "bad flag syntax: ---help", kAppHelp},
      {{"-=1"}, "bad flag syntax: -=1", kAppHelp},
      {{"-h=maybe"}, "invalid boolean value \"maybe\" for -h: parse error", kAppHelp},
      {{"Version", "-v"}, "flag provided but not defined: -v", kVersionHelp},
  };
  for (const auto& c : cases) {
    const Outcome o = RunWith(c.args);
    EXPECT_EQ(o.out, "Incorrect Usage. " + c.message + "\n\n" + c.help) << testing::PrintToString(c.args);
    ASSERT_NE(o.result, nullptr) << testing::PrintToString(c.args);
    EXPECT_EQ(o.result->Error(), c.message);
    EXPECT_EQ(ExitCodeOf(o.result), 0);
    EXPECT_FALSE(o.executed.has_value());
  }
}

TEST(CommandLine, AnUnknownHelpTopicEndsTheProcessWithStatus3) {
  const Outcome o = RunWith({"help", "nosuch"});
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "No help topic for 'nosuch'\n");
  ASSERT_NE(o.result, nullptr);
  EXPECT_EQ(o.result->Error(), "No help topic for 'nosuch'");
  // Only the unknown-topic error carries a non-zero status, and its message goes to the error
  // stream rather than to standard output.
  EXPECT_EQ(ExitCodeOf(o.result), 3);
}

TEST(CommandLine, VersionWritesTheReportAndClosesStandardOutput) {
  // Version ignores its arguments; its report is a one-line JSON object that starts with the name.
  const Outcome o = RunWith({"Version", "ignored"});
  EXPECT_FALSE(o.executed.has_value());
  EXPECT_EQ(o.result, nullptr);
  EXPECT_TRUE(o.stdOut->closed);
  EXPECT_TRUE(o.out.starts_with("{\"name\":\"systemstate_agent_plugin\",\"file_version\":")) << o.out;
  EXPECT_TRUE(o.out.ends_with("\"}")) << o.out;
}

TEST(CommandLine, ReturnsTheStartUpOperationsError) {
  // Run returns the start-up operation's error unchanged.
  const CommandLine cli = NewCommandLine(
      Fixture(), "plugin", [](const std::vector<std::string>&) { return Plain("boom"); },
      std::make_shared<fakeStdout>());
  common::io::StringWriter out, err;
  const auto result = app::Run(cli, {}, Streams{out, err});
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Error(), "boom");
}

}  // namespace
}  // namespace common::app
