// The JSON documents the plugin reads from its files: one input decoded as the configuration
// record, as the checksum record and as the raw configuration map (the configuration route's
// view), each written back. What is written must read back and write again the same text, since
// the plugin rereads the files it writes.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/format/rfc3339.h"
#include "common/io/io.h"
#include "common/json/deserializer.h"
#include "common/json/serializer.h"
#include "fuzz/support/check.h"
#include "fuzz/support/input.h"
#include "fuzz/support/piece_reader.h"
#include "model/checksum_config.h"
#include "model/plugin_config.h"

namespace {

using fuzz::Check;

// An empty `T`; a map starts as an empty object, as the store makes it.
template <class T>
T Fresh() {
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    return nlohmann::json::object();
  } else {
    return T{};
  }
}

// Whether every time of `value` lies in the years 1 to 9999, the only ones RFC 3339 text holds. The
// plugin stores only the current time, so it never writes others.
template <class T>
bool TimesInTextRange(const T&) {
  return true;
}
bool TimesInTextRange(const model::ChecksumConfig& value) {
  constexpr std::int64_t kEndOf9999 = 253402300800;  // 10000-01-01T00:00:00Z
  return value.LastSnapshotSentAt.unix >= common::format::Time::kZeroUnix &&
         value.LastSnapshotSentAt.unix < kEndOf9999;
}

template <class T>
void RoundTrip(std::string_view input) {
  T value = Fresh<T>();
  fuzz::PieceReader in{std::string(input)};
  common::json::Deserialize(&value, in);

  common::io::StringWriter first;
  if (common::json::Serialize(first, value) != nullptr) return;  // a record without a JSON form
  Check(first.text.ends_with("}\n"), "written document is not one object and a line feed");
  if (!TimesInTextRange(value)) return;

  T again = Fresh<T>();
  fuzz::PieceReader written{first.text};
  Check(common::json::Deserialize(&again, written) == nullptr, "a written document does not read back");
  common::io::StringWriter second;
  Check(common::json::Serialize(second, again) == nullptr, "a document read back does not write");
  Check(second.text == first.text, "writing what was read back changes the document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  RoundTrip<model::SysStatePluginConfig>(input);
  RoundTrip<model::ChecksumConfig>(input);
  RoundTrip<nlohmann::json>(input);
  return 0;
}
