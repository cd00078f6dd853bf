// Checks the frame table of a linked executable against LLVM's symbolizer, an independent reader of
// the same debug information: at every return address of a call in project code, the frames the
// table renders (function, file, line, innermost first, the whole inline chain) must be the ones
// `llvm-symbolizer --inlining` names. Prints each difference; fails when there is one.
// Usage: frame_check EXECUTABLE OBJDUMP SYMBOLIZER
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/exception/frame_table.h"
#include "frame_table/names.h"

namespace {

namespace frames = common::exception::frames;

// Names of functions whose code is the same: the compiler folds identical functions into one, and
// either name is right for that code.
using Aliases = std::map<std::string, std::set<std::string>>;

struct Frame {
  std::string function;
  std::string file;
  std::string line;
};

std::string Run(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

// The executable's table section: its bytes and its link address; and the demangled names of
// functions that share their code with others.
std::vector<unsigned char> ReadTable(const char* path, std::uint64_t& address, Aliases& aliases) {
  elf_version(EV_CURRENT);
  const int fd = open(path, O_RDONLY);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + path);
  Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
  std::size_t shstrndx = 0;
  elf_getshdrstrndx(elf, &shstrndx);
  std::vector<unsigned char> bytes;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::set<std::string>> byCode;
  for (Elf_Scn* scn = elf_nextscn(elf, nullptr); scn != nullptr; scn = elf_nextscn(elf, scn)) {
    GElf_Shdr shdr;
    gelf_getshdr(scn, &shdr);
    if (shdr.sh_type == SHT_SYMTAB) {
      Elf_Data* data = elf_getdata(scn, nullptr);
      for (std::size_t i = 0; shdr.sh_entsize != 0 && i < shdr.sh_size / shdr.sh_entsize; ++i) {
        GElf_Sym sym;
        gelf_getsym(data, static_cast<int>(i), &sym);
        if (GELF_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_size == 0) continue;
        byCode[{sym.st_value, sym.st_size}].insert(
            frame_table::Demangle(elf_strptr(elf, shdr.sh_link, sym.st_name)));
      }
    }
    const char* name = elf_strptr(elf, shstrndx, shdr.sh_name);
    if (name == nullptr || std::strcmp(name, ".ss_frames") != 0) continue;
    Elf_Data* data = elf_getdata(scn, nullptr);
    const auto* p = static_cast<const unsigned char*>(data->d_buf);
    bytes.assign(p, p + data->d_size);
    address = shdr.sh_addr;
  }
  for (const auto& [code, names] : byCode) {
    for (const std::string& n : names) {
      if (names.size() > 1) aliases[n] = names;
    }
  }
  elf_end(elf);
  close(fd);
  if (bytes.empty()) throw std::runtime_error(std::string(path) + " has no frame table");
  return bytes;
}

// Return addresses of the calls the disassembly shows: the address of the instruction after each.
std::vector<std::uint64_t> CallReturns(const std::string& disassembly) {
  static const std::regex instruction(R"(^ *([0-9a-f]+):\t(\S+))");
  // x86 "call"; ARM "bl"/"blx", also conditional inside an IT block.
  static const std::regex call(
      R"(^(call[lq]?|blx?(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)?(\.w)?)$)");
  std::vector<std::uint64_t> returns;
  bool afterCall = false;
  std::istringstream in(disassembly);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_search(line, m, instruction)) continue;
    if (afterCall) returns.push_back(std::stoull(m[1].str(), nullptr, 16));
    afterCall = std::regex_match(m[2].str(), call);
  }
  return returns;
}

// The symbolizer's answers, one list of frames per address, in the order asked.
std::vector<std::vector<Frame>> Symbolize(const std::string& output) {
  std::vector<std::vector<Frame>> all(1);
  std::istringstream in(output);
  for (std::string name, where; std::getline(in, name);) {
    if (name.empty()) {
      all.emplace_back();
      continue;
    }
    std::getline(in, where);
    // file:line:column
    const std::size_t column = where.rfind(':');
    const std::size_t line = where.rfind(':', column - 1);
    all.back().push_back({name, where.substr(0, line), where.substr(line + 1, column - line - 1)});
  }
  if (all.back().empty()) all.pop_back();
  return all;
}

std::vector<Frame> Render(const std::optional<frames::Table>& table, std::uint64_t address) {
  std::string text;
  frames::AppendFrames(table, text, static_cast<std::uintptr_t>(address), true);
  std::vector<Frame> out;
  std::istringstream in(text);
  for (std::string name, where; std::getline(in, name) && std::getline(in, where);) {
    const std::size_t colon = where.rfind(':');
    out.push_back({name.substr(2), where.substr(1, colon - 1), where.substr(colon + 1)});
  }
  return out;
}

// The symbolizer is asked for linkage names, which are demangled here as the table's are: the two
// demanglers spell some types differently ("decltype(nullptr)", "std::nullptr_t"), which is no
// difference in the function named.
// Tolerated: GCC names the abstract copy of a constructor or destructor that serves both the
// complete and the base object "C4"/"D4", which no demangler reads; it is that constructor or
// destructor, as the table names it.
std::string Normal(const std::string& name) {
  if (name.rfind("_Z", 0) != 0) return name;
  static const std::regex unified("([CD])4E");
  return frame_table::Demangle(std::regex_replace(name, unified, "$012E").c_str());
}

