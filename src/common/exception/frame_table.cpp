#include "common/exception/frame_table.h"

#include <cstring>
#include <string_view>

#include "common/exception/frame_table_format.h"

namespace common::exception::frames {
namespace {

// The space the table is written into after the link. Zero until then, and in a binary whose
// section was replaced by a tool that kept only its size.
[[gnu::used, gnu::section(".ss_frames")]] alignas(8) const unsigned char reserved[SS_FRAME_TABLE_BYTES] = {};

std::uint32_t U32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Bounded reading of the table: every read past its end fails instead of reading beyond it.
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

struct Table {
  const unsigned char* data;
  FrameTableHeader header;
  std::uintptr_t base;  // run-time address of record offset 0
};

bool Within(std::uint32_t offset, std::uint64_t bytes, std::uint32_t size) {
  return offset <= size && bytes <= size - offset;
}

// The table, when it is present and its parts lie within it.
bool Open(Table& t) {
  const unsigned char* data = reserved;
  // The contents are written after the compiler saw them as zeros: read what is there.
  asm("" : "+r"(data));
  std::memcpy(&t.header, data, sizeof t.header);
  const FrameTableHeader& h = t.header;
  if (h.magic != kMagic || h.version != kVersion || h.size > sizeof reserved || h.size < sizeof h)
    return false;
  if (!Within(h.blocksOffset, std::uint64_t{h.blockCount} * 8, h.size) ||
      !Within(h.recordsOffset, 0, h.size) || !Within(h.namesOffset, 8, h.size) ||
      !Within(h.pathsOffset, 8, h.size) ||
      !Within(h.inlinesOffset, (std::uint64_t{h.inlineCount} + kInlinedPerBlock - 1) / kInlinedPerBlock * 4,
              h.size)) {
    return false;
  }
  t.data = data;
  t.base = reinterpret_cast<std::uintptr_t>(data) - static_cast<std::uintptr_t>(h.linkAddress) +
           static_cast<std::uintptr_t>(h.base);
  return true;
}

bool AppendString(const Table& t, std::string& out, std::uint32_t setOffset, std::uint32_t id) {
  const unsigned char* set = t.data + setOffset;
  const std::uint32_t count = U32(set);
  const std::uint32_t blocks = U32(set + 4);
  if (id == 0 || id > count || blocks == 0 ||
      !Within(setOffset + 8, std::uint64_t{blocks} * 8, t.header.size)) {
    return false;
  }
  const std::uint32_t index = id - 1;
  // The last block whose first string is at or before the one asked for.
  std::uint32_t lo = 0;
  std::uint32_t hi = blocks;
  while (hi - lo > 1) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (U32(set + 8 + std::size_t{mid} * 8) <= index) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const std::uint32_t first = U32(set + 8 + std::size_t{lo} * 8);
  const std::uint32_t offset = U32(set + 12 + std::size_t{lo} * 8);
  const unsigned char* strings = set + 8 + std::size_t{blocks} * 8;
  const unsigned char* end = t.data + t.header.size;
  if (first > index || offset > static_cast<std::size_t>(end - strings)) return false;
  // The block's text is decoded up to the end of the string asked for.
  char text[kMaxStringBlock];
  std::size_t length = 0;
  std::size_t start = 0;    // of the string being decoded
  std::size_t scanned = 0;  // text searched for the ends of strings
  std::uint32_t current = first;
  Reader r(strings + offset, end);
  while (true) {
    std::uint32_t token = 0;
    if (!r.Varint(token)) return false;
    const std::size_t n = token >> 1;
    if (n > sizeof text - length) return false;
    if (token & 1) {
      std::uint32_t distance = 0;
      if (!r.Varint(distance) || distance == 0 || distance > length) return false;
      for (std::size_t i = 0; i < n; ++i, ++length) text[length] = text[length - distance];
    } else {
      std::string_view bytes;
      if (!r.View(bytes, n)) return false;
      std::memcpy(text + length, bytes.data(), n);
      length += n;
    }
    // Whole strings decoded so far: skip to the one asked for.
    for (; scanned < length; ++scanned) {
      if (text[scanned] != '\n') continue;
      if (current == index) {
        out.append(text + start, scanned - start);
        return true;
      }
      ++current;
      start = scanned + 1;
    }
  }
}

std::uint64_t Unzigzag(std::uint32_t v) { return (v >> 1) ^ (0 - static_cast<std::uint64_t>(v & 1)); }

}  // namespace

bool Lookup(std::uintptr_t address, Location& out) {
  Table t;
  if (!Open(t)) return false;
  const FrameTableHeader& h = t.header;
  const std::uintptr_t offset = address - t.base;
  if (address < t.base || offset >= h.end || h.blockCount == 0) return false;
  // The last block that starts at or before the address.
  const unsigned char* blocks = t.data + h.blocksOffset;
  std::uint32_t lo = 0;
  std::uint32_t hi = h.blockCount;
  while (hi - lo > 1) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (U32(blocks + std::size_t{mid} * 8) <= offset) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  std::uint32_t at = U32(blocks + std::size_t{lo} * 8);
  const std::uint32_t start = U32(blocks + std::size_t{lo} * 8 + 4);
  if (at > offset || start > h.size - h.recordsOffset) return false;
  Reader r(t.data + h.recordsOffset + start, t.data + h.size);
  Location current;
  Location found;
  bool any = false;
  for (std::uint32_t i = 0; i < kRecordsPerBlock; ++i) {
    unsigned char flags = 0;
    std::uint32_t distance = 0;
    std::uint32_t lineStep = 0;
    if (!r.Byte(flags)) break;
    if ((flags & kHasName) && !r.Varint(current.name)) return false;
    if ((flags & kHasFile) && !r.Varint(current.file)) return false;
    if ((flags & kHasLine) && !r.Varint(lineStep)) return false;
    if ((flags & kHasInline) && !r.Varint(current.inlined)) return false;
    if (!r.Varint(distance)) return false;
    current.line = static_cast<std::uint32_t>(current.line + Unzigzag(lineStep));
    at += distance;
    if (at > offset) break;
    found = current;
    any = true;
  }
  if (!any || found.name == 0) return false;
  out = found;
  return true;
}

bool InlinedCall(std::uint32_t inlined, Location& out) {
  Table t;
  if (inlined == 0 || !Open(t) || inlined > t.header.inlineCount) return false;
  const std::uint32_t index = inlined - 1;
  const std::uint32_t blocks = (t.header.inlineCount + kInlinedPerBlock - 1) / kInlinedPerBlock;
  const unsigned char* offsets = t.data + t.header.inlinesOffset;
  const unsigned char* stream = offsets + std::size_t{blocks} * 4;
  const unsigned char* end = t.data + t.header.size;
  const std::uint32_t start = U32(offsets + std::size_t{index / kInlinedPerBlock} * 4);
  if (start > static_cast<std::size_t>(end - stream)) return false;
  Reader r(stream + start, end);
  for (std::uint32_t i = index - index % kInlinedPerBlock; i <= index; ++i) {
    std::uint32_t back = 0;
    if (!r.Varint(back) || !r.Varint(out.file) || !r.Varint(out.line) || back > i) return false;
    out.inlined = back == 0 ? 0 : i - back + 1;
  }
  out.name = 0;
  return true;
}

bool AppendName(std::string& out, std::uint32_t name) {
  Table t;
  return Open(t) && AppendString(t, out, t.header.namesOffset, name);
}

bool AppendPath(std::string& out, std::uint32_t file) {
  Table t;
  return Open(t) && AppendString(t, out, t.header.pathsOffset, file);
}

}  // namespace common::exception::frames
