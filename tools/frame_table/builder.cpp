/*
 * Turns a linked executable's symbols and DWARF into a table of address records, each naming a
 * function, a source position and a chain of inlined calls. The calls must come in order.
 * ReadCodeSections fills the code ranges that every later step filters by, and ReadSymbols paints
 * physical functions and their bounds. ReadDebugInformation then walks each unit, painting lines
 * as it goes and inlined calls only after all units are read, so Walk's lookups of function
 * entries in functions_ find symbol names. Build merges the painted segments into records and
 * renumbers the names, paths and inlined calls those records reach.
 */
#include "builder.h"

#include <dwarf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

namespace frame_table {
namespace {

// Name of the section the executable reserves for the table; FindSection returns the first section
// with this name.
constexpr const char* kSection = ".ss_frames";

// True only when the attribute exists, reads as a flag and is set; an absent or unreadable
// attribute counts as false.
bool HasFlag(Dwarf_Die* die, unsigned int name) {
  Dwarf_Attribute attr;
  bool flag = false;
  return dwarf_attr(die, name, &attr) != nullptr && dwarf_formflag(&attr, &flag) == 0 && flag;
}

}  // namespace

// FunctionNames looks up physical function names through this callback, which reads functions_ at
// an entry address and returns null where nothing is painted.
Builder::Builder(Elf* elf)
    : elf_(elf), functionNames_([this](std::uint64_t entry) -> const std::string* {
        const std::optional<Function> f = functions_.At(entry);
        return f ? f->name : nullptr;
      }) {
  GElf_Ehdr ehdr;
  // Only little-endian ELF is accepted; gelf_getehdr failing means the handle is no ELF file.
  if (gelf_getehdr(elf, &ehdr) == nullptr) throw std::runtime_error("not an ELF file");
  if (ehdr.e_ident[EI_DATA] != ELFDATA2LSB) throw std::runtime_error("big-endian binaries are not supported");
  // On ARM, symbol values carry the Thumb bit, which ReadSymbols clears.
  arm_ = ehdr.e_machine == EM_ARM;
}

// Returns the reserved section's address, file offset and size, or nullopt when there is none, in
// which case main leaves the executable untouched.
std::optional<Section> Builder::FindSection() {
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

void Builder::ReadCodeSections() {
  for (Elf_Scn* scn = elf_nextscn(elf_, nullptr); scn != nullptr; scn = elf_nextscn(elf_, scn)) {
    GElf_Shdr shdr;
    gelf_getshdr(scn, &shdr);
    // Only allocated, executable sections with file contents count as code; InCode tests ranges
    // against these half-open intervals.
    if ((shdr.sh_flags & SHF_ALLOC) && (shdr.sh_flags & SHF_EXECINSTR) && shdr.sh_type == SHT_PROGBITS) {
      code_.push_back({shdr.sh_addr, shdr.sh_addr + shdr.sh_size});
    }
  }
}

// Must run after ReadCodeSections, since symbols outside code are dropped, and before
// ReadDebugInformation, which reads functions_ and functionBounds_.
void Builder::ReadSymbols() {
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
    // A symbol table whose entry size is zero yields no symbols rather than a division by zero.
    const std::size_t count = shdr.sh_entsize ? shdr.sh_size / shdr.sh_entsize : 0;
    for (std::size_t i = 0; i < count; ++i) {
      GElf_Sym sym;
      gelf_getsym(data, static_cast<int>(i), &sym);
      const int type = GELF_ST_TYPE(sym.st_info);
      if ((type != STT_FUNC && type != STT_GNU_IFUNC) || sym.st_size == 0 || sym.st_shndx == SHN_UNDEF)
        continue;
      // Clearing bit 0 turns a Thumb symbol value into its first instruction's address, e.g.
      // 0x8001 becomes 0x8000.
      const std::uint64_t lo = arm_ ? sym.st_value & ~std::uint64_t{1} : sym.st_value;
      if (!InCode(lo, lo + sym.st_size)) continue;
      symbols.push_back({lo, lo + sym.st_size, GELF_ST_BIND(sym.st_info) != STB_LOCAL,
                         Demangle(elf_strptr(elf_, shdr.sh_link, sym.st_name))});
    }
  }
  // Of several names for the same code, the global one, then the first in order, so that the
  // table does not depend on the order of the symbol table. Painted from the widest down.
  std::sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) {
    // Example: [0x100,0x200) sorts before [0x120,0x140), so the narrower one is painted over it.
    // For equal ranges locals come before globals and names run from largest to smallest, leaving
    // the global with the smallest name to be painted last.
    if (a.hi - a.lo != b.hi - b.lo) return a.hi - a.lo > b.hi - b.lo;
    if (a.lo != b.lo) return a.lo < b.lo;
    if (a.global != b.global) return !a.global;
    return a.name > b.name;
  });
  // Without symbols every frame would read "unknown".
  if (symbols.empty())
    throw std::runtime_error("the binary has no function symbols (linked with -s, or stripped)");
  // The demangled names keep this sort order, so WithSignature later searches them in that order.
  std::vector<std::string> demangled;
  for (const Symbol& s : symbols) {
    demangled.push_back(s.name);
    functions_.Paint(s.lo, s.hi, Function{Name(s.name), -1});
    symbols_.Paint(s.lo, s.hi, Name(s.name));
    // Both ends of every symbol become record boundaries in Build and clip line rows in ReadLines.
    functionBounds_.insert({s.lo, s.hi});
  }
  functionNames_.LearnSymbols(std::move(demangled));
}

