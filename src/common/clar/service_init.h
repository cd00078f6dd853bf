#pragma once
// The file paths that the host agent passes on the command line, recorded once per process.
#include <memory>
#include <string>
#include <vector>

namespace common::clar {

class ServiceInit {
 public:
  virtual ~ServiceInit() = default;
  // The configuration file path; empty until SetupOsArgs has run.
  virtual std::string GetConfigPath() const = 0;
  // The directory of the invoked program ("." for a bare name); empty until SetupOsArgs has run.
  virtual std::string GetExecutablePath() const = 0;
  // The log file path; empty until SetupOsArgs has run.
  virtual std::string GetLogFilePath() const = 0;
  // Records the paths: args[configIndex] and args[logIndex] when present and not empty, else the
  // defaults; the directory of args[0] when it is present and not empty.
  virtual void SetupOsArgs(const std::string& defaultConfigPath, const std::string& defaultLogFilePath,
                           const std::vector<std::string>& args, int configIndex, int logIndex) = 0;
};

// Hands out the process's one ServiceInit.
class ServiceInitFactoryImpl {
 public:
  // The same record on every call, created empty by the first.
  std::shared_ptr<ServiceInit> GetServiceInit() const;
};

}  // namespace common::clar
