/*
 * Tests the environment prepared for child processes. ChildSearchPath keeps only the absolute
 * folders of a search path, in their order, and falls back to a fixed default when none remain.
 * MakeChildEnvironment copies the parent's null-terminated entries, drops locale, shell-hook and
 * loader variables, rewrites PATH through ChildSearchPath, and appends LC_ALL with the given
 * locale. The two helpers turn the result back into strings for comparison.
 */
#include "common/env/child_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common::env {
namespace {

TEST(ChildSearchPathTest, KeepsAbsoluteFoldersInTheirOrder) {
  const struct {
    const char* path;
    // Empty parts, "." and relative folders such as "bin" are dropped. The default appears only
    // when nothing absolute survives, as with "" and "::.".
    const char* want;
  } cases[] = {
      {"/opt/tools/bin:/usr/bin:/bin", "/opt/tools/bin:/usr/bin:/bin"},
      {":/usr/bin:/bin", "/usr/bin:/bin"},
      {"/usr/bin::/bin:", "/usr/bin:/bin"},
      {".:bin:/usr/bin:./sbin", "/usr/bin"},
      {"", "/usr/sbin:/usr/bin:/sbin:/bin"},
      {"::.", "/usr/sbin:/usr/bin:/sbin:/bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ChildSearchPath(c.path), c.want);
  }
}

// Envp must end in a null pointer, as execve requires; the test checks it and removes it before
// copying the entries.
std::vector<std::string> entriesOf(ChildEnvironment env) {
  std::vector<std::string> entries;
  std::vector<char*> envp = env.Envp();
  EXPECT_EQ(envp.back(), nullptr);
  envp.pop_back();
  for (const char* e : envp) entries.emplace_back(e);
  return entries;
}

// The parent list gets its own null terminator, just like the process environment array.
std::vector<std::string> childOf(std::vector<const char*> parent) {
  parent.push_back(nullptr);
  return entriesOf(MakeChildEnvironment(parent.data(), "C.UTF-8"));
}

TEST(ChildEnvironmentTest, PinsTheLocaleAndDropsShellAndLoaderHooks) {
  // Names are matched whole, so LANGUAGES, LD and MY_LC_ALL survive even though they resemble
  // dropped names. Order follows the input. Only the first PATH is kept, with its empty and "."
  // parts removed. The entry without "=" is dropped, and LC_ALL comes last with the pinned locale.
  const std::vector<std::string> want = {"HOME=/root",     "TZ=Europe/Berlin",   "LANGUAGES=kept", "LD=kept",
                                         "MY_LC_ALL=kept", "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  EXPECT_EQ(childOf({"HOME=/root",
                     "LANG=de_DE.UTF-8",
                     "LANGUAGE=de",
                     "LC_ALL=fr_FR.UTF-8",
                     "LC_TIME=ja_JP.UTF-8",
                     "LC_MESSAGES=de_DE.UTF-8",
                     "TZ=Europe/Berlin",
                     "BASH_ENV=/tmp/hook",
                     "ENV=/tmp/hook",
                     "BASH_FUNC_who%%=() { echo fake; }",
                     "SHELLOPTS=xtrace",
                     "BASHOPTS=extglob",
                     "CDPATH=/tmp",
                     "GLOBIGNORE=*",
                     "PS4=$(touch /tmp/pwned)",
                     "LD_PRELOAD=/tmp/evil.so",
                     "LD_LIBRARY_PATH=/tmp",
                     "LANGUAGES=kept",
                     "LD=kept",
                     "MY_LC_ALL=kept",
                     "PATH=:/usr/bin:.:/bin",
                     "PATH=/second/ignored",
                     "no-equals-sign"}),
            want);
}

TEST(ChildEnvironmentTest, GivesADefaultSearchPathWhenThereIsNone) {
  ChildEnvironment env = MakeChildEnvironment(std::vector<const char*>{"A=1", nullptr}.data(), "C");
  EXPECT_EQ(entriesOf(env),
            (std::vector<std::string>{"A=1", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C"}));
  // searchPath holds the same default path that the appended PATH entry carries.
  EXPECT_EQ(env.searchPath, "/usr/sbin:/usr/bin:/sbin:/bin");
}

}  // namespace
}  // namespace common::env
