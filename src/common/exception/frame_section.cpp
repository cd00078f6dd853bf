// The room in this executable for its own frame table.
#include "common/exception/frame_table.h"

namespace common::exception::frames {
namespace {

// The space the table is written into after the link. Zero until then, and in a binary whose
// section was replaced by a tool that kept only its size.
[[gnu::used, gnu::section(".ss_frames")]] alignas(8) const unsigned char reserved[SS_FRAME_TABLE_BYTES] = {};

}  // namespace

const std::optional<Table>& Table::Own() {
  static const std::optional<Table> own = [] {
    const unsigned char* data = reserved;
    // The contents are written after the compiler saw them as zeros: read what is there.
    asm("" : "+r"(data));
    return Open(data, sizeof reserved, reinterpret_cast<std::uintptr_t>(data));
  }();
  return own;
}

}  // namespace common::exception::frames
