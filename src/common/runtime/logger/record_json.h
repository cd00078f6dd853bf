#pragma once
// JSON texts of log records: arbitrary values, the structured encoder's object form of each record
// type and of a whole record's members, and the standard form.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/runtime/logger/caller.h"
#include "common/runtime/logger/record.h"

namespace common::runtime::logger {

// Appends `value` as compact JSON (object keys in sorted order). Returns false, with `out` in an
// unspecified state, when the value has no JSON form (a NaN or infinite number, binary data).
bool AppendJSON(std::string& out, const nlohmann::json& value, bool escapeHTML);

// Appends the object the structured encoder writes for a record: text fields only when not
// empty, the error identifier as "ID", resource keys spelled "...Id" with "RequestId" last, and
// each Data entry spliced into the event object. A Data or Audit value without JSON form is
// replaced by "<key>Error" holding the reason.
void AppendEncoded(std::string& out, const Event& event);
void AppendEncoded(std::string& out, const Host& host);
void AppendEncoded(std::string& out, const Service& service);
void AppendEncoded(std::string& out, const Resource& resource);

// The standard compact JSON form of `content` ("Event" and "Resource" always present, Data keys
// sorted, '<' '>' '&' escaped); none when a Data or Audit value has no JSON form.
std::optional<std::string> StandardJSON(const LogContent& content);

// The caller as the encoder writes it: the path after its second-to-last "/" (whole with fewer
// than two), ":" and the line.
std::string ShortCaller(const CallSite& site);

// The members of one structured record: the "Event", "Host", "Service" and "Resource" objects.
std::string RecordMembers(const Event& event, const Host& host, const Service& service,
                          const Resource& resource);

}  // namespace common::runtime::logger
