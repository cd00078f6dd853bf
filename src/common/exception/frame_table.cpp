#include "common/exception/frame_table.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace common::exception::frames {
namespace {

std::uint32_t U32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Bounded reading of one block: every read past its end fails instead of reading beyond it.
class Reader {
 public:
  Reader(const unsigned char* at, const unsigned char* end) : at_(at), end_(end) {}
  bool Varint(std::uint32_t& v) {
    v = 0;
    for (int shift = 0; shift < 35 && at_ < end_; shift += 7) {
      const unsigned char b = *at_++;
      v |= static_cast<std::uint32_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool Byte(unsigned char& b) {
    if (at_ >= end_) return false;
    b = *at_++;
    return true;
  }
  bool View(std::string_view& out, std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) return false;
    out = std::string_view(reinterpret_cast<const char*>(at_), n);
    at_ += n;
    return true;
  }

 private:
  const unsigned char* at_;
  const unsigned char* end_;
};

// Whether `bytes` from `offset` lie within `limit`.
bool Within(std::uint64_t offset, std::uint64_t bytes, std::uint64_t limit) {
  return offset <= limit && bytes <= limit - offset;
}

// The last of `count` entries of `stride` bytes, whose first u32 are sorted, at or before `key`.
std::uint32_t LastAtOrBefore(const unsigned char* entries, std::uint32_t count, std::size_t stride,
                             std::uint32_t key) {
  std::uint32_t lo = 0;
  std::uint32_t hi = count;
  while (hi - lo > 1) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (U32(entries + std::size_t{mid} * stride) <= key) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

std::uint64_t Unzigzag(std::uint32_t v) { return (v >> 1) ^ (0 - static_cast<std::uint64_t>(v & 1)); }

// Counted in 64 bits: a damaged count near 2^32 must not wrap to a few blocks.
std::uint32_t InlinedBlocks(std::uint32_t calls) {
  return static_cast<std::uint32_t>((std::uint64_t{calls} + kInlinedPerBlock - 1) / kInlinedPerBlock);
}

}  // namespace

std::optional<Table> Table::Open(const unsigned char* data, std::size_t size, std::uintptr_t loadedAt) {
  FrameTableHeader h;
  if (size < sizeof h) return std::nullopt;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != kMagic || h.version != kVersion || h.size > size || h.size < sizeof h) return std::nullopt;
  // The parts in their order, each ending where the next begins. The record blocks begin right
  // after the header and end where the records begin: a damaged count or offset there would leave
  // a table that reads, but sends addresses to the wrong records.
  if (h.blocksOffset != sizeof h ||
      std::uint64_t{h.blocksOffset} + std::uint64_t{h.blockCount} * 8 != h.recordsOffset ||
      !Within(h.recordsOffset, 0, h.namesOffset) || !Within(h.namesOffset, 8, h.pathsOffset) ||
      !Within(h.pathsOffset, 8, h.inlinesOffset) ||
      !Within(h.inlinesOffset, std::uint64_t{InlinedBlocks(h.inlineCount)} * 4, h.size)) {
    return std::nullopt;
  }
  const std::uintptr_t base =
      loadedAt - static_cast<std::uintptr_t>(h.linkAddress) + static_cast<std::uintptr_t>(h.base);
  return Table(data, h, base);
}

bool Table::AppendString(std::string& out, std::uint32_t setOffset, std::uint32_t setEnd,
                         std::uint32_t id) const {
  const unsigned char* set = data_ + setOffset;
  const std::uint32_t count = U32(set);
  const std::uint32_t blocks = U32(set + 4);
  if (id == 0 || id > count || blocks == 0 || !Within(setOffset + 8, std::uint64_t{blocks} * 8, setEnd)) {
    return false;
  }
  const std::uint32_t index = id - 1;
  const std::uint32_t block = LastAtOrBefore(set + 8, blocks, 8, index);
  const std::uint32_t first = U32(set + 8 + std::size_t{block} * 8);
  const std::uint32_t offset = U32(set + 12 + std::size_t{block} * 8);
  const unsigned char* strings = set + 8 + std::size_t{blocks} * 8;
  const std::size_t room = static_cast<std::size_t>(data_ + setEnd - strings);
  const std::size_t blockEnd = block + 1 < blocks ? U32(set + 20 + std::size_t{block} * 8) : room;
  if (first > index || offset > blockEnd || blockEnd > room) return false;
  // The block's text is decoded up to the end of the string asked for.
  char text[kMaxStringBlock];
  std::size_t length = 0;
  std::size_t start = 0;    // of the string being decoded
  std::size_t scanned = 0;  // text searched for the ends of strings
  std::uint32_t current = first;
  Reader r(strings + offset, strings + blockEnd);
  while (true) {
    std::uint32_t token = 0;
    if (!r.Varint(token)) return false;
    const std::size_t n = token >> 1;
    // Every token adds text, so that a block costs at most its bounded text to decode.
    if (n == 0 || n > sizeof text - length) return false;
    if (token & 1) {
      std::uint32_t distance = 0;
      if (!r.Varint(distance) || distance == 0 || distance > length) return false;
      if (distance >= n) {
        std::memcpy(text + length, text + length - distance, n);
        length += n;
      } else {
        // The copy overlaps what it writes: a repeated run.
        for (std::size_t i = 0; i < n; ++i, ++length) text[length] = text[length - distance];
      }
    } else {
      std::string_view bytes;
      if (!r.View(bytes, n)) return false;
      std::memcpy(text + length, bytes.data(), n);
      length += n;
    }
    // Whole strings decoded so far: skip to the one asked for.
    while (const void* lf = std::memchr(text + scanned, '\n', length - scanned)) {
      scanned = static_cast<std::size_t>(static_cast<const char*>(lf) - text) + 1;
      if (current == index) {
        const std::string_view found(text + start, scanned - 1 - start);
        for (const char c : found) {
          if (static_cast<unsigned char>(c) < 0x20) return false;
        }
        out.append(found);
        return true;
      }
      ++current;
      start = scanned;
    }
    scanned = length;
  }
}

bool Table::Lookup(std::uintptr_t address, Location& out) const {
  const FrameTableHeader& h = header_;
  const std::uintptr_t offset = address - base_;
  if (address < base_ || offset >= h.end || h.blockCount == 0) return false;
  const unsigned char* blocks = data_ + h.blocksOffset;
  const std::uint32_t block = LastAtOrBefore(blocks, h.blockCount, 8, static_cast<std::uint32_t>(offset));
  std::uint32_t at = U32(blocks + std::size_t{block} * 8);
  const std::uint32_t start = U32(blocks + std::size_t{block} * 8 + 4);
  const std::uint32_t room = h.namesOffset - h.recordsOffset;
  const std::uint32_t end = block + 1 < h.blockCount ? U32(blocks + std::size_t{block} * 8 + 12) : room;
  if (at > offset || start > end || end > room) return false;
  Reader r(data_ + h.recordsOffset + start, data_ + h.recordsOffset + end);
  Location current;
  Location found;
  bool any = false;
  for (std::uint32_t i = 0; i < kRecordsPerBlock; ++i) {
    unsigned char flags = 0;
    std::uint32_t distance = 0;
    std::uint32_t lineStep = 0;
    // The last block ends in the padding before the names: a record cut short ends the block.
    if (!r.Byte(flags) || ((flags & kHasName) && !r.Varint(current.name)) ||
        ((flags & kHasFile) && !r.Varint(current.file)) || ((flags & kHasLine) && !r.Varint(lineStep)) ||
        ((flags & kHasInline) && !r.Varint(current.inlined)) || !r.Varint(distance)) {
      break;
    }
    current.line = static_cast<std::uint32_t>(current.line + Unzigzag(lineStep));
    if (distance > offset - at) break;
    at += distance;
    found = current;
    any = true;
  }
  if (!any || found.name == 0) return false;
  out = found;
  return true;
}

bool Table::InlinedCall(std::uint32_t inlined, Location& out) const {
  if (inlined == 0 || inlined > header_.inlineCount) return false;
  const std::uint32_t index = inlined - 1;
  const std::uint32_t blocks = InlinedBlocks(header_.inlineCount);
  const unsigned char* offsets = data_ + header_.inlinesOffset;
  const unsigned char* stream = offsets + std::size_t{blocks} * 4;
  const std::size_t room = static_cast<std::size_t>(data_ + header_.size - stream);
  const std::uint32_t block = index / kInlinedPerBlock;
  const std::uint32_t start = U32(offsets + std::size_t{block} * 4);
  const std::size_t end = block + 1 < blocks ? U32(offsets + std::size_t{block} * 4 + 4) : room;
  if (start > end || end > room) return false;
  Reader r(stream + start, stream + end);
  for (std::uint32_t i = index - index % kInlinedPerBlock; i <= index; ++i) {
    std::uint32_t back = 0;
    if (!r.Varint(back) || !r.Varint(out.name) || !r.Varint(out.file) || !r.Varint(out.line) || back > i) {
      return false;
    }
    out.inlined = back == 0 ? 0 : i - back + 1;
  }
  return true;
}

bool Table::AppendName(std::string& out, std::uint32_t name) const {
  return AppendString(out, header_.namesOffset, header_.pathsOffset, name);
}

bool Table::AppendPath(std::string& out, std::uint32_t file) const {
  return AppendString(out, header_.pathsOffset, header_.inlinesOffset, file);
}

namespace {

void AppendFrame(const Table* table, std::string& out, const Location& at) {
  out += "\t\t";
  if (table == nullptr || !table->AppendName(out, at.name)) out += "unknown";
  out += "\n\t";
  std::uint32_t line = at.line;
  if (table == nullptr || !table->AppendPath(out, at.file)) {
    out += "unknown";
    line = 0;
  }
  out += ':';
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, line).ptr);
  out += '\n';
}

}  // namespace

void AppendFrames(const std::optional<Table>& table, std::string& out, std::uintptr_t address,
                  bool wholeChain) {
  Location at;
  if (!table || !table->Lookup(address, at)) {
    AppendFrame(nullptr, out, at);
    return;
  }
  AppendFrame(&*table, out, at);
  if (!wholeChain) return;
  for (int depth = 1; at.inlined != 0 && depth < kMaxInlineDepth; ++depth) {
    if (!table->InlinedCall(at.inlined, at)) break;
    AppendFrame(&*table, out, at);
  }
}

}  // namespace common::exception::frames
