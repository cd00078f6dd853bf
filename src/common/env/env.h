#pragma once
// Command execution and file access: the system's only gateway to processes and files.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/exception/error.h"
#include "common/io/io.h"

namespace common::env {

using common::exception::Error;

// Children are started through execCommand (command.h). For a run, both output buffers empty
// gives the run's own error (start failure, exit status, or none); a non-empty standard output is
// success whatever else happened; standard error alone is a plain error with that text, untrimmed.
class Env {
 public:
  virtual ~Env() = default;

  // Runs "bash -c commandLine". Returns the standard output without surrounding Unicode white
  // space, or the empty text and the error.
  virtual std::pair<std::string, Error> ExecuteBash(const std::string& commandLine) = 0;

  // Runs program `name` with `args` unchanged (no shell). The stream over the collected standard
  // output is returned in every case, also beside an error; its close does nothing.
  virtual std::pair<std::unique_ptr<io::ReadCloser>, Error> GetCommandReader(
      const std::string& name, const std::vector<std::string>& args) = 0;

  // A report with one line per row: the path (`pathTemplate` with its "%s" filled by the row's
  // values), each row value followed by a space, and the number of entries in that directory (0
  // when it cannot be listed). Row i holds the i-th element of each list; the first list sets the
  // row count. Without lists, one line for `pathTemplate` itself. Never fails.
  virtual std::unique_ptr<io::ReadCloser> GetDirectoryFileCount(
      const std::string& pathTemplate, const std::vector<std::vector<std::string>>& lists) = 0;

  // The cleaned absolute directory of the program path the process was started by, or the coded
  // error "EnvUnableToGetExeDirectory".
  virtual std::pair<std::string, Error> GetExeDir() = 0;

  // The file opened for reading (close closes it), or no stream and the operating-system error
  // ("open PATH: TEXT").
  virtual std::pair<std::unique_ptr<io::ReadCloser>, Error> GetFileReader(const std::string& path) = 0;
};

class FactoryEnv {
 public:
  virtual ~FactoryEnv() = default;
  // A new command and file access service.
  virtual std::shared_ptr<Env> GetEnv() = 0;
};

// Hands out the operating system's own Env.
class FactoryEnvImpl : public FactoryEnv {
 public:
  std::shared_ptr<Env> GetEnv() override;
};

}  // namespace common::env
