#pragma once
// The plugin's command line: the start-up operation by default, the Version command, and the
// parser's built-in help and version output.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/app/cli.h"
#include "common/app/version.h"
#include "common/io/io.h"

namespace common::app {

// The default action: takes the positional arguments left after the flags.
using Execute = std::function<Error(const std::vector<std::string>& args)>;

// The command line described by `metadata`: named after the program path `program`, with the
// Version command (which writes the version report to `stdOut` and closes it) and `execute` as
// its default action.
CommandLine NewCommandLine(const Metadata& metadata, const std::string& program, Execute execute,
                           std::shared_ptr<common::io::WriteCloser> stdOut);

// Builds the command line from the process's version record (its error ignored) and runs it on
// `osArgs` (the program path first) over standard output and standard error. Returns the run's
// error; an ExitError asks the caller to end the process with its status.
Error Create(Execute execute, const std::vector<std::string>& osArgs);

// Standard output as a stream whose close closes the descriptor, so nothing more can be written.
std::shared_ptr<common::io::WriteCloser> StandardOutput();

}  // namespace common::app
