/*
 * Checks a custom member's text is one JSON value, parses it and re-emits it through the encoder,
 * matching the surrounding layout.
 */
#include "common/json/fields.h"

namespace common::json {

using common::exception::Error;
using common::exception::Plain;

Error WriteRaw(Encoder& e, std::string_view text) {
  if (!Node::accept(text)) return Plain("invalid JSON text for a custom value: " + std::string(text));
  auto [node, err] = ParseFirstValue(text);
  if (err) return err;
  return e.Json(node);
}

}  // namespace common::json