// Must run after ReadSymbols; it throws when the binary has no DWARF or no unit with line rows.
void Builder::ReadDebugInformation() {
  Dwarf* dwarf = dwarf_begin_elf(elf_, DWARF_C_READ, nullptr);
  // Without it every frame would read "unknown:0".
  if (dwarf == nullptr) throw std::runtime_error("the binary has no debug information (compile with -g)");
  Dwarf_CU* unit = nullptr;
  Dwarf_Die cu;
  std::uint8_t unitType = 0;
  std::vector<Inline> inlines;
  bool described = false;
  // The loop ends when dwarf_get_units reports no further unit; one unit with lines is enough.
  while (dwarf_get_units(dwarf, unit, &unit, nullptr, &unitType, &cu, nullptr) == 0) {
    described |= ReadUnit(&cu, unitType, inlines);
  }
  dwarf_end(dwarf);
  if (!described) throw std::runtime_error("the binary has no line information (compile with -g)");
  // Inner inlined calls cover the calls they lie in.
  std::stable_sort(inlines.begin(), inlines.end(),
                   [](const Inline& a, const Inline& b) { return a.depth < b.depth; });
  // Ranges outside code, such as those of code the linker dropped, are skipped.
  for (const Inline& in : inlines) {
    if (InCode(in.lo, in.hi)) functions_.Paint(in.lo, in.hi, Function{in.name, in.call});
  }
  // InCallSiteCode binary-searches these ranges, which needs them sorted; Build is the first to
  // call it.
  std::sort(callSiteCode_.begin(), callSiteCode_.end());
}

// Units other than full compile units, such as partial or type units, contribute nothing and count
// as having no lines.
bool Builder::ReadUnit(Dwarf_Die* cu, std::uint8_t unitType, std::vector<Inline>& inlines) {
  Dwarf_Attribute attr;
  // Units whose contents live elsewhere would leave their code without frames, silently.
  if (unitType == DW_UT_skeleton || unitType == DW_UT_split_compile ||
      dwarf_attr(cu, DW_AT_GNU_dwo_name, &attr) != nullptr) {
    throw std::runtime_error(
        "split debug information (-gsplit-dwarf) is not supported: its units are not in the binary");
  }
  const char* producer = dwarf_attr(cu, DW_AT_producer, &attr) ? dwarf_formstring(&attr) : nullptr;
  if (producer != nullptr && std::strncmp(producer, "GNU GIMPLE", 10) == 0) {
    throw std::runtime_error(
        "link-time optimised units (-flto) are not supported: they lack lines and scopes");
  }
  const int tag = dwarf_tag(cu);
  if (tag != DW_TAG_compile_unit) return false;
  const char* compDir = dwarf_attr(cu, DW_AT_comp_dir, &attr) ? dwarf_formstring(&attr) : nullptr;
  // Path() makes file names relative to this folder, so it must be set before ReadLines and Walk.
  unitFolder_ = compDir ? compDir : "";
  unitCode_.clear();
  Dwarf_Addr base = 0;
  Dwarf_Addr lo = 0;
  Dwarf_Addr hi = 0;
  // dwarf_ranges returns the next offset, 0 when done and -1 on error, ending the loop either way.
  for (ptrdiff_t off = 0; (off = dwarf_ranges(cu, off, &base, &lo, &hi)) > 0;) {
    if (InCode(lo, hi)) unitCode_.push_back({lo, hi});
  }
  // ReadLines finds a row's range by binary search over these.
  std::sort(unitCode_.begin(), unitCode_.end());
  const bool lines = ReadLines(cu);
  Dwarf_Files* files = nullptr;
  std::size_t fileCount = 0;
  if (dwarf_getsrcfiles(cu, &files, &fileCount) != 0) files = nullptr;
  // Records this unit's parent links before Walk asks FunctionNames for qualified names.
  functionNames_.ReadUnit(cu);
  // The root scope lies outside any function and any inlined call.
  Walk(cu, files, Scope{nullptr, -1, 0, nullptr}, inlines);
  return lines;
}

