#pragma once
// Cutting one fuzz input into the several texts a target feeds to the code under test.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzz {

// The first `count` - 1 NUL-separated parts of `input` and the rest as the last part; missing
// parts are empty. A NUL byte is the separator because it is rare in the texts fuzzed here, and
// seeds stay readable.
inline std::vector<std::string_view> Parts(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t end = input.find('\0');
    if (end == std::string_view::npos) break;
    parts.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  parts.push_back(input);
  parts.resize(count);
  return parts;
}

// The input of a command-output target: byte 0 tells which commands fail (bit i for the i-th, so
// "0" none, "1" the first, "2" the second, "3" both), the rest holds `count` NUL-separated texts:
// the outputs, or the error texts of the failing commands, then any files.
struct Scripted {
  std::uint8_t failing = 0;
  std::vector<std::string_view> texts;
  bool Fails(std::size_t i) const { return (failing >> i & 1) == 1; }
};

inline Scripted ScriptedFrom(std::string_view input, std::size_t count) {
  Scripted s;
  if (!input.empty()) {
    s.failing = static_cast<std::uint8_t>(input.front());
    input.remove_prefix(1);
  }
  s.texts = Parts(input, count);
  return s;
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
