#pragma once
// The process-wide registry of named loggers. It is made on first use, holding a logger named
// "Discard-Logger" that drops everything. Entries are never removed. The registry has no lock:
// Create, Update, Get and GetViaName must not run concurrently (start-up runs them on one thread).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "common/exception/error.h"
#include "common/runtime/logger/config.h"

namespace common::runtime::logger {

class Log;

// Registers and returns a logger for `config` (Name defaults to the executable name, LogFormat
// to "Text"). When the name is taken, returns the registered logger unchanged with the error
// "LoggerAlreadyInitialized for name :: <name> and File :: <file name of `config`>".
std::pair<std::shared_ptr<Log>, common::exception::Error> Create(Config config);

// Gives the logger registered under the name of `config` that configuration, writer, service
// record and encoder, in place: every holder sees the change. Host name and filler stay.
// Creates it as Create does when the name is not registered.
std::pair<std::shared_ptr<Log>, common::exception::Error> Update(Config config);

// The logger registered under `name` (empty: the executable name). For the executable name an
// unregistered logger is created with all defaults (destination FILE, text format, INFO).
// The one place the system raises: any other unknown name throws LoggerNotFound.
std::shared_ptr<Log> GetViaName(std::string_view name);

// GetViaName of the executable name.
std::shared_ptr<Log> Get();

// Thrown by GetViaName: "logger with Name: <name> does not exist".
class LoggerNotFound : public std::runtime_error {
 public:
  explicit LoggerNotFound(std::string_view name);
};

}  // namespace common::runtime::logger
