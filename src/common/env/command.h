#pragma once
// Child processes: the one place where the system starts programs.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/exception/error.h"

namespace common::env {

using common::exception::Error;

// How long a command may run, and how much it may print on each of its two output streams,
// before its whole process group is killed: a hung or runaway command must not hold up the
// answer or exhaust a small device's memory.
inline constexpr std::chrono::milliseconds kCommandTimeLimit{10'000};
inline constexpr std::size_t kCommandOutputLimit = 1 << 20;

struct Limits {
  std::chrono::milliseconds time = kCommandTimeLimit;
  std::size_t output = kCommandOutputLimit;
};

// What a finished child left behind.
struct RunResult {
  std::string out;      // standard output, complete
  std::string err_out;  // standard error, complete
  // A start failure, "exit status N", "signal: NAME", a limit that stopped the child (both
  // outputs are then empty), or none for exit status 0.
  Error err;
};

// A program with its arguments, ready to run once.
class Command {
 public:
  virtual ~Command() = default;
  // Runs the program and collects both output streams. The child gets standard input from the
  // null device, no other descriptor of ours, default signal handling, a process group of its
  // own and the environment of MakeChildEnvironment. When it outlives the time limit or prints
  // beyond the output limit, its group is killed and reaped and the run fails; otherwise the
  // rest of its group is killed once it has ended, so nothing it started outlives it.
  virtual RunResult Run() = 0;
};

// Makes a runnable command from a program name (looked up in the children's search path unless
// it holds a slash) and its arguments.
using CommandFactory =
    std::function<std::unique_ptr<Command>(const std::string& name, const std::vector<std::string>& args)>;

// The default factory: children started with posix_spawn, in the working directory.
std::unique_ptr<Command> SpawnCommand(const std::string& name, const std::vector<std::string>& args,
                                      Limits limits = {});

// A command from the process-wide factory; every Env starts its children through it.
std::unique_ptr<Command> execCommand(const std::string& name, const std::vector<std::string>& args);

// Replaces the process-wide factory and returns the previous one. Only while no command is being
// made, as tests do.
CommandFactory SetExecCommand(CommandFactory factory);

}  // namespace common::env
