#include "common/env/child_env.h"

#include <locale.h>

#include <array>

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
  // Loading only the character classes is enough to know the locale is there, and cheap.
  static const char* const locale = [] {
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
      env.entries.emplace_back(entry);
    }
  }
  env.searchPath = ChildSearchPath(path != nullptr ? path : "");
  env.entries.push_back("PATH=" + env.searchPath);
  env.entries.push_back("LC_ALL=" + std::string(locale));
  return env;
}

}  // namespace common::env
