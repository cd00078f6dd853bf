// Writes the frame table of a linked executable into the section it reserves for it.
// Usage: frame_table EXECUTABLE
// An executable without the section (it does not link the code that reads frames) is left alone;
// one that has it but not what the table is made of (symbols, debug information in full units)
// is removed, and the tool fails.
#include <fcntl.h>
#include <libelf.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "builder.h"
#include "table_writer.h"

namespace frame_table {
namespace {

int Run(const char* path) {
  elf_version(EV_CURRENT);
  const int fd = open(path, O_RDWR);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + path);
  Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
  if (elf == nullptr) throw std::runtime_error(std::string("cannot read ") + path);
  Builder builder(elf);
  const std::optional<Section> section = builder.FindSection();
  if (!section) {
    elf_end(elf);
    close(fd);
    return 0;
  }
  builder.ReadCodeSections();
  builder.ReadSymbols();
  builder.ReadDebugInformation();
  const Table table = builder.Build(section->address);
  std::vector<unsigned char> bytes = Encode(table);
  elf_end(elf);
  if (bytes.size() > section->size) {
    close(fd);
    throw std::runtime_error("the frame table needs " + std::to_string(bytes.size()) + " bytes, " +
                             std::to_string(section->size) + " are reserved (SS_FRAME_TABLE_BYTES)");
  }
  // The rest of the reserved space stays zero, as the linker left it.
  bytes.resize(section->size, 0);
  if (pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(section->offset)) !=
      static_cast<ssize_t>(bytes.size())) {
    close(fd);
    throw std::runtime_error(std::string("cannot write ") + path);
  }
  close(fd);
  return 0;
}

}  // namespace
}  // namespace frame_table

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s EXECUTABLE\n", argv[0]);
    return 2;
  }
  try {
    return frame_table::Run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "frame_table: %s: %s\n", argv[1], e.what());
    // No binary whose errors would show no frames, and none that a later build takes as done.
    unlink(argv[1]);
    return 1;
  }
}