// Example: symbols A [0x100,0x140) and B [0x140,0x180) with one line each give bounds 0x100, 0x140
// and 0x180; records start at 0x100 for A and 0x140 for B, and the trailing record at 0x180, which
// names no function, becomes the table end.
Table Builder::Build(std::uint64_t linkAddress) {
  const auto fns = functions_.Segments();
  const auto pos = positions_.Segments();
  // Function bounds are kept even inside call-site code, so each function there still starts and
  // ends a record.
  std::set<std::uint64_t> bounds = functionBounds_;
  auto keep = [&](std::uint64_t at) {
    if (!InCallSiteCode(at)) bounds.insert(at);
  };
  // Inside call-site code segment edges are dropped, so one record spans several lines up to the
  // next call.
  for (const auto& s : fns) keep(s.start), keep(s.end);
  for (const auto& s : pos) keep(s.start), keep(s.end);
  // A record at r - 1, the last byte before the return address and so inside the call, gives each
  // call its own entry; it is inserted even in call-site code.
  for (std::uint64_t r : callReturns_) bounds.insert(r - 1);

  struct Raw {
    std::uint64_t address;
    Function function;
    Position position;
  };
  std::vector<Raw> raws;
  std::size_t f = 0;
  std::size_t p = 0;
  // Bounds ascend and the segments are sorted, so f and p only move forward, past segments ending
  // at or before the bound.
  for (std::uint64_t at : bounds) {
    while (f < fns.size() && fns[f].end <= at) ++f;
    while (p < pos.size() && pos[p].end <= at) ++p;
    Raw r{at, Function{nullptr, -1}, Position{nullptr, 0}};
    if (f < fns.size() && fns[f].start <= at) r.function = fns[f].value;
    // A position without a function is no frame this table can name.
    if (r.function.name != nullptr && p < pos.size() && pos[p].start <= at) r.position = pos[p].value;
    // Leading addresses without a function, and records equal to the one before, add nothing and
    // are skipped; gaps between functions stay as records naming no function.
    if (raws.empty() ? r.function.name == nullptr
                     : raws.back().function == r.function && raws.back().position == r.position) {
      continue;
    }
    raws.push_back(r);
  }
  std::uint64_t end = 0;
  // A trailing gap record only marks where the table ends; otherwise the end is the last function
  // segment's end, and at least one past the last record.
  if (!raws.empty() && raws.back().function.name == nullptr) {
    end = raws.back().address;
    raws.pop_back();
  } else if (!raws.empty()) {
    end = std::max(raws.back().address + 1, fns.back().end);
  }

  // Only what the records reach goes into the table.
  std::set<std::string> names;
  std::set<std::string> paths;
  // An inlined call of a function whose code the compiler split (a cold part) lies in the part
  // that holds the address: calls are told apart by that part's symbol.
  using CallKey = std::pair<std::int32_t, const std::string*>;
  // By the function's name, not where it is kept, so that the table is the same on every run.
  auto byName = [](const CallKey& a, const CallKey& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second == nullptr || b.second == nullptr) return a.second == nullptr && b.second != nullptr;
    return *a.second < *b.second;
  };
  std::map<CallKey, std::int32_t, decltype(byName)> calls(byName);  // {old index, physical function} -> new
  std::vector<CallKey> recordCalls;
  // Gathers every name and path reached, either by a record or by an inlined call on a record's
  // chain of callers.
  for (const Raw& r : raws) {
    if (r.function.name != nullptr) names.insert(*r.function.name);
    if (r.position.file != nullptr) paths.insert(*r.position.file);
    const std::optional<const std::string*> symbol = symbols_.At(r.address);
    const std::string* physical = symbol ? *symbol : nullptr;
    recordCalls.push_back({r.function.inlined, physical});
    // Walks from a record's inlined call out through its callers and stops at a key already
    // present, since that key's callers were added with it; the same call seen from two physical
    // symbols gets two keys.
    for (std::int32_t c = r.function.inlined; c >= 0 && !calls.count({c, physical}); c = calls_[c].caller) {
      calls.emplace(CallKey{c, physical}, 0);
      // A call lying directly in the physical function is named by that function's symbol.
      const std::string* in = calls_[c].function != nullptr ? calls_[c].function : physical;
      if (in != nullptr) names.insert(*in);
      if (calls_[c].file != nullptr) paths.insert(*calls_[c].file);
    }
  }
  Table table;
  table.linkAddress = linkAddress;
  table.end = end;
  // The sets are sorted and unique, so ids come from binary search; every name and path a record
  // or call refers to was inserted above.
  table.names.assign(names.begin(), names.end());
  table.paths.assign(paths.begin(), paths.end());
  // -1 stands for no name or no path.
  auto id = [](const std::vector<std::string>& v, const std::string* s) {
    return s == nullptr ? -1
                        : static_cast<std::int32_t>(std::lower_bound(v.begin(), v.end(), *s) - v.begin());
  };
  // Callers come first (their keys are smaller), so each call's caller has its index already.
  // Calls alike in all they show, such as the copies of an unrolled loop, share an entry.
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::uint32_t>, std::int32_t> alike;
  for (auto& [key, now] : calls) {
    const InlineCall& c = calls_[key.first];
    const InlinedCall entry{c.caller < 0 ? -1 : calls.at({c.caller, key.second}),
                            id(table.names, c.function != nullptr ? c.function : key.second),
                            id(table.paths, c.file), c.line};
    // Example: two unrolled copies with the same caller, name, file and line map to one entry; the
    // second takes the first's index.
    auto [it, added] = alike.try_emplace({entry.caller, entry.name, entry.file, entry.line},
                                         static_cast<std::int32_t>(table.inlined.size()));
    if (added) table.inlined.push_back(entry);
    // The mapped index is what later callees and the records look up.
    now = it->second;
  }
  // Records keep the order of raws, ascending by address.
  for (std::size_t i = 0; i < raws.size(); ++i) {
    const Raw& r = raws[i];
    table.records.push_back({r.address, id(table.names, r.function.name), id(table.paths, r.position.file),
                             r.position.line, r.function.inlined < 0 ? -1 : calls.at(recordCalls[i])});
  }
  return table;
}

