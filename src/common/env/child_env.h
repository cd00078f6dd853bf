#pragma once
// What a child process gets of the plugin's environment: the facts that commands print must not
// depend on the locale, shell hooks or loader settings of whoever started the plugin.
#include <string>
#include <string_view>
#include <vector>

namespace common::env {

// The search path of children, and the one their programs are looked up in: the absolute
// directories of `path` in their order; "/usr/sbin:/usr/bin:/sbin:/bin" when none remains.
std::string ChildSearchPath(std::string_view path);

// The locale every child runs in: "C.UTF-8" where the system has it, else "C". Decided once per
// process.
const char* PinnedLocale();

struct ChildEnvironment {
  std::vector<const char*> kept;  // entries of the parent, as given
  std::string path;               // "PATH=" and the search path
  std::string locale;             // "LC_ALL=" and the pinned locale
  std::string searchPath;         // the value of PATH

  // All entries for exec, null-terminated; valid while this and the parent's entries are.
  std::vector<char*> Envp();
};

// The environment of a child from the entries of `parent` (a null-terminated array of
// "NAME=value"): LANG, LANGUAGE and every LC_* give way to LC_ALL=`locale`; the shell's start-up
// hooks and options (BASH_ENV, ENV, BASH_FUNC_*, SHELLOPTS, BASHOPTS, CDPATH, GLOBIGNORE, PS4) and
// every LD_* are dropped; PATH becomes ChildSearchPath of its first value; the rest, TZ included,
// stays as given.
ChildEnvironment MakeChildEnvironment(const char* const* parent, std::string_view locale);

}  // namespace common::env
