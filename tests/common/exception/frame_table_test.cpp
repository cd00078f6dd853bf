#include "common/exception/frame_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "frame_table/table_writer.h"

namespace common::exception::frames {
namespace {

// Code from 0x1000: `Outer` from 0x1000, where `Helper` was inlined at outer.cpp:7 and, inside
// it, `Leaf` at helper.h:3; `Plain` from 0x1100 without inlined calls.
constexpr std::uintptr_t kLoadedAt = 0x40000;

std::vector<unsigned char> SampleTable() {
  frame_table::Table t;
  t.linkAddress = kLoadedAt;
  t.names = {"Helper()", "Leaf()", "Outer()", "Plain()"};
  t.paths = {"helper.h", "leaf.h", "outer.cpp", "plain.cpp"};
  // Helper's call lies in Outer (the physical function), Leaf's in Helper.
  t.inlined = {{-1, 2, 2, 7}, {0, 0, 0, 3}};
  t.records = {{0x1000, 2, 2, 5, -1}, {0x1010, 1, 1, 40, 1}, {0x1020, 2, 2, 9, -1}, {0x1100, 3, 3, 12, -1}};
  t.end = 0x1200;
  return frame_table::Encode(t);
}

std::string Frames(const std::vector<unsigned char>& bytes, std::uintptr_t address, bool wholeChain = true) {
  std::string out;
  AppendFrames(Table::Open(bytes.data(), bytes.size(), kLoadedAt), out, address, wholeChain);
  return out;
}

TEST(FrameTableTest, RendersTheWholeInlineChainInnermostFirst) {
  const std::vector<unsigned char> bytes = SampleTable();
  const struct {
    std::uintptr_t address;
    bool wholeChain;
    const char* frames;
  } cases[] = {
      {0x1018, true, "\t\tLeaf()\n\tleaf.h:40\n\t\tHelper()\n\thelper.h:3\n\t\tOuter()\n\touter.cpp:7\n"},
      {0x1018, false, "\t\tLeaf()\n\tleaf.h:40\n"},
      {0x1004, true, "\t\tOuter()\n\touter.cpp:5\n"},
      {0x1180, true, "\t\tPlain()\n\tplain.cpp:12\n"},
      {0x0fff, true, "\t\tunknown\n\tunknown:0\n"},
      {0x1200, true, "\t\tunknown\n\tunknown:0\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Frames(bytes, c.address, c.wholeChain), c.frames) << std::hex << c.address;
}

TEST(FrameTableTest, ATableMovedAtLoadResolvesTheMovedCode) {
  const std::vector<unsigned char> bytes = SampleTable();
  std::string out;
  AppendFrames(Table::Open(bytes.data(), bytes.size(), kLoadedAt + 0x7000), out, 0x8104, true);
  EXPECT_EQ(out, "\t\tPlain()\n\tplain.cpp:12\n");
}

// The offset of `text` in the table, where the names and paths keep their literal bytes.
std::size_t Find(const std::vector<unsigned char>& bytes, const char* text) {
  const auto* at =
      static_cast<const unsigned char*>(memmem(bytes.data(), bytes.size(), text, std::strlen(text)));
  return at == nullptr ? 0 : static_cast<std::size_t>(at - bytes.data());
}

TEST(FrameTableTest, DamagedTablesResolveToUnknownNeverToGarbage) {
  {
    // A control character in a name: that name reads "unknown", the others stay.
    std::vector<unsigned char> bytes = SampleTable();
    bytes[Find(bytes, "Leaf()")] = 0x17;
    EXPECT_EQ(Frames(bytes, 0x1018, true),
              "\t\tunknown\n\tleaf.h:40\n\t\tHelper()\n\thelper.h:3\n\t\tOuter()\n\touter.cpp:7\n");
  }
  {
    // A token of no length in place of the first literal of the names.
    std::vector<unsigned char> bytes = SampleTable();
    bytes[Find(bytes, "Helper()") - 1] = 0;
    EXPECT_EQ(Frames(bytes, 0x1180, true), "\t\tunknown\n\tplain.cpp:12\n");
  }
  {
    // Cut short: the parts no longer fit, nothing resolves.
    std::vector<unsigned char> bytes = SampleTable();
    EXPECT_FALSE(Table::Open(bytes.data(), bytes.size() - 1, kLoadedAt));
    EXPECT_FALSE(Table::Open(bytes.data(), 8, kLoadedAt));
  }
  {
    // A record block count or a records offset changed: the table would still read, but send
    // addresses to other records, with other and longer chains. Its layout refuses it.
    for (const std::size_t field :
         {offsetof(FrameTableHeader, blockCount), offsetof(FrameTableHeader, recordsOffset)}) {
      for (const int step : {-1, 1}) {
        std::vector<unsigned char> bytes = SampleTable();
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + field, sizeof v);
        v += static_cast<std::uint32_t>(step);
        std::memcpy(bytes.data() + field, &v, sizeof v);
        SCOPED_TRACE(::testing::Message() << "field at " << field << ", step " << step);
        EXPECT_FALSE(Table::Open(bytes.data(), bytes.size(), kLoadedAt));
      }
    }
  }
}

}  // namespace
}  // namespace common::exception::frames
