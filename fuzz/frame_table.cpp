// The frame table reader over any bytes, as a damaged binary would hold them: the first 4 bytes
// pick the address to resolve, the rest is the table. Frames never hold a control character but
// their own tabs and line feeds, and every frame has its two lines.
#include "common/exception/frame_table.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/check.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t offset;
  std::memcpy(&offset, data, sizeof offset);
  // A buffer of exactly the table's size, so that the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data + 4, data + size);
  namespace frames = common::exception::frames;
  constexpr std::uintptr_t kLoadedAt = 0x10000;
  const auto table = frames::Table::Open(bytes.data(), bytes.size(), kLoadedAt);
  std::string out;
  frames::AppendFrames(table, out, offset, true);
  std::size_t lines = 0;
  for (const char c : out) {
    Check(c == '\t' || c == '\n' || static_cast<unsigned char>(c) >= 0x20, "a control character in a frame");
    lines += c == '\n';
  }
  Check(lines >= 2 && lines % 2 == 0 && lines <= 2 * frames::kMaxInlineDepth, "frames of two lines each");
  return 0;
}
