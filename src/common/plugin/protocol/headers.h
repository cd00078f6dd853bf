#pragma once
// Header fields and request parameters of plugin messages.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace common::plugin::protocol {

// A header name as used for lookup.
using HeaderKey = std::string;

// Header names of the plugin's messages.
inline constexpr char kRequestIdHeader[] = "X-Request-Id";  // the transaction identifier
inline constexpr char kContentTypeHeader[] = "Content-Type";
inline constexpr char kErrorCodeHeader[] = "Orvanta-Plugin-Error-Code";  // an error response's message
inline constexpr char kBrokerPathHeader[] =
    "Orvanta-Plugin-Broker-Path";  // where the agent forwards an answer
inline constexpr char kPersistDataHeader[] = "Orvanta-Plugin-Persist-Data";  // whether the agent stores it

// Named request parameters.
using Parameters = std::map<std::string, std::vector<std::string>>;

// Header fields of a message: each name with its values in order. Keys compare exactly, letter
// case included, so received headers are looked up under their canonical name ("X-Request-Id").
class Headers : public std::map<HeaderKey, std::vector<std::string>> {
 public:
  using map::map;

  // The first value under `key`, or "" when the key is missing or holds no value.
  std::string GetKeyValue(const HeaderKey& key) const;
  // The values under `key`; none when the key is missing.
  std::optional<std::vector<std::string>> GetKeyValues(const HeaderKey& key) const;
  // Replaces whatever `key` held by the single value `value`.
  void SetKeyValue(const HeaderKey& key, std::string value);
  // Replaces whatever `key` held by `values`.
  void SetKeyValues(const HeaderKey& key, std::vector<std::string> values);
};

}  // namespace common::plugin::protocol
