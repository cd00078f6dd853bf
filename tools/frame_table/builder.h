#pragma once
// Reads a linked executable's symbol table and debug information into a frame table: function
// names from the symbols, inlined functions, source files and lines from the debug information.
#include <gelf.h>
#include <libelf.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "names.h"
#include "painter.h"
#include "table_writer.h"

namespace frame_table {

// Where the executable reserves room for its table.
struct Section {
  std::uint64_t address = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

class Builder {
 public:
  explicit Builder(Elf* elf);

  std::optional<Section> FindSection();
  void ReadCodeSections();
  void ReadSymbols();
  void ReadDebugInformation();
  // Records at every boundary of names and positions, except inside optimised code with call
  // sites: there only return addresses are ever looked up, so records start at the call
  // instructions and at the ends of functions.
  Table Build(std::uint64_t linkAddress);

 private:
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
  struct Scope {
    const std::string* function;  // the physical function's name, null outside functions
    std::int32_t call;            // the inlined call the code lies in, -1 for none
    int depth;
    const std::string* inner;  // the function the code lies in: inlined or, when null, the physical one
  };
  struct Inline {
    std::uint64_t lo, hi;
    const std::string* name;
    std::int32_t call;
    int depth;
  };
  struct InlineCall {
    std::int32_t caller;
    const std::string* function;  // the inlined function the call lies in; null: the physical one
    const std::string* file;
    std::uint32_t line;
  };

  const std::string* Name(const std::string& s) { return &*names_.insert(s).first; }
  const std::string* Path(const char* s) { return &*paths_.insert(Relative(s, unitFolder_)).first; }
  // Reads one unit; true when it has lines.
  bool ReadUnit(Dwarf_Die* cu, std::uint8_t unitType, std::vector<Inline>& inlines);
  bool ReadLines(Dwarf_Die* cu);
  void Walk(Dwarf_Die* parent, Dwarf_Files* files, const Scope& scope, std::vector<Inline>& inlines);
  bool InCode(std::uint64_t lo, std::uint64_t hi) const;
  bool InCallSiteCode(std::uint64_t at) const;
  void AddCallSite(Dwarf_Die* die);
  void MarkCallSiteCode(Dwarf_Die* function);

  Elf* elf_;
  bool arm_ = false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> code_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> callSiteCode_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> unitCode_;  // of the unit being read
  std::set<std::uint64_t> functionBounds_;
  std::set<std::uint64_t> callReturns_;
  std::set<std::string> names_;
  std::set<std::string> paths_;
  std::string unitFolder_;
  Painter<Function> functions_;
  Painter<const std::string*> symbols_;  // the physical functions
  Painter<Position> positions_;
  std::vector<InlineCall> calls_;
  FunctionNames functionNames_;
};

}  // namespace frame_table