// Paints each line row over the half-open range up to the next row, clipped to the unit's code and
// to the next function boundary; returns whether the unit has any rows.
bool Builder::ReadLines(Dwarf_Die* cu) {
  Dwarf_Lines* lines = nullptr;
  std::size_t count = 0;
  if (dwarf_getsrclines(cu, &lines, &count) != 0) return false;
  // The last row has no successor to bound its range, so the loop stops one short.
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
    // The rows come sorted by address, not by sequence, the end of a sequence before a row at the
    // same address: a row at the end of its sequence describes no code, and no row reaches past
    // the unit's code into code that another unit describes.
    auto range = std::upper_bound(unitCode_.begin(), unitCode_.end(), std::pair{lo, UINT64_MAX});
    // upper_bound with UINT64_MAX finds the first range starting after lo; the one before it is
    // the only range that can hold lo.
    if (range == unitCode_.begin() || lo >= std::prev(range)->second) continue;
    // Example: a row at 0x1000 followed by one at 0x2000 from another sequence, in a unit range
    // ending at 0x1080 with a function bound at 0x1040, is painted as [0x1000,0x1040).
    hi = std::min(hi, std::prev(range)->second);
    if (auto bound = functionBounds_.upper_bound(lo); bound != functionBounds_.end())
      hi = std::min(hi, *bound);
    // Code the linker dropped keeps its lines near address 0.
    if (!InCode(lo, hi) || file == nullptr || lineNo <= 0) continue;
    positions_.Paint(lo, hi, Position{Path(file), static_cast<std::uint32_t>(lineNo)});
  }
  // A unit with rows counts as described even when none of them were painted.
  return count != 0;
}