bool SameFunction(const std::string& t, const std::string& symbolizer, const Aliases& aliases) {
  const std::string s = Normal(symbolizer);
  if (t == s) return true;
  if (auto it = aliases.find(s); it != aliases.end() && it->second.count(t)) return true;
  // Tolerated: names longer than a string block of the table are cut there (the reader decodes a
  // block in a buffer of fixed size); only template instances of the standard library's headers
  // have them, thousands of characters long.
  if (t.size() == common::exception::frames::kMaxStringBlock - 1 && s.compare(0, t.size(), t) == 0)
    return true;
  // Where the debug information gives a function no linkage name, the symbolizer shows its bare
  // name and the table qualifies it with the scopes that declare it.
  return t.size() > s.size() + 2 && t.compare(t.size() - s.size(), s.size(), s) == 0 &&
         t.compare(t.size() - s.size() - 2, 2, "::") == 0;
}

// The symbolizer joins a relative file name to its unit's folder, which the build records as
// "build/..."; the table keeps the name relative to the project root.
bool SameFile(const std::string& table, const std::string& symbolizer) {
  if (table == symbolizer) return true;
  return symbolizer.rfind("build/", 0) == 0 && symbolizer.size() > table.size() &&
         symbolizer.compare(symbolizer.size() - table.size(), table.size(), table) == 0 &&
         symbolizer[symbolizer.size() - table.size() - 1] == '/';
}

bool Same(const std::vector<Frame>& table, const std::vector<Frame>& symbolizer, const Aliases& aliases) {
  if (table.size() != symbolizer.size()) return false;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!SameFunction(table[i].function, symbolizer[i].function, aliases) ||
        !SameFile(table[i].file, symbolizer[i].file) || table[i].line != symbolizer[i].line) {
      return false;
    }
  }
  return true;
}

// Project code: the function the call lies in was compiled from the project's sources, whose
// names the build records relative to the project root, and has lines (the start files of the C
// library, also named relative, have none).
bool InProject(const std::vector<Frame>& symbolizer) {
  const Frame& physical = symbolizer.back();
  return !physical.file.empty() && physical.file[0] != '/' && physical.file != "??" && physical.line != "0";
}

std::string Show(const std::vector<Frame>& frames) {
  std::string out;
  for (const Frame& f : frames) out += "    " + f.function + "\n      " + f.file + ":" + f.line + "\n";
  return out;
}

int Check(const char* binary, const std::string& objdump, const std::string& symbolizer) {
  std::uint64_t tableAddress = 0;
  Aliases aliases;
  const std::vector<unsigned char> bytes = ReadTable(binary, tableAddress, aliases);
  const std::optional<frames::Table> table =
      frames::Table::Open(bytes.data(), bytes.size(), static_cast<std::uintptr_t>(tableAddress));
  if (!table) throw std::runtime_error(std::string(binary) + ": the frame table cannot be read");
  const std::vector<std::uint64_t> returns = CallReturns(Run(objdump + " -d --no-show-raw-insn " + binary));
  char list[] = "/tmp/frame_check.XXXXXX";
  const int fd = mkstemp(list);
  if (fd < 0) throw std::runtime_error("cannot make a temporary file");
  std::string addresses;
  for (std::uint64_t r : returns)
    addresses += "0x" + (std::ostringstream() << std::hex << r - 1).str() + "\n";
  const bool written =
      write(fd, addresses.data(), addresses.size()) == static_cast<ssize_t>(addresses.size());
  close(fd);
  const std::string answers =
      written ? Run(symbolizer + " --inlining --no-demangle --obj=" + binary + " <" + list) : std::string();
  unlink(list);
  const std::vector<std::vector<Frame>> expected = Symbolize(answers);
  if (expected.size() != returns.size())
    throw std::runtime_error("the symbolizer answered for fewer addresses");
  int checked = 0;
  int mismatches = 0;
  for (std::size_t i = 0; i < returns.size(); ++i) {
    if (!InProject(expected[i])) continue;
    ++checked;
    const std::vector<Frame> got = Render(table, returns[i] - 1);
    if (Same(got, expected[i], aliases)) continue;
    if (++mismatches <= 4000) {
      std::printf("call returning to 0x%llx:\n  table:\n%s  symbolizer:\n%s",
                  static_cast<unsigned long long>(returns[i]), Show(got).c_str(), Show(expected[i]).c_str());
    }
  }
  std::printf("%s: %zu calls, %d in project code, %d differ from the symbolizer\n", binary, returns.size(),
              checked, mismatches);
  return mismatches == 0 && checked > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s EXECUTABLE OBJDUMP SYMBOLIZER\n", argv[0]);
    return 2;
  }
  try {
    return Check(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "frame_check: %s\n", e.what());
    return 1;
  }
}
