#pragma once
// The record types of structured log records and of LogEvent.
#include <chrono>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/format/format.h"

namespace common::runtime::logger {

// Additional named values of an event; any JSON value.
using Data = std::map<std::string, nlohmann::json>;

// Error details of an event.
struct Error {
  std::string ID{};
  std::string Message{};
  std::string Type{};
  std::string StackTrace{};
};

// One loggable event.
struct Event {
  std::chrono::system_clock::time_point Date{};
  std::string Source{};
  std::string LogLevel{};  // kind or level name, written as "Type"
  std::string Message{};
  std::string ID{};
  std::string Description{};
  std::int64_t Duration = 0;  // unit chosen by the caller
  std::optional<logger::Error> Error{};
  logger::Data Data{};
  std::optional<nlohmann::json> Audit{};
};

// Identifiers of the resource a record concerns.
struct Resource {
  std::string ClientID{};
  std::string PartnerID{};
  std::string CorrelationID{};
  std::string RequestID{};
  std::string UserID{};
  std::string CompanyID{};
  std::string SiteID{};
  std::string AgentID{};
  std::string EndpointID{};
};

struct Host {
  std::string Name{};
};

struct Service {
  std::string Name{};
  std::string Version{};
  std::string Owner{};
  std::string BuildNumber{};
  std::string CommitSHA{};
  std::string BuildVersion{};
  std::string Environment{};
};

// An event with the resource it concerns.
struct LogContent {
  logger::Event Event{};
  logger::Resource Resource{};
};

// A logger's optional data item, added to the event data of its JSON records.
struct eventData {
  std::string key{};
  nlohmann::json value{};
};

// Renderings for the formatter: "%v" prints field values in braces, "%+v" adds field names
// ("{Event:{Date:... Source: ...} Resource:{ClientID: ...}}").
void FormatValue(std::string& out, const Error& e, common::format::Verb verb);
void FormatValue(std::string& out, const Event& e, common::format::Verb verb);
void FormatValue(std::string& out, const Resource& r, common::format::Verb verb);
void FormatValue(std::string& out, const LogContent& c, common::format::Verb verb);

}  // namespace common::runtime::logger