// Walks the entries below parent depth first, carrying the physical function and the innermost
// inlined call the code lies in.
void Builder::Walk(Dwarf_Die* parent, Dwarf_Files* files, const Scope& scope, std::vector<Inline>& inlines) {
  Dwarf_Die child;
  if (dwarf_child(parent, &child) != 0) return;
  do {
    const int tag = dwarf_tag(&child);
    if (tag == DW_TAG_subprogram) {
      Dwarf_Addr entry = 0;
      std::optional<Function> symbol;
      // The physical function's name comes from the symbol painted at its entry; it is null when
      // the entry has no low_pc or no symbol is painted there.
      if (dwarf_lowpc(&child, &entry) == 0) symbol = functions_.At(entry);
      if (HasFlag(&child, DW_AT_call_all_calls) || HasFlag(&child, DW_AT_GNU_all_call_sites)) {
        MarkCallSiteCode(&child);
      }
      // A nested subprogram starts a fresh scope with no inlined call and depth 0.
      Walk(&child, files, Scope{symbol ? symbol->name : nullptr, -1, 0, nullptr}, inlines);
    } else if (tag == DW_TAG_call_site || tag == DW_TAG_GNU_call_site) {
      AddCallSite(&child);
    } else if (tag == DW_TAG_inlined_subroutine) {
      Dwarf_Attribute attr;
      Dwarf_Word callFile = 0;
      Dwarf_Word callLine = 0;
      if (dwarf_attr(&child, DW_AT_call_file, &attr) != nullptr) dwarf_formudata(&attr, &callFile);
      if (dwarf_attr(&child, DW_AT_call_line, &attr) != nullptr) dwarf_formudata(&attr, &callLine);
      const char* file = files != nullptr ? dwarf_filesrc(files, callFile, nullptr, nullptr) : nullptr;
      // The call's index is its position in calls_; it is pushed before its children are walked,
      // so callers always have smaller indices than the calls inside them, which Build relies on.
      const auto call = static_cast<std::int32_t>(calls_.size());
      calls_.push_back(
          {scope.call, scope.inner, file ? Path(file) : nullptr, static_cast<std::uint32_t>(callLine)});
      // Names that fall back to a scope use the physical function, or an empty scope outside
      // functions.
      const std::string* name =
          Name(functionNames_.Qualified(&child, scope.function != nullptr ? *scope.function : ""));
      const Scope inner{scope.function, call, scope.depth + 1, name};
      Dwarf_Addr base = 0;
      Dwarf_Addr lo = 0;
      Dwarf_Addr hi = 0;
      // An inlined call with several ranges gets one Inline per range, all sharing its call index
      // and depth.
      for (ptrdiff_t off = 0; (off = dwarf_ranges(&child, off, &base, &lo, &hi)) > 0;) {
        inlines.push_back({lo, hi, name, call, inner.depth});
      }
      Walk(&child, files, inner, inlines);
    } else {
      // Lexical blocks and other entries pass the scope through unchanged.
      Walk(&child, files, scope, inlines);
    }
  } while (dwarf_siblingof(&child, &child) == 0);
}

// True when [lo, hi) is non-empty and lies within a single code section, found by a linear scan.
bool Builder::InCode(std::uint64_t lo, std::uint64_t hi) const {
  for (const auto& [clo, chi] : code_) {
    if (lo >= clo && hi <= chi && lo < hi) return true;
  }
  return false;
}

// True when at lies in the marked range with the greatest start not above at; callSiteCode_ must
// already be sorted.
bool Builder::InCallSiteCode(std::uint64_t at) const {
  auto it = std::upper_bound(callSiteCode_.begin(), callSiteCode_.end(), std::pair{at, UINT64_MAX});
  return it != callSiteCode_.begin() && at < std::prev(it)->second;
}

// The return address of a call the compiler described; tail calls return elsewhere.
void Builder::AddCallSite(Dwarf_Die* die) {
  Dwarf_Attribute attr;
  bool tail = false;
  if (dwarf_attr(die, DW_AT_call_tail_call, &attr) != nullptr ||
      dwarf_attr(die, DW_AT_GNU_tail_call, &attr) != nullptr) {
    dwarf_formflag(&attr, &tail);
  }
  // The flag is read from whichever tail-call attribute is found first.
  if (tail) return;
  Dwarf_Addr pc = 0;
  if (dwarf_attr(die, DW_AT_call_return_pc, &attr) != nullptr ||
      dwarf_attr(die, DW_AT_low_pc, &attr) != nullptr) {
    // The byte before the return address must lie in code; a pc of 0 wraps to an empty range and
    // is rejected.
    if (dwarf_formaddr(&attr, &pc) == 0 && InCode(pc - 1, pc)) callReturns_.insert(pc);
  }
}

// Code of a function whose calls are all described (optimised code): only its call sites need
// records. Elsewhere a call without a description must still find its own line.
void Builder::MarkCallSiteCode(Dwarf_Die* function) {
  // Every range of the function that lies in code is marked; ReadDebugInformation sorts them
  // afterwards.
  Dwarf_Addr base = 0;
  Dwarf_Addr lo = 0;
  Dwarf_Addr hi = 0;
  for (ptrdiff_t off = 0; (off = dwarf_ranges(function, off, &base, &lo, &hi)) > 0;) {
    if (InCode(lo, hi)) callSiteCode_.push_back({lo, hi});
  }
}

}  // namespace frame_table
