/*
 * Keeps the process's named loggers in one map, built lazily, from name to shared logger. Register
 * is the single path that constructs a logger and stores it. Create and Update look up the name of
 * a resolved configuration. GetViaName creates a logger on a miss only for the executable name.
 */
#include "common/runtime/logger/registry.h"

#include <map>

#include "common/format/format.h"
#include "common/runtime/logger/logger_impl.h"
#include "common/runtime/util/process.h"

namespace common::runtime::logger {
namespace {

using Registry = std::map<std::string, std::shared_ptr<loggerImpl>, std::less<>>;

std::shared_ptr<loggerImpl> Register(Registry& registry, Config config) {
  const std::string name = config.Name;
  // The name is copied first because `config` is moved into the logger and can't be read after the
  // move.
  auto log = std::make_shared<loggerImpl>(std::move(config), format::SystemNow);
  // emplace leaves an existing entry untouched, so Create checks for the name before calling this.
  registry.emplace(name, log);
  return log;
}

Registry& Loggers() {
  // A function-local static builds the map and its discard logger on the first call only. The
  // registry therefore exists before any use, whatever the static initialisation order.
  static Registry registry = [] {
    Registry initial;
    Config discard;
    discard.Name = "Discard-Logger";
    discard.Destination = DISCARD;
    discard.setLogFormat();
    Register(initial, std::move(discard));
    return initial;
  }();
  return registry;
}

}  // namespace

LoggerNotFound::LoggerNotFound(std::string_view name)
    : std::runtime_error(common::format::Sprintf("logger with Name: %s does not exist", name)) {}

std::pair<std::shared_ptr<Log>, common::exception::Error> Create(Config config) {
  Registry& registry = Loggers();
  // Defaults are resolved before the lookup, so the name searched and the configuration registered
  // are the resolved ones.
  config.setLogFormat();
  if (const auto it = registry.find(config.name()); it != registry.end()) {
    return {it->second,
            common::exception::Plain(common::format::Sprintf(
                "LoggerAlreadyInitialized for name :: %s and File :: %s", config.Name, config.fileName()))};
  }
  return {Register(registry, std::move(config)), nullptr};
}

std::pair<std::shared_ptr<Log>, common::exception::Error> Update(Config config) {
  Registry& registry = Loggers();
  const auto it = registry.find(config.name());
  if (it == registry.end()) return Create(std::move(config));
  it->second->update(std::move(config));
  return {it->second, nullptr};
}

std::shared_ptr<Log> GetViaName(std::string_view name) {
  const std::string& executable = util::ProcessName();
  if (name.empty()) name = executable;
  Registry& registry = Loggers();
  if (const auto it = registry.find(name); it != registry.end()) return it->second;
  // Any other miss throws. Create with a default Config registers under the executable name, so
  // later calls find that logger instead of creating again.
  if (name != executable) throw LoggerNotFound(name);
  return Create(Config{}).first;
}

std::shared_ptr<Log> Get() { return GetViaName(util::ProcessName()); }

}  // namespace common::runtime::logger
