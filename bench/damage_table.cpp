// Damaged copies of a frame table, as a worn flash or a botched update would leave one in a
// binary: reads the table's used bytes (TABLE) and writes COPIES files DIR/NNN of the same size,
// each with one kind of damage, and a line "NNN KIND DETAILS" for each on standard output. Copy N
// is the same for any COPIES: its damage comes from a generator seeded with N.
// Usage: damage_table TABLE COPIES DIR
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/exception/frame_table_format.h"

namespace {

using common::exception::frames::FrameTableHeader;
using common::exception::frames::kInlinedPerBlock;

using Bytes = std::vector<unsigned char>;

std::uint32_t U32(const Bytes& t, std::size_t at) {
  std::uint32_t v = 0;
  if (at + 4 <= t.size()) std::memcpy(&v, t.data() + at, 4);
  return v;
}

void SetU32(Bytes& t, std::size_t at, std::uint32_t v) {
  if (at + 4 <= t.size()) std::memcpy(t.data() + at, &v, 4);
}

// Sets the u32 at `at` and tells how it changed.
std::string Change(Bytes& t, std::size_t at, std::uint32_t now) {
  const std::uint32_t was = U32(t, at);
  SetU32(t, at, now);
  return "u32 at " + std::to_string(at) + " from " + std::to_string(was) + " to " + std::to_string(now);
}

// Byte offsets of the header fields that the damage aims at.
constexpr std::size_t kEnd = offsetof(FrameTableHeader, end);
constexpr std::size_t kBlockCount = offsetof(FrameTableHeader, blockCount);
constexpr std::size_t kBlocksOffset = offsetof(FrameTableHeader, blocksOffset);
constexpr std::size_t kNamesOffset = offsetof(FrameTableHeader, namesOffset);
constexpr std::size_t kPathsOffset = offsetof(FrameTableHeader, pathsOffset);
constexpr std::size_t kInlineCount = offsetof(FrameTableHeader, inlineCount);
constexpr std::size_t kInlinesOffset = offsetof(FrameTableHeader, inlinesOffset);
constexpr std::size_t kSize = offsetof(FrameTableHeader, size);
constexpr std::size_t kHeaderBytes = sizeof(FrameTableHeader);

class Damage {
 public:
  Damage(Bytes& table, unsigned seed) : t_(table), rng_(seed) {}

  // Below `n` (n > 0). The modulo's bias is of no matter here; its result is the same everywhere.
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

  std::string Flips() {
    const std::uint32_t n = 1 + Below(16);
    std::string where;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t at = Below(Size());
      t_[at] ^= static_cast<unsigned char>(1 + Below(255));
      where += " " + std::to_string(at);
    }
    return "bytes changed at" + where;
  }

  std::string ZeroedRun() {
    const std::uint32_t n = 1u << Below(13);
    const std::uint32_t at = Below(Size());
    std::memset(t_.data() + at, 0, std::min<std::size_t>(n, t_.size() - at));
    return std::to_string(n) + " bytes zeroed at " + std::to_string(at);
  }

  // A count or a length cut short, as if the table had been written only in part.
  std::string Truncated() {
    static constexpr std::size_t kLengths[] = {kSize, kEnd, kBlockCount, kInlineCount};
    const std::size_t which = Below(6);
    const std::size_t at = which < 4 ? kLengths[which] : U32(t_, which == 4 ? kNamesOffset : kPathsOffset);
    const std::uint32_t was = U32(t_, at);
    return Change(t_, at, was == 0 ? 0 : Below(was));
  }

  std::string HeaderField() {
    const std::size_t at = 8 + 4 * Below((kHeaderBytes - 8) / 4);
    const std::uint32_t was = U32(t_, at);
    std::uint32_t now = 0;
    switch (Below(4)) {
      case 0:
        now = was + 1 + Below(64);
        break;
      case 1:
        now = was - 1 - Below(64);
        break;
      case 2:
        now = static_cast<std::uint32_t>(rng_());
        break;
      default:
        now = Below(2) ? 0 : 0xffffffffu;
    }
    return Change(t_, at, now);
  }

  // Tokens of no length (a literal or a copy) at the start of string blocks, where a token begins.
  std::string EmptyTokens() {
    const std::uint32_t set = U32(t_, Below(2) ? kNamesOffset : kPathsOffset);
    const std::uint32_t blocks = U32(t_, set + 4);
    const std::size_t text = set + 8 + std::size_t{blocks} * 8;
    const std::uint32_t n = 1 + Below(4);
    std::string where;
    for (std::uint32_t i = 0; i < n && blocks > 0; ++i) {
      const std::uint32_t block = Below(blocks);
      const std::size_t at = text + U32(t_, set + 12 + std::size_t{block} * 8);
      if (at < t_.size()) t_[at] = static_cast<unsigned char>(Below(2));
      where += " " + std::to_string(at);
    }
    return "empty tokens at" + where;
  }

  // An entry of an index (record blocks, string blocks, inlined call blocks) moved or replaced.
  std::string IndexEntry() {
    std::size_t at = 0;
    std::uint32_t entries = 0;
    switch (Below(3)) {
      case 0:
        at = U32(t_, kBlocksOffset);
        entries = 2 * U32(t_, kBlockCount);
        break;
      case 1: {
        const std::uint32_t set = U32(t_, Below(2) ? kNamesOffset : kPathsOffset);
        at = set + 8;
        entries = 2 * U32(t_, set + 4);
        break;
      }
      default:
        at = U32(t_, kInlinesOffset);
        entries = (U32(t_, kInlineCount) + kInlinedPerBlock - 1) / kInlinedPerBlock;
    }
    if (entries == 0) return "no index entry to change";
    at += 4 * std::size_t{Below(entries)};
    const std::uint32_t was = U32(t_, at);
    return Change(t_, at, Below(2) ? was + Below(64) - 32 : static_cast<std::uint32_t>(rng_()));
  }

 private:
  std::uint32_t Size() const { return static_cast<std::uint32_t>(t_.size()); }

  Bytes& t_;
  std::mt19937 rng_;
};

// Copy N has the kind of damage N modulo their number.
struct Kind {
  const char* name;
  std::string (Damage::*make)();
};
constexpr Kind kKinds[] = {{"flips", &Damage::Flips},
                           {"zeroed-run", &Damage::ZeroedRun},
                           {"truncated", &Damage::Truncated},
                           {"header", &Damage::HeaderField},
                           {"empty-tokens", &Damage::EmptyTokens},
                           {"index", &Damage::IndexEntry}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: damage_table TABLE COPIES DIR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const Bytes intact{std::istreambuf_iterator<char>(in), {}};
  if (intact.size() < kHeaderBytes) {
    std::fprintf(stderr, "%s: no frame table\n", argv[1]);
    return 1;
  }
  const int copies = std::stoi(argv[2]);
  for (int i = 0; i < copies; ++i) {
    Bytes table = intact;
    Damage damage(table, static_cast<unsigned>(i));
    const Kind& kind = kKinds[static_cast<std::size_t>(i) % std::size(kKinds)];
    const std::string details = (damage.*kind.make)();
    char name[16];
    std::snprintf(name, sizeof name, "%03d", i);
    std::ofstream out(std::string(argv[3]) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    if (!out) {
      std::fprintf(stderr, "%s/%s: cannot write\n", argv[3], name);
      return 1;
    }
    std::printf("%s %s %s\n", name, kind.name, details.c_str());
  }
  return 0;
}
