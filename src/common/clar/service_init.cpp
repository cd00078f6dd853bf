#include "common/clar/service_init.h"

#include <string_view>

namespace common::clar {
namespace {

// `path` without redundant separators, "." elements and ".." elements that can be resolved
// lexically; "." when nothing remains.
std::string Clean(std::string_view path) {
  const bool rooted = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      if (rooted) continue;  // nothing above the root
    }
    parts.push_back(part);
  }
  std::string out = rooted ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out.empty() ? "." : out;
}

class serviceInit final : public ServiceInit {
 public:
  std::string GetConfigPath() const override { return configFilePath_; }
  std::string GetExecutablePath() const override { return executablePath_; }
  std::string GetLogFilePath() const override { return logFilePath_; }

  void SetupOsArgs(const std::string& defaultConfigPath, const std::string& defaultLogFilePath,
                   const std::vector<std::string>& args, int configIndex, int logIndex) override {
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
    if (program == nullptr) return;
    const std::size_t slash = program->rfind('/');
    executablePath_ =
        slash == std::string::npos ? "." : Clean(std::string_view(*program).substr(0, slash + 1));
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
  static const std::shared_ptr<ServiceInit> instance = newServiceInit();
  return instance;
}

}  // namespace common::clar
