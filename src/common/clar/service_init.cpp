/*
 * Records the config path, the log path and the program's directory from the process arguments, in
 * one object shared by the whole process. SetupOsArgs fills all three at once; the getters return
 * copies.
 */
#include "common/clar/service_init.h"

#include <string_view>

#include "common/runtime/util/path.h"

namespace common::clar {
namespace {

class serviceInit final : public ServiceInit {
 public:
  std::string GetConfigPath() const override { return configFilePath_; }
  std::string GetExecutablePath() const override { return executablePath_; }
  std::string GetLogFilePath() const override { return logFilePath_; }

  void SetupOsArgs(const std::string& defaultConfigPath, const std::string& defaultLogFilePath,
                   const std::vector<std::string>& args, int configIndex, int logIndex) override {
    // Defaults go in first, so a present argument replaces them. With args {"/opt/x/agent",
    // "c.yaml"}, configIndex 1 and logIndex 2, the config path is "c.yaml" and the log path keeps
    // its default.
    configFilePath_ = defaultConfigPath;
    logFilePath_ = defaultLogFilePath;
    configIndex_ = configIndex;
    logIndex_ = logIndex;
    setupConfigFile(args);
    setupLogFile(args);
    setupExecutablePath(args);
  }

 private:
  // A negative position names no argument, like one beyond the end.
  static const std::string* At(const std::vector<std::string>& args, int i) {
    // A negative index, an index past the end and an empty argument all yield null.
    if (i < 0 || static_cast<std::size_t>(i) >= args.size() || args[static_cast<std::size_t>(i)].empty()) {
      return nullptr;
    }
    return &args[static_cast<std::size_t>(i)];
  }
  void setupConfigFile(const std::vector<std::string>& args) {
    if (const std::string* a = At(args, configIndex_)) configFilePath_ = *a;
  }
  void setupLogFile(const std::vector<std::string>& args) {
    if (const std::string* a = At(args, logIndex_)) logFilePath_ = *a;
  }
  void setupExecutablePath(const std::vector<std::string>& args) {
    const std::string* program = At(args, 0);
    // Without args[0], the directory keeps its earlier value, which is empty on the first call.
    if (program == nullptr) return;
    executablePath_ = common::runtime::util::DirPath(*program);
  }

  std::string configFilePath_;
  int configIndex_ = 0;
  std::string logFilePath_;
  int logIndex_ = 0;
  std::string executablePath_;
};

std::shared_ptr<ServiceInit> newServiceInit() { return std::make_shared<serviceInit>(); }

}  // namespace

std::shared_ptr<ServiceInit> ServiceInitFactoryImpl::GetServiceInit() const {
  // Created on the first call; every caller gets this same object, so paths set through one caller
  // are seen by all.
  static const std::shared_ptr<ServiceInit> instance = newServiceInit();
  return instance;
}

}  // namespace common::clar
