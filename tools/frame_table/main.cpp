// Writes the frame table of a linked executable into the section it reserves for it: function
// names from the symbol table, inlined functions, source files and lines from the debug
// information. Usage: frame_table EXECUTABLE
// An executable without the section (it does not link the code that reads frames) is left alone.
#include <cxxabi.h>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "table_writer.h"

namespace frame_table {
namespace {

constexpr const char* kSection = ".ss_frames";

struct Section {
  std::uint64_t address = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Address ranges painted with a value; later paints cover earlier ones.
template <class V>
class Painter {
 public:
  void Paint(std::uint64_t lo, std::uint64_t hi, V value) {
    if (lo >= hi) return;
    Split(lo);
    Split(hi);
    auto first = map_.lower_bound(lo);
    auto last = map_.lower_bound(hi);
    map_.erase(first, last);
    map_.emplace(lo, std::optional<V>(value));
  }
  std::optional<V> At(std::uint64_t address) const {
    auto it = map_.upper_bound(address);
    if (it == map_.begin()) return std::nullopt;
    return std::prev(it)->second;
  }
  // Sorted, disjoint segments [start, end) with their values.
  struct Segment {
    std::uint64_t start, end;
    V value;
  };
  std::vector<Segment> Segments() const {
    std::vector<Segment> out;
    for (auto it = map_.begin(); it != map_.end(); ++it) {
      auto next = std::next(it);
      if (!it->second || next == map_.end()) continue;
      out.push_back({it->first, next->first, *it->second});
    }
    return out;
  }

 private:
  // Makes `at` a boundary, the range that held it keeping its value on both sides.
  void Split(std::uint64_t at) {
    auto it = map_.upper_bound(at);
    std::optional<V> value;
    if (it != map_.begin()) value = std::prev(it)->second;
    map_.emplace(at, value);
  }
  std::map<std::uint64_t, std::optional<V>> map_;
};

struct Function {
  const std::string* name;
  std::int32_t inlined;  // index of the inlined call, -1 for a physical function
  bool operator==(const Function&) const = default;
};

struct Position {
  const std::string* file;
  std::uint32_t line;
  bool operator==(const Position&) const = default;
};

std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                &std::free);
  return status == 0 && d ? std::string(d.get()) : std::string(name);
}

// Paths as the compiler recorded them, relative to the project root. The reader joins relative names
// to the unit's folder, which the compiler records mapped (relative) too: that prefix is dropped.
std::string Relative(const char* path, const std::string& unitFolder) {
  std::string p = path;
  if (!unitFolder.empty() && unitFolder[0] != '/' && p.size() > unitFolder.size() &&
      p.compare(0, unitFolder.size(), unitFolder) == 0 && p[unitFolder.size()] == '/') {
    p.erase(0, unitFolder.size() + 1);
  }
  while (p.rfind("./", 0) == 0) p.erase(0, 2);
  return p;
}

class Builder {
 public:
  explicit Builder(Elf* elf) : elf_(elf) {
    GElf_Ehdr ehdr;
    if (gelf_getehdr(elf, &ehdr) == nullptr) throw std::runtime_error("not an ELF file");
    if (ehdr.e_ident[EI_DATA] != ELFDATA2LSB)
      throw std::runtime_error("big-endian binaries are not supported");
    arm_ = ehdr.e_machine == EM_ARM;
  }

  std::optional<Section> FindSection() {
    std::size_t shstrndx = 0;
    elf_getshdrstrndx(elf_, &shstrndx);
    for (Elf_Scn* scn = elf_nextscn(elf_, nullptr); scn != nullptr; scn = elf_nextscn(elf_, scn)) {
      GElf_Shdr shdr;
      gelf_getshdr(scn, &shdr);
      const char* name = elf_strptr(elf_, shstrndx, shdr.sh_name);
      if (name != nullptr && std::strcmp(name, kSection) == 0) {
        return Section{shdr.sh_addr, shdr.sh_offset, shdr.sh_size};
      }
    }
    return std::nullopt;
  }

  void ReadCodeSections() {
    for (Elf_Scn* scn = elf_nextscn(elf_, nullptr); scn != nullptr; scn = elf_nextscn(elf_, scn)) {
      GElf_Shdr shdr;
      gelf_getshdr(scn, &shdr);
      if ((shdr.sh_flags & SHF_ALLOC) && (shdr.sh_flags & SHF_EXECINSTR) && shdr.sh_type == SHT_PROGBITS) {
        code_.push_back({shdr.sh_addr, shdr.sh_addr + shdr.sh_size});
      }
    }
  }

