#pragma once
// The pieces the route handlers build their answers from.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "common/exception/error.h"
#include "common/plugin/protocol/message.h"
#include "systemState/system_state.h"

namespace msgl {

using common::exception::Error;

// A success answer: "Content-Type" "text/json"; "Orvanta-Plugin-Broker-Path" and
// "Orvanta-Plugin-Persist-Data" only when not empty; "X-Request-Id" and TransactionID the
// identifier, also when empty. Status 200 with `body`, 204 without one (an empty body is a body).
std::unique_ptr<common::plugin::protocol::Response> createResponseBody(std::optional<std::string> body,
                                                                       const std::string& brokerPath,
                                                                       const std::string& persist,
                                                                       const std::string& transactionID);

// The record as indented JSON (three spaces per level, "<", ">" and "&" as themselves) with one
// final line break, or the encoding error.
std::pair<std::string, Error> marshalJSON(const systemState::SystemStateCollection& record);

// Merges `update` into `stored`, member by member: an object onto an object merges recursively,
// any other value replaces the stored one whole (lists included); keys only in `stored` stay.
// Returns `stored`.
nlohmann::json& copyMapValue(nlohmann::json& stored, const nlohmann::json& update);

}  // namespace msgl
