#include "common/env/child_env.h"

#include <locale.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace common::env {
namespace {

constexpr std::string_view kDefaultSearchPath = "/usr/sbin:/usr/bin:/sbin:/bin";

// Names that translate or reshape what commands print, or that run code of the caller's choice
// in every shell and dynamically linked child.
bool Dropped(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "LANG", "LANGUAGE", "BASH_ENV", "ENV", "SHELLOPTS", "BASHOPTS", "CDPATH", "GLOBIGNORE", "PS4"};
  static constexpr std::array<std::string_view, 3> kPrefixes = {"LC_", "BASH_FUNC_", "LD_"};
  for (std::string_view n : kNames) {
    if (name == n) return true;
  }
  for (std::string_view p : kPrefixes) {
    if (name.starts_with(p)) return true;
  }
  return false;
}

}  // namespace

std::string ChildSearchPath(std::string_view path) {
  std::string clean;
  for (;;) {
    const std::size_t colon = path.find(':');
    // Empty and relative entries name folders relative to wherever the plugin was started.
    const std::string_view dir = path.substr(0, colon);
    if (dir.starts_with('/')) {
      if (!clean.empty()) clean += ':';
      clean += dir;
    }
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return clean.empty() ? std::string(kDefaultSearchPath) : clean;
}

const char* PinnedLocale() {
  static const char* const locale = [] {
    // Where the system keeps C.UTF-8 as a folder of its own (as glibc installs it), seeing the
    // folder is enough; elsewhere (a locale archive, LOCPATH) loading its character classes tells.
    if (::getenv("LOCPATH") == nullptr && ::access("/usr/lib/locale/C.utf8/LC_CTYPE", R_OK) == 0) {
      return "C.UTF-8";
    }
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (l == locale_t{}) return "C";
    ::freelocale(l);
    return "C.UTF-8";
  }();
  return locale;
}

ChildEnvironment MakeChildEnvironment(const char* const* parent, std::string_view locale) {
  ChildEnvironment env;
  const char* path = nullptr;
  for (; *parent != nullptr; ++parent) {
    const std::string_view entry = *parent;
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = entry.substr(0, eq);
    if (name == "PATH") {
      if (path == nullptr) path = *parent + eq + 1;
    } else if (!Dropped(name)) {
      env.kept.push_back(*parent);
    }
  }
  env.searchPath = ChildSearchPath(path != nullptr ? path : "");
  env.path = "PATH=" + env.searchPath;
  env.locale = "LC_ALL=" + std::string(locale);
  return env;
}

std::vector<char*> ChildEnvironment::Envp() {
  std::vector<char*> envp;
  envp.reserve(kept.size() + 3);
  for (const char* entry : kept) envp.push_back(const_cast<char*>(entry));
  envp.push_back(path.data());
  envp.push_back(locale.data());
  envp.push_back(nullptr);
  return envp;
}

}  // namespace common::env
