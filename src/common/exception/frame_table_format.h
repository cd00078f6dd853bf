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
// - names and paths: string sets. u32 count, u32 block count, then the blocks' u32 offsets from
//   the end of that offset array, then the blocks. Strings are sorted; each block holds up to
//   kStringsPerBlock strings as {varint bytes shared with the previous string of the block,
//   varint length of the rest, the rest}, so the first string of a block is whole;
// - inlined calls: `inlineCount` triples of u32 {the call that this call's code is inlined in, plus
//   one (0: the call lies in the physical function), file id of the call plus one, its line}.
// Addresses in records are offsets from `base`; `linkAddress` is where the linker put the table,
// so the distance to where it is at run time tells how far the binary was moved when loaded.
#include <cstdint>

namespace common::exception::frames {

inline constexpr std::uint32_t kMagic = 0x54465353;  // "SSFT"
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kRecordsPerBlock = 16;
inline constexpr std::uint32_t kStringsPerBlock = 16;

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
