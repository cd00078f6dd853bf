/*
 * Finds context values by walking from the newest node back to the root.
 */
#include "common/contextutil/context.h"

namespace common::contextutil {

const std::any* Context::find(std::type_index keyType, std::int64_t key) const {
  for (const Node* n = node_.get(); n != nullptr; n = n->parent.get()) {
    // The first match is the newest, so a later WithValue hides earlier ones.
    if (n->keyType == keyType && n->key == key) return &n->value;
  }
  return nullptr;
}

contextData GetData(const Context& ctx) {
  const std::any* value = ctx.Value(correlationIDKey);
  if (value == nullptr) return {};
  const auto* data = std::any_cast<contextData>(value);
  return data != nullptr ? *data : contextData{};
}

}  // namespace common::contextutil