  void ReadSymbols() {
    struct Symbol {
      std::uint64_t lo, hi;
      bool global;
      std::string name;
    };
    std::vector<Symbol> symbols;
    for (Elf_Scn* scn = elf_nextscn(elf_, nullptr); scn != nullptr; scn = elf_nextscn(elf_, scn)) {
      GElf_Shdr shdr;
      gelf_getshdr(scn, &shdr);
      if (shdr.sh_type != SHT_SYMTAB) continue;
      Elf_Data* data = elf_getdata(scn, nullptr);
      const std::size_t count = shdr.sh_entsize ? shdr.sh_size / shdr.sh_entsize : 0;
      for (std::size_t i = 0; i < count; ++i) {
        GElf_Sym sym;
        gelf_getsym(data, static_cast<int>(i), &sym);
        const int type = GELF_ST_TYPE(sym.st_info);
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || sym.st_size == 0 || sym.st_shndx == SHN_UNDEF)
          continue;
        const std::uint64_t lo = arm_ ? sym.st_value & ~std::uint64_t{1} : sym.st_value;
        if (!InCode(lo, lo + sym.st_size)) continue;
        symbols.push_back({lo, lo + sym.st_size, GELF_ST_BIND(sym.st_info) != STB_LOCAL,
                           Demangle(elf_strptr(elf_, shdr.sh_link, sym.st_name))});
      }
    }
    // Of several names for the same code, the global one, then the first in order, so that the
    // table does not depend on the order of the symbol table. Painted from the widest down.
    std::sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) {
      if (a.hi - a.lo != b.hi - b.lo) return a.hi - a.lo > b.hi - b.lo;
      if (a.lo != b.lo) return a.lo < b.lo;
      if (a.global != b.global) return !a.global;
      return a.name > b.name;
    });
    for (const Symbol& s : symbols) {
      functions_.Paint(s.lo, s.hi, Function{Name(s.name), -1});
      functionBounds_.insert({s.lo, s.hi});
    }
  }

  void ReadDebugInformation() {
    Dwarf* dwarf = dwarf_begin_elf(elf_, DWARF_C_READ, nullptr);
    if (dwarf == nullptr) return;  // no debug information: names from the symbol table alone
    Dwarf_Off offset = 0;
    Dwarf_Off next = 0;
    std::size_t headerSize = 0;
    std::vector<Inline> inlines;
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
      Dwarf_Die cu;
      if (dwarf_offdie(dwarf, offset + headerSize, &cu) != nullptr) {
        Dwarf_Attribute folder;
        const char* compDir = dwarf_attr(&cu, DW_AT_comp_dir, &folder) ? dwarf_formstring(&folder) : nullptr;
        unitFolder_ = compDir ? compDir : "";
        ReadLines(&cu);
        Dwarf_Files* files = nullptr;
        std::size_t fileCount = 0;
        if (dwarf_getsrcfiles(&cu, &files, &fileCount) != 0) files = nullptr;
        const std::size_t callsBefore = callReturns_.size();
        Walk(&cu, files, Scope{"", -1, 0}, inlines);
        if (callReturns_.size() != callsBefore) MarkCallSiteCode(&cu);
      }
      offset = next;
    }
    // Inner inlined calls cover the calls they lie in.
    std::stable_sort(inlines.begin(), inlines.end(),
                     [](const Inline& a, const Inline& b) { return a.depth < b.depth; });
    for (const Inline& in : inlines) {
      if (InCode(in.lo, in.hi)) functions_.Paint(in.lo, in.hi, Function{in.name, in.call});
    }
    std::sort(callSiteCode_.begin(), callSiteCode_.end());
    dwarf_end(dwarf);
  }

  // Records at every boundary of names and positions, except inside optimised code with call
  // sites: there only return addresses are ever looked up, so records start at the call
  // instructions and at the ends of functions.
  Table Build(std::uint64_t linkAddress) {
    const auto fns = functions_.Segments();
    const auto pos = positions_.Segments();
    std::set<std::uint64_t> bounds = functionBounds_;
    auto keep = [&](std::uint64_t at) {
      if (!InCallSiteCode(at)) bounds.insert(at);
    };
    for (const auto& s : fns) keep(s.start), keep(s.end);
    for (const auto& s : pos) keep(s.start), keep(s.end);
    for (std::uint64_t r : callReturns_) bounds.insert(r - 1);

    struct Raw {
      std::uint64_t address;
      Function function;
      Position position;
    };
    std::vector<Raw> raws;
    std::size_t f = 0;
    std::size_t p = 0;
    for (std::uint64_t at : bounds) {
      while (f < fns.size() && fns[f].end <= at) ++f;
      while (p < pos.size() && pos[p].end <= at) ++p;
      Raw r{at, Function{nullptr, -1}, Position{nullptr, 0}};
      if (f < fns.size() && fns[f].start <= at) r.function = fns[f].value;
      // A position without a function is no frame this table can name.
      if (r.function.name != nullptr && p < pos.size() && pos[p].start <= at) r.position = pos[p].value;
      if (raws.empty() ? r.function.name == nullptr
                       : raws.back().function == r.function && raws.back().position == r.position) {
        continue;
      }
      raws.push_back(r);
    }
    std::uint64_t end = 0;
    if (!raws.empty() && raws.back().function.name == nullptr) {
      end = raws.back().address;
      raws.pop_back();
    } else if (!raws.empty()) {
      end = std::max(raws.back().address + 1, fns.back().end);
    }

    // Only what the records reach goes into the table.
    std::set<std::string> names;
    std::set<std::string> paths;
    std::map<std::int32_t, std::int32_t> calls;  // old index -> new
    for (const Raw& r : raws) {
      if (r.function.name != nullptr) names.insert(*r.function.name);
      if (r.position.file != nullptr) paths.insert(*r.position.file);
      for (std::int32_t c = r.function.inlined; c >= 0 && !calls.count(c); c = calls_[c].caller) {
        calls.emplace(c, 0);
        if (calls_[c].file != nullptr) paths.insert(*calls_[c].file);
      }
    }
    Table table;
    table.linkAddress = linkAddress;
    table.end = end;
    table.names.assign(names.begin(), names.end());
    table.paths.assign(paths.begin(), paths.end());
    auto id = [](const std::vector<std::string>& v, const std::string* s) {
      return s == nullptr ? -1
                          : static_cast<std::int32_t>(std::lower_bound(v.begin(), v.end(), *s) - v.begin());
    };
    std::int32_t next = 0;
    for (auto& [old, now] : calls) now = next++;
    for (const auto& [old, now] : calls) {
      const InlineCall& c = calls_[old];
      table.inlined.push_back({c.caller < 0 ? -1 : calls.at(c.caller), id(table.paths, c.file), c.line});
    }
    for (const Raw& r : raws) {
      table.records.push_back({r.address, id(table.names, r.function.name), id(table.paths, r.position.file),
                               r.position.line, r.function.inlined < 0 ? -1 : calls.at(r.function.inlined)});
    }
    return table;
  }

 private:
  struct Scope {
    std::string name;  // qualified name of the function the code lies in
    std::int32_t call;
    int depth;
  };
  struct Inline {
    std::uint64_t lo, hi;
    const std::string* name;
    std::int32_t call;
    int depth;
  };
  struct InlineCall {
    std::int32_t caller;
    const std::string* file;
    std::uint32_t line;
  };

  const std::string* Name(const std::string& s) { return &*names_.insert(s).first; }
  const std::string* Path(const char* s) { return &*paths_.insert(Relative(s, unitFolder_)).first; }

  void ReadLines(Dwarf_Die* cu) {
    Dwarf_Lines* lines = nullptr;
    std::size_t count = 0;
    if (dwarf_getsrclines(cu, &lines, &count) != 0) return;
    for (std::size_t i = 0; i + 1 < count; ++i) {
      Dwarf_Line* line = dwarf_onesrcline(lines, i);
      bool endSequence = false;
      dwarf_lineendsequence(line, &endSequence);
      if (endSequence) continue;
      Dwarf_Addr lo = 0;
      Dwarf_Addr hi = 0;
      dwarf_lineaddr(line, &lo);
      dwarf_lineaddr(dwarf_onesrcline(lines, i + 1), &hi);
      int lineNo = 0;
      dwarf_lineno(line, &lineNo);
      const char* file = dwarf_linesrc(line, nullptr, nullptr);
      // The rows come sorted by address, not by sequence: a row's range never runs past the end
      // of the function it lies in into code another sequence describes.
      if (auto bound = functionBounds_.upper_bound(lo); bound != functionBounds_.end())
        hi = std::min(hi, *bound);
      // Code the linker dropped keeps its lines near address 0.
      if (!InCode(lo, hi) || file == nullptr || lineNo <= 0) continue;
      positions_.Paint(lo, hi, Position{Path(file), static_cast<std::uint32_t>(lineNo)});
    }
  }

  // The qualified name: the demangled linkage name; a short name alone for functions with external
  // C linkage; otherwise (a local class's member, such as a lambda) in the scope of the function
  // whose code holds the call.
  std::string QualifiedName(Dwarf_Die* die, const std::string& scope) {
    Dwarf_Attribute attr;
    if (dwarf_attr_integrate(die, DW_AT_linkage_name, &attr) != nullptr ||
        dwarf_attr_integrate(die, DW_AT_MIPS_linkage_name, &attr) != nullptr) {
      if (const char* linkage = dwarf_formstring(&attr)) return Demangle(linkage);
    }
    const char* name = nullptr;
    if (dwarf_attr_integrate(die, DW_AT_name, &attr) != nullptr) name = dwarf_formstring(&attr);
    if (name == nullptr) return scope;
    bool external = false;
    if (dwarf_attr_integrate(die, DW_AT_external, &attr) != nullptr) dwarf_formflag(&attr, &external);
    if (external || scope.empty()) return name;
    return scope + "::" + name;
  }

  void Walk(Dwarf_Die* parent, Dwarf_Files* files, const Scope& scope, std::vector<Inline>& inlines) {
    Dwarf_Die child;
    if (dwarf_child(parent, &child) != 0) return;
    do {
      const int tag = dwarf_tag(&child);
      if (tag == DW_TAG_subprogram) {
        // The symbol table names the function in full where the debug information may not.
        Dwarf_Addr entry = 0;
        std::optional<Function> symbol;
        if (dwarf_lowpc(&child, &entry) == 0) symbol = functions_.At(entry);
        Walk(&child, files, Scope{symbol ? *symbol->name : QualifiedName(&child, scope.name), -1, 0},
             inlines);
      } else if (tag == DW_TAG_call_site || tag == DW_TAG_GNU_call_site) {
        AddCallSite(&child);
      } else if (tag == DW_TAG_inlined_subroutine) {
        Dwarf_Attribute attr;
        Dwarf_Word callFile = 0;
        Dwarf_Word callLine = 0;
        if (dwarf_attr(&child, DW_AT_call_file, &attr) != nullptr) dwarf_formudata(&attr, &callFile);
        if (dwarf_attr(&child, DW_AT_call_line, &attr) != nullptr) dwarf_formudata(&attr, &callLine);
        const char* file = files != nullptr ? dwarf_filesrc(files, callFile, nullptr, nullptr) : nullptr;
        const auto call = static_cast<std::int32_t>(calls_.size());
        calls_.push_back({scope.call, file ? Path(file) : nullptr, static_cast<std::uint32_t>(callLine)});
        Scope inner{QualifiedName(&child, scope.name), call, scope.depth + 1};
        const std::string* name = Name(inner.name);
        Dwarf_Addr base = 0;
        Dwarf_Addr lo = 0;
        Dwarf_Addr hi = 0;
        for (ptrdiff_t off = 0; (off = dwarf_ranges(&child, off, &base, &lo, &hi)) > 0;) {
          inlines.push_back({lo, hi, name, call, inner.depth});
        }
        Walk(&child, files, inner, inlines);
      } else {
        Walk(&child, files, scope, inlines);
      }
    } while (dwarf_siblingof(&child, &child) == 0);
  }

  bool InCode(std::uint64_t lo, std::uint64_t hi) const {
    for (const auto& [clo, chi] : code_) {
      if (lo >= clo && hi <= chi && lo < hi) return true;
    }
    return false;
  }

  bool InCallSiteCode(std::uint64_t at) const {
    auto it = std::upper_bound(callSiteCode_.begin(), callSiteCode_.end(), std::pair{at, UINT64_MAX});
    return it != callSiteCode_.begin() && at < std::prev(it)->second;
  }

  // The return address of a call the compiler described; tail calls return elsewhere.
  void AddCallSite(Dwarf_Die* die) {
    Dwarf_Attribute attr;
    bool tail = false;
    if (dwarf_attr(die, DW_AT_call_tail_call, &attr) != nullptr ||
        dwarf_attr(die, DW_AT_GNU_tail_call, &attr) != nullptr) {
      dwarf_formflag(&attr, &tail);
    }
    if (tail) return;
    Dwarf_Addr pc = 0;
    if (dwarf_attr(die, DW_AT_call_return_pc, &attr) != nullptr ||
        dwarf_attr(die, DW_AT_low_pc, &attr) != nullptr) {
      if (dwarf_formaddr(&attr, &pc) == 0 && InCode(pc - 1, pc)) callReturns_.insert(pc);
    }
  }

  // Code of a unit whose calls are all described (optimised code): only its call sites need records.
  void MarkCallSiteCode(Dwarf_Die* cu) {
    Dwarf_Addr base = 0;
    Dwarf_Addr lo = 0;
    Dwarf_Addr hi = 0;
    for (ptrdiff_t off = 0; (off = dwarf_ranges(cu, off, &base, &lo, &hi)) > 0;) {
      if (InCode(lo, hi)) callSiteCode_.push_back({lo, hi});
    }
  }

  Elf* elf_;
  bool arm_ = false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> code_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> callSiteCode_;
  std::set<std::uint64_t> functionBounds_;
  std::set<std::uint64_t> callReturns_;
  std::set<std::string> names_;
  std::set<std::string> paths_;
  std::string unitFolder_;
  Painter<Function> functions_;
  Painter<Position> positions_;
  std::vector<InlineCall> calls_;
};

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
    return 1;
  }
}
