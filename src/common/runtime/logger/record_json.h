#pragma once
// JSON texts of the record types: the structured encoder's object form and the standard form.
#include <optional>
#include <string>

#include "common/runtime/logger/record.h"

namespace common::runtime::logger {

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

}  // namespace common::runtime::logger
