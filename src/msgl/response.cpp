/*
 * Builds the handlers' success responses, encodes system-state records through the indented JSON
 * marshaller, and merges a configuration update into the stored configuration map.
 */
#include "msgl/response.h"

#include "systemState/system_state_json.h"

namespace msgl {

using common::plugin::protocol::kBrokerPathHeader;
using common::plugin::protocol::kContentTypeHeader;
using common::plugin::protocol::kPersistDataHeader;
using common::plugin::protocol::kRequestIdHeader;
using common::plugin::protocol::Response;

std::unique_ptr<Response> createResponseBody(std::optional<std::string> body, const std::string& brokerPath,
                                             const std::string& persist, const std::string& transactionID) {
  auto response = common::plugin::protocol::NewResponse();
  // Presence decides the status, not content: a body holding an empty string still answers 200
  // with an empty body, and no body answers 204.
  response->Status = body ? 200 : 204;
  if (body) response->Body = common::io::StringReader(std::move(*body));
  // The content type is set also on a 204 that has no body.
  response->Headers.SetKeyValue(kContentTypeHeader, "text/json");
  if (!brokerPath.empty()) response->Headers.SetKeyValue(kBrokerPathHeader, brokerPath);
  if (!persist.empty()) response->Headers.SetKeyValue(kPersistDataHeader, persist);
  response->Headers.SetKeyValue(kRequestIdHeader, transactionID);
  response->TransactionID = transactionID;
  return response;
}

std::pair<std::string, Error> marshalJSON(const systemState::SystemStateCollection& record) {
  return systemState::MarshalIndented(record);
}

nlohmann::json& copyMapValue(nlohmann::json& stored, const nlohmann::json& update) {
  // An update that is not an object (null, a number, a list) changes nothing and returns stored as
  // it was, even when stored is not an object.
  if (!update.is_object()) return stored;
  // Both are maps of the configuration file; a value that is none (null) becomes an empty one.
  if (!stored.is_object()) stored = nlohmann::json::object();
  for (const auto& [key, value] : update.items()) {
    const auto held = stored.find(key);
    // Example: stored {"urlSuffix":{"a":"x","b":"y"}} updated with {"urlSuffix":{"a":"z"}} gives
    // {"urlSuffix":{"a":"z","b":"y"}}, while an update of {"urlSuffix":[1]} replaces the whole
    // map.
    if (held != stored.end() && held->is_object() && value.is_object()) {
      copyMapValue(*held, value);
    } else {
      stored[key] = value;
    }
  }
  return stored;
}

}  // namespace msgl
