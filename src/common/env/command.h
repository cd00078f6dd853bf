#pragma once
// Child processes: the one place where the system starts programs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/exception/error.h"

namespace common::env {

using common::exception::Error;

// What a finished child left behind.
struct RunResult {
  std::string out;      // standard output, complete
  std::string err_out;  // standard error, complete
  Error err;            // a start failure, "exit status N", "signal: NAME", or none for exit status 0
};

// A program with its arguments, ready to run once.
class Command {
 public:
  virtual ~Command() = default;
  // Runs the program with standard input from the null device, collects both output streams
  // completely and waits, without a time limit, for it to end.
  virtual RunResult Run() = 0;
};

// Makes a runnable command from a program name (looked up in PATH unless it holds a slash) and
// its arguments.
using CommandFactory =
    std::function<std::unique_ptr<Command>(const std::string& name, const std::vector<std::string>& args)>;

// The default factory: children started with posix_spawnp, inheriting environment and working
// directory.
std::unique_ptr<Command> SpawnCommand(const std::string& name, const std::vector<std::string>& args);

// A command from the process-wide factory; every Env starts its children through it.
std::unique_ptr<Command> execCommand(const std::string& name, const std::vector<std::string>& args);

// Replaces the process-wide factory and returns the previous one. Only while no command is being
// made, as tests do.
CommandFactory SetExecCommand(CommandFactory factory);

}  // namespace common::env
