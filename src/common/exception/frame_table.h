#pragma once
// Function names, source files and lines of code, from the table that the build writes into each
// executable after the link (frame_table_format.h). Read in place: no file is opened, nothing is
// allocated but the text appended to the caller's string. A table that is missing or damaged
// resolves nothing, or a frame "unknown"; reading it never leaves the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/exception/frame_table_format.h"

namespace common::exception::frames {

// What the table holds for an address. Ids are plus one; 0 means none.
struct Location {
  std::uint32_t name = 0;
  std::uint32_t file = 0;
  std::uint32_t line = 0;
  std::uint32_t inlined = 0;  // the inlined call whose code holds the address
};

class Table {
 public:
  // The table held in `size` bytes at `data`, whose first byte the executable it describes has at
  // `loadedAt` (its link address, when read from the file); none when the bytes hold no table or
  // its parts do not fit in them.
  static std::optional<Table> Open(const unsigned char* data, std::size_t size, std::uintptr_t loadedAt);
  // The table of this executable; none when the build wrote none.
  static const std::optional<Table>& Own();

  // The entry for a code address; false when the table has none.
  bool Lookup(std::uintptr_t address, Location& out) const;
  // The call that `inlined` (an id from a Location) stands for: the function it lies in, its file
  // and line, and in `inlined` the call that function was inlined through in turn, if any. False
  // for an unknown id.
  bool InlinedCall(std::uint32_t inlined, Location& out) const;
  // Append the text of a name or path id; false (appending nothing) for an unknown id and for a
  // text that holds a control character, which no name or path has.
  bool AppendName(std::string& out, std::uint32_t name) const;
  bool AppendPath(std::string& out, std::uint32_t file) const;

 private:
  Table(const unsigned char* data, const FrameTableHeader& header, std::uintptr_t base)
      : data_(data), header_(header), base_(base) {}
  bool AppendString(std::string& out, std::uint32_t setOffset, std::uint32_t setEnd, std::uint32_t id) const;

  const unsigned char* data_;
  FrameTableHeader header_;
  std::uintptr_t base_;  // run-time address of record offset 0
};

// Inline levels rendered for one address at most: deeper chains of a damaged table are cut.
inline constexpr int kMaxInlineDepth = 64;

// Appends the frames of the code at `address` as coded errors render them, innermost first, each
// "\t\t" function "\n\t" file ":" line "\n": the function that holds the address with its line,
// then, for each call that function was inlined through, the function that holds that call with
// the call's line. The first frame alone unless `wholeChain`. Unresolved: one frame
// "unknown", "unknown", 0.
void AppendFrames(const std::optional<Table>& table, std::string& out, std::uintptr_t address,
                  bool wholeChain);

}  // namespace common::exception::frames
