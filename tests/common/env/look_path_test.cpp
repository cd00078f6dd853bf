/*
 * Tests LookPath, which finds a program in a colon-separated search path. It returns the program's
 * path with errno 0, or an empty path with an errno. A folder counts only when it holds a regular
 * file of that name with execute permission. EACCES means a candidate existed but did not qualify;
 * ENOENT means no candidate existed.
 */
#include "common/env/look_path.h"

#include <errno.h>
#include <gtest/gtest.h>

#include "testkit/temp_dir.h"

namespace common::env {
namespace {

TEST(LookPathTest, FindsTheFirstExecutableRegularFile) {
  testkit::TempDir dir;
  const std::string& d = dir.path();
  dir.Mkdir("plain");
  dir.Mkdir("exec");
  dir.Mkdir("asdir/tool");
  dir.Write("plain/tool", "", 0644);
  dir.Write("exec/tool", "", 0755);
  const struct {
    std::string name, searchPath, path;
    int err;
  } cases[] = {
      {"tool", d + "/plain:" + d + "/asdir:" + d + "/exec", d + "/exec/tool", 0},
      {"tool", d + "/missing::" + d + "/exec", d + "/exec/tool", 0},
      {"tool", d + "/plain", "", EACCES},
      {"tool", d + "/asdir", "", EACCES},
      {"tool", d + "/missing:" + d + "/plain", "", EACCES},
      {"tool", d + "/missing", "", ENOENT},
      {"", d + "/exec", "", ENOENT},
      // A name with a slash is taken as it is, never searched.
      {d + "/exec/tool", d + "/plain", d + "/exec/tool", 0},
      {"exec/tool", d, "", ENOENT},
      {d + "/plain/tool", d + "/exec", "", EACCES},
      {d + "/asdir/tool", "", "", EACCES},
      {d + "/exec/tool/x", "", "", ENOTDIR},
  };
  // A directory named tool and a file without execute bits both give EACCES. Missing folders and
  // empty parts are skipped. A relative name containing a slash is not joined to any folder, and a
  // path that runs through a regular file gives ENOTDIR.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " in " + c.searchPath);
    auto [path, err] = LookPath(c.name, c.searchPath);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(err, c.err);
  }
}

}  // namespace
}  // namespace common::env
