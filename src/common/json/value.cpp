/*
 * Runs a Value's write through a fresh Encoder; on error, any partial text is dropped.
 */
#include "common/json/value.h"

namespace common::json {

std::pair<std::string, common::exception::Error> Encode(const Value& v, Layout layout, bool escapeHTML) {
  Encoder e(layout, escapeHTML);
  if (auto err = v.Write(e)) return {std::string(), err};
  return {e.TakeText(), nullptr};
}

}  // namespace common::json
