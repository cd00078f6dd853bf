#pragma once
// Layout of the frame table that tools/frame_table writes into an executable's ".ss_frames"
// section after the link, and that frame_table.cpp reads in place. Integers are little-endian.
//
// Header: the fields of `FrameTableHeader`, then the parts it points to, offsets from the start:
// - record blocks: `blockCount` pairs {u32 first address, u32 offset of the block in the record
//   stream}, sorted by address; each block holds up to kRecordsPerBlock records;
// - record stream: each record is a flag byte, the fields the flags name (varints), then the
//   varint distance from the previous record's address (from the block's first address for the
//   first record). A record's fields hold until the next record; every block starts with all
//   fields 0. Name, file and inlined call are ids plus one, 0 meaning none; the line is a zigzag
//   difference from the previous line;
// - names and paths: string sets. u32 count, u32 block count, then per block {u32 id of its first
//   string, u32 offset from the end of this array}, then the blocks. Strings are sorted; a block
//   holds up to kStringsPerBlock of them, each followed by a line feed, at most kMaxStringBlock
//   bytes in all, compressed as tokens: varint (length << 1), then that many bytes; or varint
//   (length << 1 | 1), then the varint distance back in the block's text to copy them from;
// - inlined calls: a u32 offset for each block of kInlinedPerBlock calls, from the end of these
//   offsets, then the blocks. Each call is four varints: how many calls before it is the call
//   that its code is inlined in (0: none, the call lies in the physical function), the name id of
//   the function the call lies in plus one, the file id of the call plus one, its line. A call's
//   own code is inlined into calls listed before it.
// Each part ends where the next begins: blocks, records, names, paths, inlined calls, in this
// order; a block of a part ends where the next block of that part begins.
// Addresses in records are offsets from `base`; `linkAddress` is where the linker put the table,
// so the distance to where it is at run time tells how far the binary was moved when loaded.
#include <cstdint>

namespace common::exception::frames {

inline constexpr std::uint32_t kMagic = 0x54465353;  // "SSFT"
inline constexpr std::uint32_t kVersion = 2;
inline constexpr std::uint32_t kRecordsPerBlock = 16;
inline constexpr std::uint32_t kStringsPerBlock = 32;
inline constexpr std::uint32_t kMaxStringBlock = 8192;
inline constexpr std::uint32_t kInlinedPerBlock = 16;

inline constexpr std::uint8_t kHasName = 1;
inline constexpr std::uint8_t kHasFile = 2;
inline constexpr std::uint8_t kHasLine = 4;
inline constexpr std::uint8_t kHasInline = 8;

struct FrameTableHeader {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint64_t linkAddress;
  std::uint64_t base;
  std::uint32_t end;  // offset past the last address with a record
  std::uint32_t blockCount;
  std::uint32_t blocksOffset;
  std::uint32_t recordsOffset;
  std::uint32_t namesOffset;
  std::uint32_t pathsOffset;
  std::uint32_t inlineCount;
  std::uint32_t inlinesOffset;
  std::uint32_t size;  // bytes of the whole table
  std::uint32_t reserved;
};

}  // namespace common::exception::frames
