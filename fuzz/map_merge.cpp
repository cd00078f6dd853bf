// The configuration route's update: a stored configuration map and an update map, both decoded as
// the route decodes them, merged member by member. Every key of the result comes from one of the
// two; an update member replaces the stored one whole unless both are objects, which merge the
// same way one level down; stored members the update does not name stay as they were.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/io/io.h"
#include "common/json/deserializer.h"
#include "common/json/serializer.h"
#include "fuzz/support/check.h"
#include "fuzz/support/input.h"
#include "msgl/response.h"

namespace {

using fuzz::Check;

nlohmann::json Decode(std::string_view text) {
  nlohmann::json map = nlohmann::json::object();
  auto in = common::io::StringReader(std::string(text));
  common::json::Deserialize(&map, *in);
  return map;
}

void CheckMerged(const nlohmann::json& stored, const nlohmann::json& update, const nlohmann::json& merged) {
  Check(merged.is_object(), "a merge that is not an object");
  for (const auto& [key, value] : merged.items()) {
    const auto fromUpdate = update.find(key);
    const auto fromStored = stored.find(key);
    if (fromUpdate == update.end()) {
      Check(fromStored != stored.end(), "a merged key in neither map");
      Check(value == *fromStored, "a stored member the update does not name changed");
    } else if (fromStored != stored.end() && fromStored->is_object() && fromUpdate->is_object()) {
      CheckMerged(*fromStored, *fromUpdate, value);
    } else {
      Check(value == *fromUpdate, "an update member did not replace the stored one whole");
    }
  }
  for (const auto& [key, value] : stored.items()) Check(merged.contains(key), "a stored key was lost");
  for (const auto& [key, value] : update.items()) Check(merged.contains(key), "an update key was lost");
}

bool Writes(const nlohmann::json& map) {
  common::io::StringWriter out;
  return common::json::Serialize(out, map) == nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::Parts(fuzz::AsText(data, size), 2);
  const nlohmann::json stored = Decode(parts[0]);
  const nlohmann::json update = Decode(parts[1]);

  nlohmann::json merged = stored;
  nlohmann::json& result = msgl::copyMapValue(merged, update);
  Check(&result == &merged, "the merge returned another map than the stored one");
  CheckMerged(stored, update, merged);
  // What the store could write before the merge it can write after it.
  if (Writes(stored) && Writes(update)) Check(Writes(merged), "a merge of writable maps does not write");
  return 0;
}
