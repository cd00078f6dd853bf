#pragma once
// The real configuration store over files of the test's choosing.
#include <memory>
#include <string>
#include <vector>

#include "common/clar/service_init.h"
#include "common/json/factory.h"
#include "config/cfg_dal.h"

namespace testkit {

class FakeServiceInit : public common::clar::ServiceInit {
 public:
  explicit FakeServiceInit(std::string configPath) : configPath_(std::move(configPath)) {}
  std::string GetConfigPath() const override { return configPath_; }
  std::string GetExecutablePath() const override { return ""; }
  std::string GetLogFilePath() const override { return ""; }
  void SetupOsArgs(const std::string&, const std::string&, const std::vector<std::string>&, int,
                   int) override {}

 private:
  std::string configPath_;
};

// The package's JSON reader and writer, and a fixed configuration path.
class FakeDalDependencies : public config::CfgDalDependencies {
 public:
  explicit FakeDalDependencies(std::string configPath)
      : init_(std::make_shared<FakeServiceInit>(std::move(configPath))) {}
  std::shared_ptr<common::json::DeserializerJSON> GetDeserializerJSON() override {
    return common::json::FactoryJSONImpl().GetDeserializerJSON();
  }
  std::shared_ptr<common::json::SerializerJSON> GetSerializerJSON() override {
    return common::json::FactoryJSONImpl().GetSerializerJSON();
  }
  std::shared_ptr<common::clar::ServiceInit> GetServiceInit() override { return init_; }

 private:
  std::shared_ptr<FakeServiceInit> init_;
};

// The file access over the configuration file at `configPath`.
inline std::shared_ptr<config::CfgDal> DalFor(const std::string& configPath) {
  return config::GetSysStateConfigDal(std::make_shared<FakeDalDependencies>(configPath));
}

}  // namespace testkit
