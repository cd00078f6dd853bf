/*
 * Builds the readable function names the frame table shows from demangled symbols and DWARF
 * entries. FunctionNames must read a unit's tree before Qualified is asked about its entries,
 * since scopes are found through the parent links recorded then. An enclosing function with a code
 * address takes the name of the symbol at that address through the callback; others borrow a
 * signature from a learned symbol naming something local to them. Demangle, OneLambdaForm and
 * Relative normalise lambda spellings and source paths.
 */
#include "names.h"

#include <cxxabi.h>
#include <dwarf.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace frame_table {

// Returns the input unchanged when it is no mangled name or demangling fails; the buffer is
// released with free, as __cxa_demangle requires.
std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                &std::free);
  return status == 0 && d ? OneLambdaForm(d.get()) : std::string(name);
}

// Example: "f()::{lambda(int)#1}::operator()" becomes "f()::<lambda>::operator()"; parameters are
// skipped by counting parentheses, and unbalanced input stops the loop.
std::string OneLambdaForm(std::string name) {
  for (std::size_t at; (at = name.find("{lambda(")) != std::string::npos;) {
    int depth = 0;
    // Index at + 7 is the opening parenthesis after "{lambda".
    std::size_t close = at + 7;
    for (; close < name.size(); ++close) {
      if (name[close] == '(') ++depth;
      if (name[close] == ')' && --depth == 0) break;
    }
    const std::size_t end = name.find('}', close);
    if (end == std::string::npos) break;
    name.replace(at, end - at + 1, "<lambda>");
  }
  return name;
}

// Example: with unit folder "build", "build/src/a.cc" becomes "src/a.cc"; an absolute unit folder
// leaves paths as given, apart from leading "./" being removed.
std::string Relative(const char* path, const std::string& unitFolder) {
  std::string p = path;
  if (!unitFolder.empty() && unitFolder[0] != '/' && p.size() > unitFolder.size() &&
      p.compare(0, unitFolder.size(), unitFolder) == 0 && p[unitFolder.size()] == '/') {
    p.erase(0, unitFolder.size() + 1);
  }
  while (p.rfind("./", 0) == 0) p.erase(0, 2);
  return p;
}

namespace {

std::string Join(const std::string& scope, const std::string& name) {
  return scope.empty() ? name : scope + "::" + name;
}

// The entry that declares a function: an inlined call's or a concrete copy's origin, then the
// declaration inside a class or namespace that the definition specifies.
Dwarf_Die Declaring(Dwarf_Die die) {
  // The hop limit stops a reference loop from running forever; abstract_origin is followed before
  // specification.
  for (int hop = 0; hop < 8; ++hop) {
    Dwarf_Attribute attr;
    Dwarf_Die next;
    if ((dwarf_attr(&die, DW_AT_abstract_origin, &attr) == nullptr &&
         dwarf_attr(&die, DW_AT_specification, &attr) == nullptr) ||
        dwarf_formref_die(&attr, &next) == nullptr) {
      break;
    }
    die = next;
  }
  return die;
}

}  // namespace

FunctionNames::FunctionNames(std::function<const std::string*(std::uint64_t)> symbolAt)
    : symbolAt_(std::move(symbolAt)) {}

// libdw entries carry no parent link, so the unit's whole tree is mapped by offset; entries of
// earlier units are forgotten.
void FunctionNames::ReadUnit(Dwarf_Die* unit) {
  parents_.clear();
  RecordParents(unit);
}

void FunctionNames::RecordParents(Dwarf_Die* parent) {
  Dwarf_Die child;
  if (dwarf_child(parent, &child) != 0) return;
  do {
    parents_[dwarf_dieoffset(&child)] = dwarf_dieoffset(parent);
    RecordParents(&child);
  } while (dwarf_siblingof(&child, &child) == 0);
}

// Fails for entries whose offsets were not recorded, such as those outside the unit last read.
bool FunctionNames::Parent(Dwarf_Die* die, Dwarf_Die* parent) const {
  auto it = parents_.find(dwarf_dieoffset(die));
  return it != parents_.end() && dwarf_offdie(dwarf_cu_getdwarf(die->cu), it->second, parent) != nullptr;
}

