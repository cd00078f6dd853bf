#pragma once
// A small command-line parser: boolean flags, commands with aliases, built-in help and version.
//
// Flags are the arguments before the first one that does not begin with "-"; a flag is its name
// after one or two hyphens, optionally followed by "=" and a boolean value; "--" ends the flags.
// The first remaining argument selects a command by name or alias; otherwise the default action
// runs with all remaining arguments. After a command name only the help flag is accepted.
#include <functional>
#include <string>
#include <vector>

#include "common/exception/error.h"
#include "common/io/io.h"

namespace common::app {

using common::exception::Error;

// An action: takes the positional arguments, returns an error or none.
using Action = std::function<Error(const std::vector<std::string>& args)>;

struct Command {
  std::string Name;
  std::vector<std::string> Aliases;
  std::string Category;  // heading under which the general help lists it; empty: none
  std::string Usage;
  std::string ArgsUsage;  // "[arguments...]" when empty
  Action Run;
};

struct CommandLine {
  std::string Name;
  std::string HelpName;  // the program as named in usage lines
  std::string Usage;
  std::string Version;
  std::string Copyright;
  std::vector<Command> Commands;  // the built-in "help" (alias "h") comes after them
  Action Default;
};

// Where the parser writes its own texts (help, version, usage errors) and its error texts.
struct Streams {
  common::io::Writer& out;
  common::io::Writer& err;
};

// An error that ends the process at once with its exit status; its message has been written to
// the error stream already.
class ExitError final : public common::exception::ErrorValue {
 public:
  ExitError(std::string message, int code) : message_(std::move(message)), code_(code) {}
  std::string Error() const override { return message_; }
  int Code() const { return code_; }

 private:
  std::string message_;
  int code_;
};

// The exit status an ExitError carries, or 0 for any other error and for none.
int ExitCodeOf(const Error& err);

// Runs `cli` on `args` (the arguments after the program path). The flags "--help"/"-h" write the
// general help and "--version"/"-v" the line "<name> version <version>"; an unknown or malformed
// flag writes "Incorrect Usage. <error>", an empty line and the help, and returns that error.
// "help [topic]" writes the general or a command's help; an unknown topic writes
// "No help topic for '<topic>'" to the error stream and returns an ExitError with status 3.
// Otherwise returns what the selected action returns.
Error Run(const CommandLine& cli, const std::vector<std::string>& args, Streams streams);

}  // namespace common::app
