#pragma once
// Encoding of the frame table (layout in src/common/exception/frame_table_format.h).
#include <cstdint>
#include <string>
#include <vector>

namespace frame_table {

// One address range with the same innermost function, source position and inlined call.
// Ids index the sorted name and path lists; -1 means none.
struct Record {
  std::uint64_t address;
  std::int32_t name;
  std::int32_t file;
  std::uint32_t line;
  std::int32_t inlined;
};

// A call whose code the compiler inlined: the call that holds it (-1: the physical function),
// the function the call lies in and the position of the call.
struct InlinedCall {
  std::int32_t caller;
  std::int32_t name;
  std::int32_t file;
  std::uint32_t line;
};

struct Table {
  std::uint64_t linkAddress = 0;
  std::vector<Record> records;  // sorted by address; the last one ends at `end`
  std::uint64_t end = 0;
  std::vector<std::string> names;  // sorted
  std::vector<std::string> paths;  // sorted
  std::vector<InlinedCall> inlined;
};

std::vector<unsigned char> Encode(const Table& table);

}  // namespace frame_table
