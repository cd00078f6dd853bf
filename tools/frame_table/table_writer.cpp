/*
 * Turns a Table into one byte image: a FrameTableHeader, then 4-byte-aligned parts holding the
 * record block index, the delta-coded record stream, the name and path string sets, and the
 * inlined-call index and stream. Records are cut into blocks of kRecordsPerBlock, and each block
 * restarts its deltas, so a reader can find a block by the index and decode it alone. Strings are
 * grouped into newline-joined blocks, each compressed on its own. Buffer gathers little-endian
 * words, varints and raw bytes, and Encode joins the parts, noting each part's offset from the
 * image start in the header.
 */
#include "table_writer.h"

#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "common/exception/frame_table_format.h"

namespace frame_table {
namespace {

using namespace common::exception::frames;

class Buffer {
 public:
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  // Seven bits per byte, low group first, with the high bit set on every byte but the last: 300
  // gives 0xAC 0x02.
  void Varint(std::uint64_t v) {
    while (v >= 0x80) {
      bytes_.push_back(static_cast<unsigned char>(v | 0x80));
      v >>= 7;
    }
    bytes_.push_back(static_cast<unsigned char>(v));
  }
  void Byte(unsigned char b) { bytes_.push_back(b); }
  void Bytes(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
  void Append(const Buffer& other) { bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end()); }
  void Align4() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  std::vector<unsigned char>& Data() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

std::uint32_t Offset(std::uint64_t address, std::uint64_t base) {
  // An address below `base` wraps to a huge difference, so it throws too.
  if (address - base > UINT32_MAX) throw std::runtime_error("code spans more than 4 GiB");
  return static_cast<std::uint32_t>(address - base);
}

// A block's text compressed as literal runs and copies of earlier text of the same block.
void Compress(const std::string& text, Buffer& out) {
  // A token is a varint of a length shifted left by one: with the low bit clear it is followed by
  // that many literal bytes, and with it set it is followed by a varint distance back to the
  // copy's source. A copy may run past its own start: "aaaaaaaa" gives literal "a" (2, 'a'), then
  // copy (15, 1).
  constexpr std::size_t kMinCopy = 4;
  constexpr int kCandidates = 64;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> seen;
  auto key = [&](std::size_t i) {
    std::uint32_t k;
    std::memcpy(&k, text.data() + i, sizeof k);
    return k;
  };
  std::size_t literal = 0;
  auto flushLiteral = [&](std::size_t upTo) {
    if (upTo == literal) return;
    out.Varint((upTo - literal) << 1);
    out.Bytes(text.substr(literal, upTo - literal));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t bestLength = 0;
    std::size_t bestFrom = 0;
    if (i + kMinCopy <= text.size()) {
      // Four-byte keys list their positions in rising order, so the newest ones are tried first,
      // at most kCandidates of them.
      auto& positions = seen[key(i)];
      int tried = 0;
      for (auto it = positions.rbegin(); it != positions.rend() && tried < kCandidates; ++it, ++tried) {
        std::size_t n = 0;
        while (i + n < text.size() && text[*it + n] == text[i + n]) ++n;
        if (n > bestLength) {
          bestLength = n;
          bestFrom = *it;
        }
      }
      positions.push_back(i);
    }
    // Matches shorter than kMinCopy stay in the pending literal run.
    if (bestLength < kMinCopy) {
      ++i;
      continue;
    }
    flushLiteral(i);
    out.Varint((bestLength << 1) | 1);
    out.Varint(i - bestFrom);
    // Positions inside a copy are indexed as well, but only those with four bytes left, so key
    // never reads past the end.
    for (std::size_t j = i + 1; j < i + bestLength && j + kMinCopy <= text.size(); ++j)
      seen[key(j)].push_back(j);
    i += bestLength;
    literal = i;
  }
  flushLiteral(text.size());
}

// Layout: string count, block count, then a (first string id, offset into data) pair per block,
// then the compressed data. A block closes before a string that would bring it to kStringsPerBlock
// strings or past kMaxStringBlock bytes with its newline.
Buffer StringSet(const std::vector<std::string>& strings) {
  Buffer data;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;  // first string, offset
  std::string text;
  std::uint32_t first = 0;
  auto close = [&](std::uint32_t next) {
    if (text.empty()) return;
    blocks.push_back({first, data.Size()});
    Compress(text, data);
    text.clear();
    first = next;
  };
  for (std::uint32_t i = 0; i < strings.size(); ++i) {
    // Longer names are cut: the reader decodes a block in a buffer of fixed size.
    const std::string s = strings[i].substr(0, kMaxStringBlock - 1);
    if (i - first == kStringsPerBlock || text.size() + s.size() + 1 > kMaxStringBlock) close(i);
    text += s;
    text += '\n';
  }
  close(static_cast<std::uint32_t>(strings.size()));
  Buffer set;
  set.U32(static_cast<std::uint32_t>(strings.size()));
  set.U32(static_cast<std::uint32_t>(blocks.size()));
  for (const auto& [id, offset] : blocks) {
    set.U32(id);
    set.U32(offset);
  }
  set.Append(data);
  return set;
}

// Small magnitudes stay small: 0→0, -1→1, 1→2, -2→3.
std::uint64_t Zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

}  // namespace

std::vector<unsigned char> Encode(const Table& table) {
  const std::uint64_t base = table.records.empty() ? 0 : table.records.front().address;
  Buffer blocks;
  Buffer stream;
  Record prev{};
  std::uint64_t prevAddress = 0;
  for (std::size_t i = 0; i < table.records.size(); ++i) {
    const Record& r = table.records[i];
    if (i % kRecordsPerBlock == 0) {
      blocks.U32(Offset(r.address, base));
      blocks.U32(stream.Size());
      prev = Record{r.address, -1, -1, 0, -1};
      prevAddress = r.address;
    }
    unsigned char flags = 0;
    if (r.name != prev.name) flags |= kHasName;
    if (r.file != prev.file) flags |= kHasFile;
    if (r.line != prev.line) flags |= kHasLine;
    if (r.inlined != prev.inlined) flags |= kHasInline;
    stream.Byte(flags);
    // Ids are stored plus one, so -1 is written as 0.
    if (flags & kHasName) stream.Varint(static_cast<std::uint32_t>(r.name + 1));
    if (flags & kHasFile) stream.Varint(static_cast<std::uint32_t>(r.file + 1));
    if (flags & kHasLine) stream.Varint(Zigzag(static_cast<std::int64_t>(r.line) - prev.line));
    if (flags & kHasInline) stream.Varint(static_cast<std::uint32_t>(r.inlined + 1));
    // Records are sorted by address, so the delta is not negative.
    stream.Varint(r.address - prevAddress);
    prev = r;
    prevAddress = r.address;
  }

  FrameTableHeader header{};
  header.magic = kMagic;
  header.version = kVersion;
  header.linkAddress = table.linkAddress;
  header.base = base;
  header.end = Offset(table.end, base);
  header.blockCount =
      static_cast<std::uint32_t>((table.records.size() + kRecordsPerBlock - 1) / kRecordsPerBlock);
  header.inlineCount = static_cast<std::uint32_t>(table.inlined.size());

  Buffer body;
  // Returns the part's offset counted from the image start, header included.
  auto place = [&](const Buffer& part) {
    body.Align4();
    const std::uint32_t at = static_cast<std::uint32_t>(sizeof(FrameTableHeader)) + body.Size();
    body.Append(part);
    return at;
  };
  header.blocksOffset = place(blocks);
  header.recordsOffset = place(stream);
  header.namesOffset = place(StringSet(table.names));
  header.pathsOffset = place(StringSet(table.paths));
  Buffer inlinedIndex;
  Buffer inlinedStream;
  for (std::size_t i = 0; i < table.inlined.size(); ++i) {
    const InlinedCall& c = table.inlined[i];
    // One index word per kInlinedPerBlock calls, holding an offset into the stream, which follows
    // the index.
    if (i % kInlinedPerBlock == 0) inlinedIndex.U32(inlinedStream.Size());
    // The caller is written as a distance back from this call, and 0 stands for no inlined caller.
    inlinedStream.Varint(c.caller < 0 ? 0 : i - static_cast<std::size_t>(c.caller));
    inlinedStream.Varint(static_cast<std::uint32_t>(c.name + 1));
    inlinedStream.Varint(static_cast<std::uint32_t>(c.file + 1));
    inlinedStream.Varint(c.line);
  }
  Buffer inlined;
  inlined.Append(inlinedIndex);
  inlined.Append(inlinedStream);
  header.inlinesOffset = place(inlined);
  header.size = static_cast<std::uint32_t>(sizeof(FrameTableHeader)) + body.Size();

  // Both the build machine and the targets are little-endian, as the layout is.
  std::vector<unsigned char> out(header.size);
  // The header struct is copied as its raw bytes.
  std::memcpy(out.data(), &header, sizeof header);
  if (body.Size() != 0) std::memcpy(out.data() + sizeof header, body.Data().data(), body.Size());
  return out;
}

}  // namespace frame_table
