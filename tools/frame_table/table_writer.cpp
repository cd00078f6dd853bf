#include "table_writer.h"

#include <cstring>
#include <stdexcept>

#include "common/exception/frame_table_format.h"

namespace frame_table {
namespace {

using namespace common::exception::frames;

class Buffer {
 public:
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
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
  if (address - base > UINT32_MAX) throw std::runtime_error("code spans more than 4 GiB");
  return static_cast<std::uint32_t>(address - base);
}

Buffer StringSet(const std::vector<std::string>& strings) {
  Buffer data;
  std::vector<std::uint32_t> starts;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    std::size_t shared = 0;
    if (i % kStringsPerBlock == 0) {
      starts.push_back(data.Size());
    } else {
      const std::string& prev = strings[i - 1];
      while (shared < prev.size() && shared < strings[i].size() && prev[shared] == strings[i][shared])
        ++shared;
    }
    data.Varint(shared);
    data.Varint(strings[i].size() - shared);
    data.Bytes(strings[i].substr(shared));
  }
  Buffer set;
  set.U32(static_cast<std::uint32_t>(strings.size()));
  set.U32(static_cast<std::uint32_t>(starts.size()));
  for (std::uint32_t s : starts) set.U32(s);
  set.Append(data);
  return set;
}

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
    if (flags & kHasName) stream.Varint(static_cast<std::uint32_t>(r.name + 1));
    if (flags & kHasFile) stream.Varint(static_cast<std::uint32_t>(r.file + 1));
    if (flags & kHasLine) stream.Varint(Zigzag(static_cast<std::int64_t>(r.line) - prev.line));
    if (flags & kHasInline) stream.Varint(static_cast<std::uint32_t>(r.inlined + 1));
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
  Buffer inlined;
  for (const InlinedCall& c : table.inlined) {
    inlined.U32(static_cast<std::uint32_t>(c.caller + 1));
    inlined.U32(static_cast<std::uint32_t>(c.file + 1));
    inlined.U32(c.line);
  }
  header.inlinesOffset = place(inlined);
  header.size = static_cast<std::uint32_t>(sizeof(FrameTableHeader)) + body.Size();

  // Both the build machine and the targets are little-endian, as the layout is.
  std::vector<unsigned char> out(header.size);
  std::memcpy(out.data(), &header, sizeof header);
  if (body.Size() != 0) std::memcpy(out.data() + sizeof header, body.Data().data(), body.Size());
  return out;
}

}  // namespace frame_table
