#pragma once
// Request contexts: immutable, cheaply copied sets of values under typed keys, and the request
// identifiers (`contextData`) that log records take from them.
#include <any>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace common::contextutil {

// Request-scoped identifiers a request context may carry.
struct contextData {
  std::string PartnerID{};
  std::string UserID{};
  std::string CompanyID{};
  std::string SiteID{};
  std::string EndpointID{};
  std::string AgentID{};
  std::string ClientID{};
  std::string TransactionID{};
  std::string RequestID{};
};

// The key type under which a `contextData` is stored; the key itself is `correlationIDKey`.
enum class correlationIDType : int {};
inline constexpr correlationIDType correlationIDKey{0};

// A request context. The default one holds no values. Keys are integers or enumerations and
// match only when both their type and their value are equal.
class Context {
 public:
  Context() = default;

  // A context holding `value` under `key` and, for every other key, what this one holds.
  template <class K>
  requires std::is_integral_v<K> || std::is_enum_v<K> Context WithValue(K key, std::any value)
  const {
    return Context(std::make_shared<const Node>(
        Node{node_, typeid(K), static_cast<std::int64_t>(key), std::move(value)}));
  }

  // The value stored last under `key`, or null when there is none.
  template <class K>
  requires std::is_integral_v<K> || std::is_enum_v<K>
  const std::any* Value(K key) const { return find(typeid(K), static_cast<std::int64_t>(key)); }

 private:
  struct Node {
    std::shared_ptr<const Node> parent;
    std::type_index keyType;
    std::int64_t key;
    std::any value;
  };
  explicit Context(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  const std::any* find(std::type_index keyType, std::int64_t key) const;

  std::shared_ptr<const Node> node_;
};

// The `contextData` stored under `correlationIDKey`; all empty when `ctx` holds none there or
// holds a value of another type.
contextData GetData(const Context& ctx);

}  // namespace common::contextutil
