#pragma once
// Function names, source files and lines of this executable's code, from the table that the build
// writes into the binary after the link (frame_table_format.h). Read in place: no file is opened,
// nothing is allocated but the text appended to the caller's string. A binary whose table is
// missing or damaged resolves nothing.
#include <cstdint>
#include <string>

namespace common::exception::frames {

// What the table holds for an address. Ids are plus one; 0 means none.
struct Location {
  std::uint32_t name = 0;
  std::uint32_t file = 0;
  std::uint32_t line = 0;
  std::uint32_t inlined = 0;  // the inlined call whose code holds the address
};

// The entry for a code address of this process; false when the table has none.
bool Lookup(std::uintptr_t address, Location& out);

// The call that `inlined` (an id from a Location) stands for: its file and line, and in `inlined`
// the call it lies in, in turn, if that was inlined too. False for an unknown id.
bool InlinedCall(std::uint32_t inlined, Location& out);

// Append the text of a name or path id; false (appending nothing) for an unknown id.
bool AppendName(std::string& out, std::uint32_t name);
bool AppendPath(std::string& out, std::uint32_t file);

}  // namespace common::exception::frames