std::string FunctionNames::Qualified(Dwarf_Die* die, const std::string& fallback) {
  Dwarf_Attribute attr;
  // A linkage name, found also through origins, already holds both scope and signature.
  if (dwarf_attr_integrate(die, DW_AT_linkage_name, &attr) != nullptr ||
      dwarf_attr_integrate(die, DW_AT_MIPS_linkage_name, &attr) != nullptr) {
    if (const char* linkage = dwarf_formstring(&attr)) return Demangle(linkage);
  }
  Dwarf_Die declaring = Declaring(*die);
  const char* name = dwarf_diename(&declaring);
  std::string scope = Scope(&declaring);
  bool external = false;
  if (scope.empty() && dwarf_attr_integrate(die, DW_AT_external, &attr) != nullptr)
    dwarf_formflag(&attr, &external);
  // A name with no enclosing scope that is not external is named as inside the physical function,
  // e.g. fallback "run(int)" and name "helper" give "run(int)::helper".
  if (scope.empty() && !external) {
    scope = fallback;
    // Without scopes (level 1) an operator() without linkage name is a lambda's, as it reads with them.
    if (name != nullptr && std::strcmp(name, "operator()") == 0) scope = Join(scope, "<lambda>");
  }
  return Join(scope, name != nullptr ? name : "{unnamed}");
}

// The qualified name of what declares `die`; empty at the top of a unit.
std::string FunctionNames::Scope(Dwarf_Die* die) {
  Dwarf_Die parent;
  if (!Parent(die, &parent)) return "";
  switch (dwarf_tag(&parent)) {
    case DW_TAG_compile_unit:
    case DW_TAG_partial_unit:
      return "";
    case DW_TAG_subprogram:
    case DW_TAG_inlined_subroutine:
      // An enclosing function is named with its signature, as local entities are in demangled
      // symbols.
      return Function(&parent);
    case DW_TAG_namespace:
    case DW_TAG_class_type:
    case DW_TAG_structure_type:
    case DW_TAG_union_type: {
      const std::string outer = Scope(&parent);
      if (const char* name = dwarf_diename(&parent)) return Join(outer, name);
      if (dwarf_tag(&parent) == DW_TAG_namespace) return Join(outer, "(anonymous namespace)");
      // An unnamed class inside a function is a lambda's closure.
      return Join(outer, InFunction(&parent) ? "<lambda>" : "{unnamed type}");
    }
    default:  // a lexical block and the like
      return Scope(&parent);
  }
}

bool FunctionNames::InFunction(Dwarf_Die* die) const {
  Dwarf_Die parent;
  if (!Parent(die, &parent)) return false;
  const int tag = dwarf_tag(&parent);
  if (tag == DW_TAG_lexical_block) return InFunction(&parent);
  return tag == DW_TAG_subprogram || tag == DW_TAG_inlined_subroutine;
}

std::string FunctionNames::Function(Dwarf_Die* die) {
  Dwarf_Addr entry = 0;
  if (dwarf_tag(die) == DW_TAG_subprogram && dwarf_lowpc(die, &entry) == 0) {
    if (const std::string* symbol = symbolAt_(entry)) return *symbol;
  }
  // A demangled linkage name ends in its parameters; "(anonymous namespace)" is no signature.
  std::string name = Qualified(die, "");
  return name.ends_with(')') || name.ends_with(") const") ? name : WithSignature(name);
}

void FunctionNames::LearnSymbols(std::vector<std::string> demangled) { symbols_ = std::move(demangled); }

std::string FunctionNames::WithSignature(const std::string& qualified) {
  // The cache starts with the bare name, so a failed search is remembered too.
  auto [known, added] = signatures_.try_emplace(qualified, qualified);
  if (!added) return known->second;
  const std::string key = qualified + "(";
  for (const std::string& symbol : symbols_) {
    for (std::size_t at = symbol.find(key); at != std::string::npos; at = symbol.find(key, at + 1)) {
      // Not the end of a longer name.
      if (at != 0 && std::string_view(" <,(*&").find(symbol[at - 1]) == std::string_view::npos) continue;
      int depth = 0;
      std::size_t close = at + qualified.size();
      for (; close < symbol.size(); ++close) {
        if (symbol[close] == '(') ++depth;
        if (symbol[close] == ')' && --depth == 0) break;
      }
      // Unbalanced parentheses leave no signature to take.
      if (close == symbol.size()) continue;
      std::size_t end = close + 1;
      if (symbol.compare(end, 6, " const") == 0) end += 6;
      // The scope of an entity local to the function, not a call of it.
      if (symbol.compare(end, 2, "::") != 0) continue;
      return known->second = symbol.substr(at, end - at);
    }
  }
  return qualified;
}

}  // namespace frame_table
