#pragma once
// Names as frames show them: demangled, qualified functions and paths relative to the project root.
#include <elfutils/libdw.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace frame_table {

// The demangled form of a symbol name; the name itself when it is not mangled. A lambda's class
// reads "<lambda>", as where the debug information names it.
std::string Demangle(const char* name);

// `name` with each lambda class of the demangler ("{lambda(int)#2}") written "<lambda>".
std::string OneLambdaForm(std::string name);

// A path as the compiler recorded it, relative to the project root. The reader joins relative names
// to the unit's folder, which the compiler records mapped (relative) too: that prefix is dropped.
std::string Relative(const char* path, const std::string& unitFolder);

// Qualified names of the functions the debug information describes.
class FunctionNames {
 public:
  // `symbolAt` names the function whose code starts at an address from the symbol table, or null.
  explicit FunctionNames(std::function<const std::string*(std::uint64_t)> symbolAt);

  // Learns the entries of a unit, whose names need their enclosing scopes.
  void ReadUnit(Dwarf_Die* unit);
  // Learns the demangled names of the symbols, where functions without code of their own find
  // their signatures.
  void LearnSymbols(std::vector<std::string> demangled);

  // The qualified name of a function's entry, out-of-line or inlined: the demangled linkage name;
  // else the short name in the scope that declares it: namespaces, classes and, for a local class
  // such as a lambda's, the function that holds it. Where the debug information has no scopes
  // (level 1), a function without external linkage is named in `fallback`, the function its code
  // was inlined into.
  std::string Qualified(Dwarf_Die* die, const std::string& fallback);

 private:
  // A function as a scope: by its symbol where it has code of its own, which names it in full.
  std::string Function(Dwarf_Die* die);
  // A function named without its signature, with the signature that the local entities (such as
  // lambdas) of other symbols give it: "ns::F" -> "ns::F(int)", so that a lambda's scope reads
  // alike whether its function has code of its own or not. The name itself when none gives it.
  std::string WithSignature(const std::string& qualified);
  void RecordParents(Dwarf_Die* parent);
  bool Parent(Dwarf_Die* die, Dwarf_Die* parent) const;
  std::string Scope(Dwarf_Die* die);
  // Whether `die` is declared inside a function's body.
  bool InFunction(Dwarf_Die* die) const;

  std::function<const std::string*(std::uint64_t)> symbolAt_;
  std::unordered_map<Dwarf_Off, Dwarf_Off> parents_;  // of the current unit's entries
  std::vector<std::string> symbols_;
  std::unordered_map<std::string, std::string> signatures_;
};

}  // namespace frame_table
